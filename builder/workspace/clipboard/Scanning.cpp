#include "Scanning.h"

#include "BuilderState.h"
#include "scanner/Scanner.h"
#include "ui/UserInterface.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>

namespace kv::scanning {

namespace {
const QString kNoSource = QStringLiteral("No scanner or camera was found.");
} // namespace

bool SelectSourceCommand(const SourceChooser &choose)
{
    QString error;
    const QList<scanner::Source> found = scanner::sources(&error);
    if (found.isEmpty()) {
        ui::current().message(error.isEmpty() ? kNoSource : error, ui::Icon::Information, {});
        return false;
    }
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

AcquireOutcome AcquireCommand(const QVariantMap &deviceOptions)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();

    scanner::Acquired acquired;
    {
        ui::BusyCursor busy;
        acquired = scanner::acquire({}, deviceOptions);
    }
    if (acquired.cancelled)
        return AcquireOutcome::Cancelled;
    if (acquired.image.isNull()) {
        // What the scanner layer says for itself, in place of the device's own dialog.
        ui::current().message(acquired.error, ui::Icon::Exclamation, {});
        return AcquireOutcome::Failed;
    }
    clipboard->setImage(acquired.image); // stays there for pasting elsewhere

    QString path = ui::current().saveFile(QStringLiteral("Save As"), {}, {}, builderState().gSaveImageFilter);
    if (path.isEmpty())
        return AcquireOutcome::NotSaved;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".jpg"); // the filter's first entry
    QImageWriter writer(path);
    if (!writer.write(acquired.image)) {
        ui::current().message(QStringLiteral("Error:") + writer.errorString(), ui::Icon::None, {});
        return AcquireOutcome::Failed;
    }
    return AcquireOutcome::Saved;
}

} // namespace kv::scanning
