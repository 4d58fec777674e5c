// Where pages go: the PDF file sink drops each page once written and takes
// its name only when complete, reporting a file it could not write; the
// recorded document paints the same pages again, with its pictures kept
// small; a document built on a worker thread prints the same.

#include "platform/ChildProcess.h"
#include "platform/FileErrors.h"
#include "platform/printing/PageContent.h"
#include "platform/printing/PageSinks.h"
#include "platform/printing/PrintEngine.h"
#include "platform/printing/tests/EngineDocuments.h"

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>

using namespace kv::print;
using kv::test::letterPage;

namespace {

QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    }
    return image;
}

// A document of several pages using every kind of content.
void sampleDocument(PrintEngine &engine)
{
    engine.setFooter(QStringLiteral("Price list||Page %d"));
    engine.setPageBorder(1);
    engine.setFontSize(14);
    engine.setFontBold(true);
    engine.setTextAlign(1);
    engine.Paragraph(QStringLiteral("Kestovar Traders"));
    engine.setFontSize(10);
    engine.setFontBold(false);
    engine.setTextAlign(0);
    engine.DrawLine(engine.MarginLeft(), engine.CurrentY(), 7 * kTwipsPerInch, engine.CurrentY());
    QStringList rows;
    for (int i = 1; i <= 70; ++i)
        rows << QStringLiteral("Item%1|Rs %2.00").arg(i).arg(i * 4);
    engine.AddTable(QStringLiteral("<3in|>1440"), QStringLiteral("Name|Price"), rows.join(u';'));
    engine.NewPage();
    engine.setFillColour(Qt::white);
    engine.DrawPicture(photo(64, 48), engine.CurrentX(), engine.CurrentY(), 2000, 1320, 10, true);
    engine.TextBox(QStringLiteral("Details of the kettle"), engine.CurrentX() + 2500, engine.CurrentY(), 4000, 1320);
    engine.setCurrentY(engine.CurrentY() + 1500);
    engine.Paragraph(QStringLiteral("The end"));
}

} // namespace

