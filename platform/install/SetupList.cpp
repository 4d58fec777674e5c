/*
 * Reads a setup list, an INI-style text of [sections] and key=value lines, into a SetupList, and
 * checks the Setup, Files and IconGroups keys it needs. File names and targets that could reach
 * outside the install folder are refused. Parsing stops at the first problem and returns it as an
 * ErrSetupListFormat error naming the line or key. The other functions work on the raw text or the
 * parsed list: customizeSetupList swaps fixed default lines for an owner's values in one token
 * pass, setCabinetCount rewrites a "Cabs=5" line, and defaultInstallFolder expands DefaultDir.
 */
#include "platform/install/SetupList.h"

#include "platform/text/Tokens.h"

#include <QHash>
#include <QStringList>

namespace kv::install {

namespace {

Error formatError(const QString &what)
{
    return Error{ErrSetupListFormat, QStringLiteral("The setup list is damaged: %1.").arg(what)};
}

// A file's target folder: "$(AppPath)" or "$(AppPath)\sub\folder".
std::optional<QString> targetSubFolder(QString target)
{
    static const QString appPath = QStringLiteral("$(AppPath)");
    target = target.trimmed();
    // The prefix is matched ignoring case, so "$(appPath)\sub" is accepted as well.
    if (!target.startsWith(appPath, Qt::CaseInsensitive))
        return std::nullopt;
    QString rest = target.mid(appPath.size());
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Both slash kinds separate, and empty parts are dropped: "$(AppPath)\sub\\" gives "sub", and
    // a bare "$(AppPath)" gives an empty string, meaning the install folder itself.
    QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // One "." or ".." part rejects the whole target, so the joined path cannot climb out of
        // the install folder.
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return std::nullopt;
    }
    return parts.join(QLatin1Char('/'));
}

// Only emptiness is checked, so a field of blanks still counts and is trimmed to an empty value by
// its caller.
bool counts(const QString &field)
{
    return !field.isEmpty();
}

} // namespace

