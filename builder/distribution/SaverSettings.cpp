/*
 * Chooses the screen saver settings template, writes a customised copy of it after checking the
 * install folder, and gives the autorun file's text.
 */
#include "builder/distribution/SaverSettings.h"

#include "builder/distribution/OwnershipTexts.h"
#include "platform/ProgramNames.h"

#include <QDir>
#include <QFileInfo>

namespace kv::build {

QString saverSettingsTemplate(const QString &binFolder)
{
    const QString beside = QDir(binFolder).filePath(QLatin1StringView(saver::kSaverSettingsFileName));
    // Only a regular file (or a link that reaches one) counts as a template; anything else falls
    // back to the built-in text.
    return QFileInfo(beside).isFile() ? beside : QString::fromLatin1(kBuiltInSaverSettings);
}

Result<QString> CustomizePanoscreen(const QString &binFolder, const QString &stagingFolder,
                                    const std::optional<OwnershipTexts> &company)
{
    // With no company row the argument is nullopt and the template's database folder is kept.
    if (company) {
        if (auto plain = CheckPlainName(OwnershipName::InstallFolder, company->installFolder); !plain)
            return plain.error();
    }
    return saver::WriteCustomizedSaverSettingsFrom(
        saverSettingsTemplate(binFolder), stagingFolder,
        company ? std::optional<QString>(company->installFolder) : std::nullopt);
}

QString AutorunText()
{
    return QStringLiteral("[autorun]\r\n"
                          "Open=./autorun/%1\r\n"
                          "icon=%2,0\r\n"
                          "label=Kestovar Viewer\r\n")
        .arg(programs::Setup, programs::Viewer);
}

} // namespace kv::build
