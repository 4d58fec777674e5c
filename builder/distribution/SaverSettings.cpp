#include "builder/distribution/SaverSettings.h"

#include "builder/distribution/OwnershipTexts.h"
#include "catalogue-db/FileHelpers.h"
#include "platform/FileErrors.h"
#include "platform/ProgramNames.h"

#include <QDir>
#include <QFileInfo>

namespace kv::build {

QString saverTemplateDatabasePath()
{
    return QStringLiteral("C:\\Program Files\\RovezorIdoraz\\main.mdb");
}

QString CustomizeSaverSettings(const QString &templateText, const std::optional<QString> &installFolder)
{
    QString text = templateText;
    if (!installFolder || installFolder->isEmpty())
        return text;
    const QString replacement =
        QStringLiteral("C:\\Program Files\\") + installFolder->trimmed() + QStringLiteral("\\main.mdb");
    return text.replace(saverTemplateDatabasePath(), replacement, Qt::CaseInsensitive);
}

Result<QString> CustomizePanoscreen(const QString &binFolder, const QString &stagingFolder,
                                    const std::optional<OwnershipTexts> &company)
{
    const QString name = QString::fromLatin1(kSaverSettingsFileName);
    const QString source = QDir(binFolder).filePath(name);
    const QString target = QDir(stagingFolder).filePath(name);
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return Error{Error::kUnnumbered,
                     QStringLiteral("The screen saver's settings must be customised in a folder of their own, not in %1.")
                         .arg(QDir::toNativeSeparators(binFolder))};
    if (company) {
        if (auto plain = CheckPlainName(OwnershipName::InstallFolder, company->installFolder); !plain)
            return plain.error();
    }
    auto text = ReadTextFile(source);
    if (!text)
        return text.error();
    const QString customised =
        CustomizeSaverSettings(text.value(), company ? std::optional<QString>(company->installFolder) : std::nullopt);
    if (auto written = WriteTextFile(target, customised); !written)
        return written.error();
    return target;
}

QString AutorunText()
{
    return QStringLiteral("[autorun]\r\n"
                          "Open=./autorun/%1\r\n"
                          "icon=%2,0\r\n"
                          "label=Kestovar Viewer\r\n")
        .arg(programs::Setup, programs::Viewer);
}

Result<void> WriteAutorunFile(const QString &buildFolder)
{
    return WriteTextFile(QDir(buildFolder).filePath(QString::fromLatin1(kAutorunFileName)), AutorunText());
}

} // namespace kv::build
