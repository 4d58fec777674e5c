#include "platform/printing/PrintPreview.h"

#include "platform/ui/UserInterface.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace kv::print {

namespace {

// Whether `target` is the preview's own printer drawing the pages it shows:
// the preview paints through an engine that records pictures.
bool isPreviewing(QPrinter &target)
{
    const QPaintEngine *engine = target.paintEngine();
    return engine && engine->type() == QPaintEngine::Picture;
}

} // namespace

void ShowPrintPreview(QWidget *parent, std::shared_ptr<const RecordedDocument> document, const QString &title)
{
    QPrinter printer(QPrinter::HighResolution);
    // The pages carry their own margins: the printer paints the whole sheet.
    printer.setFullPage(true);
    printer.setDocName(title);
    if (document) {
        const PageSetup &setup = document->pageSetup();
        printer.setPageSize(QPageSize(QSizeF(setup.width / kTwipsPerInch, setup.height / kTwipsPerInch),
                                      QPageSize::Inch, QString(), QPageSize::FuzzyMatch));
        printer.setPageOrientation(QPageLayout::Portrait);
    }

    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("frmPrintOrder"));
    dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [document, title](QPrinter *target) {
        if (!document)
            return;
        // A print to a file (the print dialog's "Print to File", or a
        // printer told to write its output into a file) is written by the
        // one writer, not by Qt's printer, which would open the file over
        // the earlier one and leave it cut short when the disk refuses.
        if (!isPreviewing(*target) && !target->outputFileName().isEmpty()) {
            const QPageLayout layout = target->pageLayout();
            // The printer's grey mode, which its own PDF output would honour.
            const Ink ink = target->colorMode() == QPrinter::GrayScale ? Ink::Grey : Ink::Colour;
            if (auto written = document->writePdfFile(target->outputFileName(), layout.pageSize(),
                                                      layout.orientation(), target->docName(), ink);
                !written)
                ui::current().message(written.error().description, ui::Icon::Critical, title);
            return;
        }
        // A failure here leaves the preview or the printout without pages;
        // the printer's own dialog has already told the user what it knows.
        (void)document->paintAll(*target);
    });
    dialog.exec();
}

} // namespace kv::print