class TestPageSinks : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The recorded document, painted into a PDF writer, reads the same as
    // the document written directly.
    void recordedDocumentPaintsTheSamePages()
    {
        const QString direct = m_dir.filePath(QStringLiteral("direct.pdf"));
        QVERIFY(kv::test::documentToPdf(direct, sampleDocument).ok());

        RecordedDocument recorded(letterPage());
        PrintEngine engine(recorded, letterPage());
        engine.StartDoc();
        sampleDocument(engine);
        engine.EndDoc();
        const QString painted = m_dir.filePath(QStringLiteral("painted.pdf"));
        {
            QPdfWriter writer(painted);
            writer.setPageSize(QPageSize(QPageSize::Letter));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QVERIFY(recorded.paintAll(writer).ok());
        }

        const int pages = kv::test::PdfPageCount(direct);
        QVERIFY(pages >= 3);
        QCOMPARE(recorded.pageCount(), pages);
        QCOMPARE(kv::test::PdfPageCount(painted), pages);
        const QString text = kv::test::PdfText(direct);
        QVERIFY(text.contains(QLatin1String("Item70")));
        QVERIFY(text.contains(QLatin1String("Page 3")));
        QCOMPARE(kv::test::PdfText(painted), text);
        QCOMPARE(kv::test::PdfImageCount(painted), kv::test::PdfImageCount(direct));
    }

    // A print asked in grey comes out grey in a PDF file of our own writer,
    // pictures and fills alike, as the printer's grey mode would make it;
    // asked in colour it keeps its colours.
    void pdfFileInGreyOrColour_data()
    {
        QTest::addColumn<int>("ink");
        QTest::newRow("grey") << int(Ink::Grey);
        QTest::newRow("colour") << int(Ink::Colour);
    }
    void pdfFileInGreyOrColour()
    {
        QFETCH(int, ink);
        RecordedDocument recorded(letterPage());
        auto page = std::make_unique<PageContent>();
        page->addFill(QRectF(1440, 1440, 4000, 2000), QColor(200, 30, 30));
        QImage withAlpha = photo(64, 48).convertToFormat(QImage::Format_ARGB32);
        withAlpha.setPixel(0, 0, qRgba(0, 0, 255, 128));
        page->addPicture(QRectF(1440, 4000, 4000, 3000), photo(64, 48));
        page->addPicture(QRectF(1440, 8000, 4000, 3000), withAlpha);
        recorded.addPage(std::move(page));
        const QString pdf = m_dir.filePath(QStringLiteral("ink-%1.pdf").arg(ink));
        QVERIFY(recorded
                    .writePdfFile(pdf, QPageSize(QPageSize::Letter), QPageLayout::Portrait, QStringLiteral("Ink"),
                                  Ink(ink))
                    .ok());
        const QString stem = m_dir.filePath(QStringLiteral("ink-%1").arg(ink));
        QProcess render;
        kv::platform::endWithThisProgram(render);
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                      pdf, stem});
        QVERIFY(render.waitForFinished(30000));
        QCOMPARE(render.exitCode(), 0);
        const QImage shown(stem + QStringLiteral(".png"));
        QVERIFY(!shown.isNull());
        int coloured = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb rgb = shown.pixel(x, y);
                if (std::max({qRed(rgb), qGreen(rgb), qBlue(rgb)}) - std::min({qRed(rgb), qGreen(rgb), qBlue(rgb)}) > 2)
                    ++coloured;
            }
        }
        if (Ink(ink) == Ink::Grey)
            QCOMPARE(coloured, 0);
        else
            QVERIFY(coloured > 1000);
    }

    // Only the page being laid out is alive while a document goes to a PDF
    // file; a recorded document holds every page.
    void pdfSinkDropsWrittenPages_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::newRow("PDF file") << true;
        QTest::newRow("recorded") << false;
    }

    void pdfSinkDropsWrittenPages()
    {
        QFETCH(bool, toFile);
        constexpr int kPages = 40;
        const int before = PageContent::liveCount();
        std::unique_ptr<PageSink> sink;
        if (toFile)
            sink = std::make_unique<PdfFileSink>(m_dir.filePath(QStringLiteral("long.pdf")), letterPage());
        else
            sink = std::make_unique<RecordedDocument>(letterPage());
        int most = 0;
        {
            PrintEngine engine(*sink, letterPage());
            engine.StartDoc();
            for (int page = 1; page <= kPages; ++page) {
                if (page > 1)
                    engine.NewPage();
                engine.Paragraph(QStringLiteral("Page body %1").arg(page));
                engine.DrawPicture(photo(200, 150), 1440, 3000, 2000, 1320, 10, false);
                most = std::max(most, PageContent::liveCount() - before);
            }
            engine.EndDoc();
        }
        if (toFile) {
            QCOMPARE(most, 1);
            QCOMPARE(PageContent::liveCount(), before);
            QVERIFY(static_cast<PdfFileSink &>(*sink).result().ok());
            QCOMPARE(kv::test::PdfPageCount(m_dir.filePath(QStringLiteral("long.pdf"))), kPages);
        } else {
            QCOMPARE(most, kPages);
            QCOMPARE(PageContent::liveCount() - before, kPages);
        }
    }

    // A file that cannot be written is reported with the file's name and
    // leaves nothing behind, neither the file nor a temporary one.
    void pdfSinkReportsAFileItCannotWrite_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("number");
        QTest::newRow("missing folder") << "missing" << int(kv::ErrFilePathNotFound);
        QTest::newRow("folder is a file") << "blocker" << 0;
    }

    void pdfSinkReportsAFileItCannotWrite()
    {
        QFETCH(QString, folder);
        QFETCH(int, number);
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = dir.filePath(folder + QStringLiteral("/out.pdf"));
        const kv::Result<void> written = kv::test::documentToPdf(path, sampleDocument);
        QVERIFY(!written.ok());
        if (number != 0)
            QCOMPARE(written.error().number, number);
        QVERIFY(written.error().description.contains(QDir::toNativeSeparators(path)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("blocker")});
    }

    // The file takes its name only when the document is complete: a sink
    // dropped before the end leaves no file and no temporary one.
    void pdfSinkWritesThroughATemporaryName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("order.pdf"));
        {
            PdfFileSink sink(path, letterPage());
            PrintEngine engine(sink, letterPage());
            engine.StartDoc();
            sampleDocument(engine);
            QVERIFY(!QFile::exists(path));
            QVERIFY(!sink.result().ok());
        }
        QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

        QVERIFY(kv::test::documentToPdf(path, sampleDocument).ok());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("order.pdf")});
    }

    // A recorded document keeps its pictures encoded, far smaller than their
    // pixels, and paints them back, an equal picture drawn often as one.
    void recordedDocumentKeepsPicturesSmall()
    {
        RecordedDocument recorded(letterPage());
        PrintEngine engine(recorded, letterPage());
        engine.StartDoc();
        constexpr int kPictures = 5;
        for (int i = 0; i < kPictures; ++i)
            engine.DrawPicture(photo(256, 192), 1440, 1440 + i * 1400, 2000, 1320, 10, false);
        engine.EndDoc();
        const PageContent &page = recorded.page(0);
        QCOMPARE(page.pictureCount(), kPictures);
        QVERIFY(page.pictureBytes() < kPictures * 256 * 192 * 4 / 4);

        const QString painted = m_dir.filePath(QStringLiteral("pictures.pdf"));
        QPdfWriter writer(painted);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        QVERIFY(recorded.paintAll(writer).ok());
        QCOMPARE(kv::test::PdfImageCount(painted), kPictures);
        // The same picture in every box reaches the file once.
        QCOMPARE(kv::test::PdfImageObjectCount(painted), 1);
    }

    // A document laid out and written on a worker thread, as the viewer
    // builds long ones, reads the same as one built on the main thread.
    void documentBuiltOnAWorkerThread()
    {
        const QString here = m_dir.filePath(QStringLiteral("here.pdf"));
        const QString there = m_dir.filePath(QStringLiteral("there.pdf"));
        QVERIFY(kv::test::documentToPdf(here, sampleDocument).ok());
        bool ok = false;
        std::unique_ptr<QThread> worker(
            QThread::create([&] { ok = kv::test::documentToPdf(there, sampleDocument).ok(); }));
        worker->start();
        QVERIFY(worker->wait());
        QVERIFY(ok);
        QCOMPARE(kv::test::PdfText(there), kv::test::PdfText(here));
    }
};

QTEST_MAIN(TestPageSinks)
#include "tst_pagesinks.moc"
