// The preview window: a recorded document shown modally under its title,
// every page of it in the preview, and closing the window returns.

#include "platform/printing/PageSinks.h"
#include "platform/printing/PrintEngine.h"
#include "platform/printing/PrintPreview.h"
#include "platform/printing/tests/EngineDocuments.h"
#include "platform/testsupport/ModalDialogs.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::print;

class TestPrintPreview : public QObject
{
    Q_OBJECT

private slots:
    void previewShowsEveryPageUntilClosed_data()
    {
        QTest::addColumn<int>("pages");
        QTest::newRow("three pages") << 3;
        QTest::newRow("no document") << 0;
    }

    void previewShowsEveryPageUntilClosed()
    {
        QFETCH(int, pages);
        auto document = std::make_shared<RecordedDocument>(kv::test::letterPage());
        PrintEngine engine(*document, kv::test::letterPage());
        if (pages > 0) {
            engine.StartDoc();
            for (int page = 1; page <= pages; ++page) {
                if (page > 1)
                    engine.NewPage();
                engine.Paragraph(QStringLiteral("Page %1").arg(page));
            }
        }
        engine.EndDoc();
        QCOMPARE(document->pageCount(), pages);

        const QString title = QStringLiteral("Print");
        QString shownTitle;
        int shownPages = -1;
        bool wasModal = false;
        kv::test::whenModal(QStringLiteral("frmPrintOrder"), [&](QWidget *window) {
            shownTitle = window->windowTitle();
            wasModal = window->isModal();
            if (auto *preview = window->findChild<QPrintPreviewWidget *>())
                shownPages = preview->pageCount();
            window->close();
        });
        ShowPrintPreview(nullptr, document, title);
        QCOMPARE(shownTitle, title);
        QVERIFY(wasModal);
        QCOMPARE(shownPages, pages);
    }

    // Printing from the preview paints every page into the preview's
    // printer, here one printing to a PDF file.
    void printingFromThePreviewWritesEveryPage()
    {
        auto document = std::make_shared<RecordedDocument>(kv::test::letterPage());
        PrintEngine engine(*document, kv::test::letterPage());
        engine.StartDoc();
        engine.setFooter(QStringLiteral("||%d"));
        for (int line = 1; line <= 150; ++line)
            engine.Paragraph(QStringLiteral("Row%1").arg(line));
        engine.EndDoc();
        QVERIFY(document->pageCount() >= 3);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("printed.pdf"));
        bool printed = false;
        kv::test::whenModal(QStringLiteral("frmPrintOrder"), [&](QWidget *window) {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(window);
            auto *preview = window->findChild<QPrintPreviewWidget *>();
            if (dialog && preview) {
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(path);
                preview->print();
                printed = true;
            }
            window->close();
        });
        ShowPrintPreview(nullptr, document, QStringLiteral("Print"));
        QVERIFY(printed);
        QCOMPARE(kv::test::PdfPageCount(path), document->pageCount());
        const QString text = kv::test::PdfText(path, false);
        QVERIFY(text.contains(QLatin1String("Row1\n")));
        QVERIFY(text.contains(QLatin1String("Row150\n")));
        QCOMPARE(text.count(QLatin1String("Row")), 150);
    }
};

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
