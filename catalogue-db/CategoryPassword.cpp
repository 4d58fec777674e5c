#include "catalogue-db/CategoryPassword.h"

#include "platform/db/KeyDerivation.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace kv::catalogue {

namespace {
const QLatin1StringView kScheme("pbkdf2-sha256");
constexpr int kIterations = kPasswordHashIterations;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
} // namespace

QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    return db::pbkdf2HmacSha256(password, salt, iterations, length);
}

bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    return db::constantTimeEquals(a, b);
}

QString HashPassword(const QString &password)
{
    QByteArray salt(kSaltBytes, '\0');
    for (char &c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    const QByteArray hash = Pbkdf2Sha256(password.toUtf8(), salt, kIterations, kHashBytes);
    return QStringList{kScheme, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join(QLatin1Char('$'));
}

namespace {
struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parseHash(const QString &stored, ParsedHash *parsed)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    // Only the count and the hash length HashPassword writes: the work of a
    // check grows with both (every iteration once more for each further 32
    // bytes of hash), so neither is taken from the file.
    if (parts[1] != QString::number(kIterations))
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || hash.decoded.size() != kHashBytes)
        return false;
    *parsed = {kIterations, salt.decoded, hash.decoded};
    return true;
}
} // namespace

bool IsPasswordHash(const QString &stored)
{
    ParsedHash parsed;
    return parseHash(stored, &parsed);
}

bool VerifyPassword(const QString &stored, const QString &typed)
{
    ParsedHash parsed;
    if (parseHash(stored, &parsed)) {
        const QByteArray hash = Pbkdf2Sha256(typed.toUtf8(), parsed.salt, parsed.iterations, int(parsed.hash.size()));
        return ConstantTimeEquals(hash, parsed.hash);
    }
    // In the hash's form but not one of ours: no clear password starts so
    // (the dialog takes ten characters), so nothing typed matches it.
    if (stored.trimmed().startsWith(QString(kScheme) + QLatin1Char('$')))
        return false;
    // An older file keeps the password as clear text; hash both sides so the
    // comparison does not depend on the lengths.
    const auto digest = [](const QString &s) {
        return QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha256);
    };
    return ConstantTimeEquals(digest(stored.trimmed()), digest(typed));
}

bool PasswordsMatch(const QString &password, const QString &confirm)
{
    return password.trimmed() == confirm.trimmed();
}

QString passwordMismatchText()
{
    return QStringLiteral("Password & Confirm Password Does Not Match");
}

QString passwordMismatchTitle()
{
    return QStringLiteral("Password Does Not Match");
}

namespace {
struct ProtectionRow {
    bool found = false;
    bool isProtected = false;
    QString password;
};

// Both fields come with the query (it is read whole), so no later field read
// can fail on its own.
Result<ProtectionRow> readProtection(db::Database &db, int categoryCode)
{
    ProtectionRow row;
    auto rs = db.openRecordset(QStringLiteral("SELECT Protected, Password FROM CategoryMaster WHERE Code = ?"),
                               {categoryCode}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    if (rs->eof())
        return row;
    row.found = true;
    row.isProtected = rs->value(0).toBool();
    row.password = rs->value(1).toString();
    return row;
}
} // namespace

Result<bool> CategoryIsProtected(db::Database &db, int categoryCode)
{
    const auto row = readProtection(db, categoryCode);
    if (!row)
        return row.error();
    return row->found && row->isProtected;
}

Result<bool> CheckCategoryPassword(db::Database &db, int categoryCode, const QString &typed)
{
    const auto row = readProtection(db, categoryCode);
    if (!row)
        return row.error();
    if (!row->found || !row->isProtected)
        return true;
    return VerifyPassword(row->password, typed.trimmed());
}

} // namespace kv::catalogue
