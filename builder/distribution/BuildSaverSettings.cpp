#include "builder/distribution/BuildSaverSettings.h"

#include "builder/distribution/OwnershipTexts.h"
#include "platform/ProgramNames.h"

#include <QDir>
#include <QFileInfo>

namespace kv::build {

QString saverSettingsTemplate(const QString &binFolder)
{
    // Anything of that name counts, a link that leads nowhere included: one
    // that cannot be read stops the build rather than being passed over.
    const QString beside = QDir(binFolder).filePath(QLatin1StringView(saver::kSaverSettingsFileName));
    const QFileInfo info(beside);
    return info.exists() || info.isSymLink() ? beside : QString::fromLatin1(saver::kBuiltInSaverSettings);
}

Result<QString> CustomizePanoscreen(const QString &binFolder, const QString &stagingFolder,
                                    const std::optional<OwnershipTexts> &company)
{
    if (company) {
        if (auto plain = CheckPlainName(OwnershipName::InstallFolder, company->installFolder); !plain)
            return plain.error();
    }
    return saver::WriteCustomizedSaverSettings(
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
