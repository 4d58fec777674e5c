// The preview window: a recorded document shown modally under its title,
// every page of it in the preview, and closing the window returns.

#include "platform/printing/PageSinks.h"
#include "platform/printing/PrintEngine.h"
#include "platform/printing/PrintPreview.h"
#include "platform/printing/tests/PrintFixtures.h"
#include "platform/testsupport/ModalDialogs.h"

#include <QApplication>
#include <QPrintPreviewWidget>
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
};

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
