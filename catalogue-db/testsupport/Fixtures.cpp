#include "catalogue-db/testsupport/Fixtures.h"

#include <QDir>

#include "platform/testsupport/Results.h"

#include "platform/AppPaths.h"
#include "catalogue-db/Schema.h"
#include "platform/db/DatabaseKey.h"

#include <QDir>
#include <QFile>

namespace kv::test {

QString makeTemplate(const QString &folder, const QString &fileName)
{
    const QString path = QDir(folder).filePath(fileName);
    if (const auto made = catalogue::createTemplateDatabase(path, db::databaseKey()); !made)
        qFatal("cannot write template %s: %s", qPrintable(path), qPrintable(made.error().description));
    return path;
}

void useFolder(const QString &folder)
{
    AppPaths::setProgramFolder(folder);
    AppPaths::setDataFolder(folder);
}

QString makeOldFormatFile(const QString &folder, bool partNumber, bool otherDiscount, int catalogues, bool keyed)
{
    const QString path = QDir(folder).filePath(QStringLiteral("main.mdb"));
    QFile::remove(path);
    db::Error error;
    auto db = kv::test::take(db::Database::create(path, keyed ? db::databaseKey() : QByteArray()), &error);
    if (!db || !catalogue::createSchema(*db))
        qFatal("fixture");
    for (QString label : catalogue::orderLabelNames()) {
        if (label == QLatin1String("Item No") && partNumber)
            label = QStringLiteral("Part Number");
        if (label == QLatin1String("Other Discount") && !otherDiscount)
            continue;
        if (!db->execute(QStringLiteral("INSERT INTO LabelMaster (LabelName) VALUES (?)"), {label}))
            qFatal("fixture");
    }
    for (int i = 0; i < catalogues; ++i) {
        const int code = addCatalog(*db, QStringLiteral("Cat %1").arg(i));
        if (!db->execute(QStringLiteral("INSERT INTO OrderLabel (CatalogCode, LabelName, DefaultName) "
                                        "SELECT ?, LabelName, LabelName FROM LabelMaster"),
                         {code}))
            qFatal("fixture");
    }
    return path;
}

std::unique_ptr<db::Database> openKeyed(const QString &path, bool exclusive)
{
    auto database = db::Database::open(path, db::OpenOptions{exclusive, false, db::databaseKey()});
    if (!database) {
        qWarning("cannot open %s: %s", qPrintable(path), qPrintable(database.error().description));
        return nullptr;
    }
    return std::move(database).value();
}

namespace {
int insert(db::Database &db, const QString &sql, const QVariantList &params)
{
    return db.execute(sql, params) ? int(db.lastInsertRowId()) : 0;
}
} // namespace

int addCatalog(db::Database &db, const QString &name)
{
    return insert(db, QStringLiteral("INSERT INTO CatalogMaster (catalogname, bannerimage, LogoImage) VALUES (?, ' ', ' ')"),
                  {name});
}

int addCategory(db::Database &db, int catalogCode, const QString &name)
{
    return insert(db, QStringLiteral("INSERT INTO CategoryMaster (CatalogCode, CategoryName, thumbsize) VALUES (?, ?, 1)"),
                  {catalogCode, name});
}

int addItem(db::Database &db, int categoryCode, const QString &name, double price, const QString &partNo)
{
    return insert(db, QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, Price, PartNo) VALUES (?, ?, ?, ?)"),
                  {categoryCode, name, price, partNo});
}

bool addOrderLabels(db::Database &db, int catalogCode)
{
    return db.execute(QStringLiteral("INSERT INTO OrderLabel (CatalogCode, LabelName, DefaultName) "
                                     "SELECT ?, LabelName, LabelName FROM LabelMaster ORDER BY rowid"),
                      {catalogCode})
           && db.execute(QStringLiteral("INSERT INTO WebOrderLabel (CatalogCode, LabelName, DefaultName) "
                                        "SELECT ?, LabelName, LabelName FROM WebLabelMaster ORDER BY rowid"),
                         {catalogCode});
}

QVariant fieldOf(db::Database &db, const QString &table, const QString &field, int code)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Code = ?").arg(field, table), {code})
        .value_or(QVariant(QStringLiteral("?")));
}

bool setFieldOf(db::Database &db, const QString &table, const QString &field, const QVariant &value, int code)
{
    return db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Code = ?").arg(table, field), {value, code});
}

} // namespace kv::test
