// The preview window: a recorded document shown modally under its title,
// every page of it in the preview, and closing the window returns. Its print
// button, through the system's print dialog, prints to a PDF file as a user
// does, with the disk refusing for real.

#include "platform/printing/PageSinks.h"
#include "platform/printing/PrintEngine.h"
#include "platform/printing/PrintPreview.h"
#include "platform/printing/tests/EngineDocuments.h"
#include "platform/testsupport/FileSizeLimit.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/RawEntries.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv::print;

namespace {

// Runs `act` on the next modal window of type T once it is the active one.
template <class T>
void whenModalOf(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, tries = 0]() mutable {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(window);
        } else if (++tries > 2000) {
            timer->stop();
            timer->deleteLater();
            qWarning("no %s showed", T::staticMetaObject.className());
        }
    });
    timer->start();
}

// A document of several pages of text, some tens of kilobytes as a PDF.
std::shared_ptr<RecordedDocument> rowsDocument()
{
    auto document = std::make_shared<RecordedDocument>(kv::test::letterPage());
    PrintEngine engine(*document, kv::test::letterPage());
    engine.StartDoc();
    engine.setFooter(QStringLiteral("||%d"));
    for (int line = 1; line <= 150; ++line)
        engine.Paragraph(QStringLiteral("Row%1").arg(line));
    engine.EndDoc();
    return document;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList entriesOf(const QString &folder)
{
    return kv::test::rawEntriesOf(folder);
}

} // namespace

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
        const auto document = rowsDocument();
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

    // The preview's print button, the print dialog's file name and Return,
    // Yes to replace the earlier file: under a file size limit below the new
    // file's size the print is refused in words naming the file and the
    // cause, and the earlier file and its folder stay as they were; with
    // room the file is the whole document.
    void printToAFileOverAnEarlierOne_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the disk refusing") << qint64(8000) << true;
        QTest::newRow("with room") << qint64(64) * 1024 * 1024 << false;
    }

    void printToAFileOverAnEarlierOne()
    {
        QFETCH(qint64, limit);
        QFETCH(bool, refused);
        const auto document = rowsDocument();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Print.pdf"));
        const QByteArray earlier = QByteArrayLiteral("%PDF-1.4 the earlier print, which pdfinfo cannot read");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
        }
        const QStringList before = entriesOf(dir.path());

        const kv::test::LimitedRun run = kv::test::runWithFileSizeLimit(limit, [&](QString &report) {
            kv::test::ScriptedUi ui;
            bool printed = false;
            kv::test::whenModal(QStringLiteral("frmPrintOrder"), [&](QWidget *window) {
                QAction *print = nullptr;
                for (QAction *action : window->findChildren<QAction *>()) {
                    if (action->text() == QLatin1String("Print"))
                        print = action;
                }
                if (!print) {
                    window->close();
                    return;
                }
                whenModalOf<QPrintDialog>([&](QPrintDialog *dialog) {
                    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
                        name->setText(path);
                    // Asked whether to replace the earlier file: Yes.
                    whenModalOf<QMessageBox>([&](QMessageBox *question) {
                        if (QAbstractButton *yes = question->button(QMessageBox::Yes)) {
                            printed = true;
                            yes->click();
                        } else {
                            question->reject();
                        }
                    });
                    QTest::keyClick(dialog, Qt::Key_Return);
                });
                print->trigger();
                // The preview closes itself after printing; a dialog that
                // went otherwise leaves it open.
                if (window->isVisible())
                    window->close();
            });
            ShowPrintPreview(nullptr, document, QStringLiteral("Print"));
            QStringList shown;
            for (const auto &message : ui.messages)
                shown << message.text;
            report = shown.join(QLatin1Char('\n'));
            if (!printed)
                return 2;
            return ui.messages.isEmpty() ? 0 : 1;
        });

        const QByteArray left = contentOf(path);
        const QString outcome = QStringLiteral("status %1, \"%2\"; the file %3 bytes (was %4); the folder: %5")
                                    .arg(run.status)
                                    .arg(run.report)
                                    .arg(left.size())
                                    .arg(earlier.size())
                                    .arg(entriesOf(dir.path()).join(QLatin1String(", ")));
        QVERIFY2(run.exited, qPrintable(outcome));
        QCOMPARE(entriesOf(dir.path()), before);
        if (refused) {
            QVERIFY2(run.status == 1, qPrintable(outcome));
            QVERIFY2(run.report.contains(QDir::toNativeSeparators(path)), qPrintable(outcome));
            QVERIFY2(run.report.contains(QLatin1String("too large"), Qt::CaseInsensitive), qPrintable(outcome));
            QVERIFY2(left == earlier, qPrintable(outcome));
            return;
        }
        QVERIFY2(run.status == 0, qPrintable(outcome));
        // Larger than the limit of the refused row, so that row's limit cuts it.
        QVERIFY2(left.size() > 8000, qPrintable(outcome));
        QCOMPARE(kv::test::PdfPageCount(path), document->pageCount());
        QCOMPARE(kv::test::PdfText(path, false).count(QLatin1String("Row")), 150);
    }
};

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