// Names are compared ignoring case, and the first match wins, so a later entry with the same name
// is never returned.
std::optional<SetupFile> SetupList::file(const QString &name) const
{
    for (const SetupFile &entry : files) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

Result<SetupList> parseSetupList(const QString &text)
{
    // Sections by lower-case name, each with its keys (lower case) in order.
    struct Section {
        // Keys are kept as written and in file order. Lookups ignore case, and with a repeated key
        // the first value is the one returned.
        QList<std::pair<QString, QString>> entries;
        QString value(const QString &key) const
        {
            for (const auto &entry : entries) {
                if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                    return entry.second;
            }
            return {};
        }
        bool has(const QString &key) const
        {
            for (const auto &entry : entries) {
                if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                    return true;
            }
            return false;
        }
    };
    QHash<QString, Section> sections;
    QString current;
    // A section may have an empty name: a program group of blanks makes one.
    bool inSection = false;
    int lineNumber = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        ++lineNumber;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = line.trimmed();
        // Skipped blank and ";" lines are still counted, so error line numbers match the file.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return formatError(QStringLiteral("line %1 opens a section it does not close").arg(lineNumber));
            // "[ Files ]" and "[FILES]" both become "files"; need() lowercases its section name to
            // match.
            current = line.mid(1, line.size() - 2).trimmed().toLower();
            inSection = true;
            // Creates the section even if no keys follow, so a later lookup finds it.
            sections[current];
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line without "=", a line starting with "=" (an empty key), or a setting before any
        // header is rejected.
        if (equals <= 0 || !inSection)
            return formatError(QStringLiteral("line %1 is neither a section nor a setting").arg(lineNumber));
        // A repeated header appends to the same section rather than starting a new one.
        sections[current].entries.append({line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }

    // Only a missing section or key is an error; a key present with an empty value yields an empty
    // string.
    const auto need = [&](const QString &section, const QString &key) -> Result<QString> {
        const auto found = sections.constFind(section.toLower());
        if (found == sections.constEnd() || !found->has(key))
            return formatError(QStringLiteral("\"%1\" is missing from its [%2] section").arg(key, section));
        return found->value(key);
    };

    SetupList list;
    const QString setup = QStringLiteral("Setup");
    // The four keys are read in this order, and the first one missing is the error reported.
    for (auto [key, field] : {std::pair{QStringLiteral("SetupTitle"), &list.setupTitle},
                              std::pair{QStringLiteral("Title"), &list.title},
                              std::pair{QStringLiteral("DefaultDir"), &list.defaultDir},
                              std::pair{QStringLiteral("CabFile"), &list.firstCabinet}}) {
        auto value = need(setup, key);
        if (!value)
            return value.error();
        *field = value.value();
    }
    auto cabs = need(setup, QStringLiteral("Cabs"));
    if (!cabs)
        return cabs.error();
    bool isNumber = false;
    list.cabinets = cabs.value().toInt(&isNumber);
    // toInt fails on "Cabs=two", and "Cabs=0" fails the lower bound.
    if (!isNumber || list.cabinets < 1)
        return formatError(QStringLiteral("\"Cabs=%1\" is not a number of cabinets").arg(cabs.value()));
    if (list.firstCabinet.isEmpty() || list.firstCabinet.contains(QLatin1Char('/'))
        || list.firstCabinet.contains(QLatin1Char('\\')))
        return formatError(QStringLiteral("\"CabFile=%1\" is not a cabinet's file name").arg(list.firstCabinet));

    const auto files = sections.constFind(QStringLiteral("files"));
    if (files == sections.constEnd())
        return formatError(QStringLiteral("its [Files] section is missing"));
    for (const auto &[key, value] : files->entries) {
        if (!key.startsWith(QLatin1String("File"), Qt::CaseInsensitive))
            continue;
        // Example: "File1=@view.exe,$(AppPath)\bin,$(Program)" gives name "view.exe", folder "bin"
        // and the program flag set. A missing second field means the install folder itself.
        const QStringList fields = value.split(QLatin1Char(','));
        QString name = fields.value(0).trimmed();
        if (!name.startsWith(QLatin1Char('@')) || name.size() < 2 || name.contains(QLatin1Char('/'))
            || name.contains(QLatin1Char('\\')) || name == QLatin1String("@..") || name == QLatin1String("@."))
            return formatError(QStringLiteral("\"%1=%2\" names no file").arg(key, value));
        const auto folder = targetSubFolder(fields.value(1, QStringLiteral("$(AppPath)")));
        if (!folder)
            return formatError(QStringLiteral("\"%1=%2\" has a target outside $(AppPath)").arg(key, value));
        list.files.append({name.mid(1), *folder,
                           fields.value(2).trimmed().compare(QLatin1String("$(Program)"), Qt::CaseInsensitive) == 0});
    }

    // Group0 names the section holding the menu item, looked up lowercased. Its Icon1 must be a
    // listed file, matched ignoring case.
    auto group = need(QStringLiteral("IconGroups"), QStringLiteral("Group0"));
    if (!group)
        return group.error();
    list.group = group.value();
    auto item = need(list.group, QStringLiteral("Title1"));
    if (!item)
        return item.error();
    list.itemTitle = item.value();
    auto program = need(list.group, QStringLiteral("Icon1"));
    if (!program)
        return program.error();
    list.program = program.value();
    if (!list.file(list.program))
        return formatError(QStringLiteral("the program \"%1\" of the menu entry is not among its files").arg(list.program));
    return list;
}

QString defaultInstallFolder(const SetupList &list, const QString &programFiles)
{
    // Example: "$(ProgramFiles)\KestovarViewer" with "C:/Program Files" gives "C:/Program
    // Files/KestovarViewer".
    QString folder = text::ReplaceToken(list.defaultDir, QStringLiteral("$(ProgramFiles)"), programFiles,
                                        text::Match::AnyCase);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Trailing slashes go, but a lone "/" is kept.
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    return folder;
}

QString setupListDate(const QDateTime &modified)
{
    // A fixed 24-hour format, in the time spec the QDateTime already carries.
    return modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString setCabinetCount(const QString &text, int cabinets)
{
    // Only the literal "Cabs=5" (any case) is rewritten; a list holding another count comes back
    // unchanged.
    return text::ReplaceToken(text, QStringLiteral("Cabs=5"), QStringLiteral("Cabs=%1").arg(cabinets),
                              text::Match::AnyCase);
}

QString customizeSetupList(const QString &text, const std::optional<OwnershipTexts> &owner, BuildTarget target,
                           const WorkingCopyStamp &workingCopy)
{
    // One scan over the text: a value that holds a token (a company named
    // "[Kestovar Viewer]") is written as typed, never replaced again.
    std::vector<text::TokenReplacement> tokens;
    const auto replace = [&tokens](const QString &token, const QString &value) {
        tokens.push_back({token, value, text::Match::AnyCase});
    };
    // Without an owner, only the File31 token below is replaced.
    if (owner) {
        if (counts(owner->setupCompany)) {
            const QString company = owner->setupCompany.trimmed();
            replace(QStringLiteral("SetupTitle=Install"), QStringLiteral("SetupTitle=") + company);
            replace(QStringLiteral("Title=Kestovar Viewer"), QStringLiteral("Title=") + company);
        }
        if (counts(owner->programGroup)) {
            const QString group = owner->programGroup.trimmed();
            replace(QStringLiteral("Group0=Kestovar Viewer"), QStringLiteral("Group0=") + group);
            replace(QStringLiteral("[Kestovar Viewer]"), QStringLiteral("[%1]").arg(group));
        }
        if (counts(owner->programItem))
            replace(QStringLiteral("Title1=Kestovar Viewer"), QStringLiteral("Title1=") + owner->programItem.trimmed());
        if (counts(owner->installFolder))
            replace(QStringLiteral("DefaultDir=$(ProgramFiles)\\KestovarViewer"),
                    QStringLiteral("DefaultDir=$(ProgramFiles)\\") + owner->installFolder.trimmed());
    }
    // For a diskette build, the commented-out File31 line becomes a live entry carrying the
    // working copy's date and size. For any other target the line is replaced by an empty string.
    replace(QStringLiteral(";File31=@main.mdb"),
            target == BuildTarget::Diskette ? QStringLiteral("File31=@main.mdb,$(AppPath),,,%1,%2,1.0.0.0 ")
                                                  .arg(setupListDate(workingCopy.modified))
                                                  .arg(workingCopy.size)
                                            : QString());
    return text::ReplaceTokens(text, tokens);
}

} // namespace kv::install
