#include "platform/printing/PrintPreview.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace kv::print {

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
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [document](QPrinter *target) {
        if (!document)
            return;
        // A failure here leaves the preview or the printout without pages;
        // the printer's own dialog has already told the user what it knows.
        (void)document->paintAll(*target);
    });
    dialog.exec();
}

} // namespace kv::print
