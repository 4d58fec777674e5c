#include "builder/workspace/clipboard/Scanning.h"

#include "builder/state/Remembered.h"
#include "builder/state/ScanPicture.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/scanner/Scanner.h"
#include "platform/ui/UserInterface.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

namespace kv::scanning {

namespace {

const QString kNoSource = QStringLiteral("No scanner or camera was found.");

} // namespace

bool SelectSourceCommand(Remembered &s, const SourceChooser &choose)
{
    ScanGuard guard(s);
    if (!guard.acquired)
        return false;
    const auto listed = scanner::sources();
    if (!listed || listed->isEmpty()) {
        ui::current().message(listed ? kNoSource : listed.error().description, ui::Icon::Information, {});
        return false;
    }
    const QList<scanner::Source> &found = listed.value();
    QStringList labels;
    int current = 0;
    for (int i = 0; i < found.size(); ++i) {
        labels << found[i].label();
        if (found[i].name == scanner::currentSource())
            current = i;
    }
    const int chosen = choose(labels, current);
    if (chosen < 0 || chosen >= found.size())
        return false;
    scanner::setCurrentSource(found[chosen].name);
    return true;
}

AcquireOutcome AcquireCommand(Remembered &s, const QString &saveImageFilter, const QVariantMap &deviceOptions)
{
    ScanGuard guard(s);
    if (!guard.acquired)
        return AcquireOutcome::Cancelled;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();

    const auto scanned = ScanOnePicture(deviceOptions);
    if (scanned && scanned->cancelled)
        return AcquireOutcome::Cancelled;
    if (!scanned) {
        // What the scanner layer says for itself, in place of the device's own dialog.
        ui::current().message(scanned.error().description, ui::Icon::Exclamation, {});
        return AcquireOutcome::Failed;
    }
    const scanner::Acquired &acquired = scanned.value();
    clipboard->setImage(acquired.image); // stays there for pasting elsewhere

    QString path = ui::current().saveFile(QStringLiteral("Save As"), {}, {}, saveImageFilter);
    if (path.isEmpty())
        return AcquireOutcome::NotSaved;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".jpg"); // the filter's first entry
    // Encoded in memory in the type the extension names, then written whole
    // by the one writer, as the image browser's scan is saved.
    if (auto saved = imaging::savePicture(acquired.image, path); !saved) {
        ui::current().message(QStringLiteral("Error:") + saved.error().description, ui::Icon::None, {});
        return AcquireOutcome::Failed;
    }
    return AcquireOutcome::Saved;
}

} // namespace kv::scanning
