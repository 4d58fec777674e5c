// The viewer's category print against the naive way and against chromium,
// in one run:
//  1. a category of 1,000 items, each with a stored 640 x 480 picture (32
//     distinct ones), its name, item number and price, details and text,
//     printed as item pages five to a page into a PDF file through the print
//     dialog's work on the print engine (pages written as they are made,
//     pictures decoded at the size printed), against the same content as one
//     QTextDocument (HTML with the pictures as resources, a page header every
//     five items, a rule under each item) printed with QPdfWriter: times,
//     peak memory, and the ratio;
//  2. the same against chromium's `--print-to-pdf` of the same HTML, each
//     stored picture a file of its own that every item showing it names, as
//     a web page would (written once before the rounds, not timed), on our
//     print's paper with our margins (an @page rule) and its text sized as
//     ours, so both print the same pages: times, the ratio, both page counts
//     and whether they match, and the sizes of the two PDF files (a picture many items
//     show is held once by both), where chromium is installed;
//  3. our peak memory for a category of 250 items against 1,000: a print's
//     memory must not grow with its page count.
// Each print is a fresh process. Ours and the QTextDocument's open the keyed
// file first (both pay the same open, which is not timed) and are timed from
// the open file to the PDF file complete; chromium cannot be timed from
// inside, so its time is its whole process, start-up included, with a
// new profile folder each run, and the ratio with its goal sets our
// whole process (start-up, key and open included) against it: the same
// work on both sides. The
// peak is the process's resident high-water mark. The order of the sides
// turns from round to round, so each takes every place alike.
//
//   kv-bench-printing [rounds]   (default 3; a multiple of 3 turns the order fully)

#include "bench/support/Median.h"
#include "bench/support/Photographs.h"
#include "bench/support/ProcessMemory.h"
#include "bench/support/ThrowawayKey.h"
#include "catalogue-db/Numbers.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/printing/PageSinks.h"
#include "viewer/print/CataloguePrint.h"
#include "viewer/print/PrintTexts.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

constexpr int kPerPage = 5;

using kv::bench::median;

// A 640 x 480 picture that compresses like a photograph, as a JPEG.
QByteArray picture(int seed)
{
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor::fromHsv(seed * 37 % 360, 120, 220));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 120; ++i) {
        p.setBrush(QColor::fromHsv((seed * 11 + i * 53) % 360, 200, 80 + i));
        p.drawEllipse(QPoint((seed * 13 + i * 29) % 640, (seed * 7 + i * 17) % 480), 10 + i % 40, 8 + i % 30);
    }
    p.end();
    return bench::jpegBytes(image, 85);
}

struct Fixture {
    QString path;
    int thousand = 0;
    int quarter = 0;
};

Fixture makeFixture(const QString &folder)
{
    Fixture f;
    f.path = kv::test::makeTemplate(folder);
    auto db = kv::test::openKeyed(f.path);
    if (!db)
        std::exit(1);
    const int catalog = kv::test::addCatalog(*db, QStringLiteral("Bench"));
    if (!db->execute(QStringLiteral("UPDATE CatalogMaster SET compname = 'Bench Company', address = '1 Long Road', "
                                    "telephone = '555-0100', fax = '555-0101', email = 'sales@bench.test', "
                                    "internetaddress = 'www.bench.test' WHERE Code = ?"),
                     {catalog}))
        std::exit(1);
    f.thousand = kv::test::addCategory(*db, catalog, QStringLiteral("Thousand"));
    f.quarter = kv::test::addCategory(*db, catalog, QStringLiteral("Quarter"));
    if (!db->execute(QStringLiteral("UPDATE CategoryMaster SET printcitemsperpage = ?"), {kPerPage}))
        std::exit(1);
    std::vector<QByteArray> pictures;
    for (int i = 0; i < 32; ++i)
        pictures.push_back(picture(i));
    db::Transaction tx(*db);
    auto insert = db->prepare(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, PartNo, Price, ItemDetails, "
                                             "itemtext, imgoption, imagefile) VALUES (?, ?, ?, ?, ?, ?, 1, ?)"));
    if (!insert)
        std::exit(1);
    int n = 0;
    for (const auto &[category, count] : {std::pair{f.thousand, 1000}, std::pair{f.quarter, 250}}) {
        for (int i = 0; i < count; ++i, ++n) {
            insert->bindInteger(1, category);
            insert->bindText(2, QStringLiteral("Item %1").arg(i).toUtf8());
            insert->bindText(3, QStringLiteral("B-%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8());
            insert->bindDouble(4, 2.5 + i % 500);
            insert->bindText(5, QStringLiteral("Size %1 cm, weight %2 g, in three colours.").arg(10 + i % 40).arg(100 + i).toUtf8());
            insert->bindText(6, QStringLiteral("A sturdy item for the garden, number %1, made to last and easy to clean. "
                                               "Delivered in a box of its own.").arg(i).toUtf8());
            insert->bindText(7, QByteArrayLiteral("[Database Image]"));
            if (!insert->run())
                std::exit(1);
        }
    }
    // The pictures, 32 distinct ones over the rows.
    for (int t = 0; t < 32; ++t)
        if (!db->execute(QStringLiteral("UPDATE ItemMaster SET Image = ? WHERE Code % 32 = ?"), {pictures[size_t(t)], t}))
            std::exit(1);
    if (!tx.commit())
        std::exit(1);
    return f;
}

// Our print: the print dialog's work on the engine, into `out`.
bool printOurs(db::Database &db, int category, const QString &out)
{
    auto values = viewer::GetValues(db, category);
    if (!values)
        return false;
    const print::PageSetup setup = print::PageSetup::systemDefault();
    print::PdfFileSink sink(out, setup);
    Result<void> printed = Error{};
    {
        print::PrintEngine engine(sink, setup);
        viewer::CataloguePrint printer(db, engine, values.value(),
                                       {viewer::PrintScope::WholeCategory, viewer::PrintMode::ItemDetails, {}},
                                       {QStringLiteral("Rs")});
        printed = printer.Print();
    }
    return printed && sink.result();
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
}

// The naive print's HTML: a header every five items, each item's name, its
// picture (named by `pictureName` for the item's row and stored bytes), its
// number, price, details and text.
QString naiveHtml(db::Database &db, int category, const viewer::PrintValues &v,
                  const std::function<QString(int, const QByteArray &)> &pictureName)
{
    const QString header = QStringLiteral("<p class=\"h\">&nbsp;</p><p class=\"h\"><b>%1</b><br><small>%2<br>%3 &nbsp; "
                                          "%4<br>%5 &nbsp; %6</small></p><hr><p class=\"h\"><b>%7 - %8</b></p><hr>")
                               .arg(escaped(v.companyName), escaped(v.addressLine), escaped(v.telephoneLine),
                                    escaped(v.faxLine), escaped(v.emailLine), escaped(v.internetLine),
                                    escaped(v.catalogueName), escaped(v.categoryName));
    QString html;
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM ItemMaster WHERE CategoryCode = ?"), {category},
                               db::RecordsetType::Snapshot);
    if (!rs)
        return {};
    int n = 0;
    for (; !rs->eof(); rs->moveNext(), ++n) {
        if (n % kPerPage == 0)
            html += n == 0 ? header : QStringLiteral("<div style=\"page-break-before: always\">") + header + QStringLiteral("</div>");
        const QString name = pictureName(n, rs->value(QStringLiteral("Image")).toByteArray());
        html += QStringLiteral("<p><b>%1</b></p><table width=\"100%\"><tr><td width=\"30%\"><img src=\"%2\" width=\"133\" "
                               "height=\"88\"><br>%3 &nbsp;&nbsp; Rs %4</td><td><div class=\"box\">%5<br><br>%6</div></td></tr>"
                               "</table><hr class=\"item\">")
                    .arg(escaped(rs->text(QStringLiteral("ItemName"))), name, escaped(rs->text(QStringLiteral("PartNo"))),
                         FormatMoney(rs->value(QStringLiteral("Price")).toDouble()),
                         escaped(rs->text(QStringLiteral("ItemDetails"))), escaped(rs->text(QStringLiteral("itemtext"))));
    }
    return html;
}

// The paper and margins of our print as the page rule chromium prints by;
// without one it takes its own default paper (Letter) and margins. The
// page's margins are all the margin our print has: the body adds none.
// The text is sized as our print sizes it, in points (chromium's default is
// 16 px, with a paragraph's and a rule's margins of its own, and five items
// then overflow a page): 10-point text, the header's 12 and 8 points, no
// paragraph margins, its rules 100 twips from the text, each item's text
// box of our print's height (a longer text is cut, as ours is) and its rule
// 250 twips above and below.
QByteArray pageRule(const print::PageSetup &setup)
{
    const auto inches = [](double twips) -> QString {
        return QString::number(twips / print::kTwipsPerInch, 'f', 4) + u"in"_s;
    };
    const auto points = [](double twips) -> QString { return QString::number(twips / 20, 'f', 2) + u"pt"_s; };
    return (u"<style>@page { size: %1 %2; margin: %3 %4 %5 %6; } body { margin: 0; font-family: Arial, sans-serif; "
            "font-size: 10pt; } p { margin: 0; } .h { font-size: 12pt; } small { font-size: 8pt; } "
            "hr { margin: %7 0; border: 0; border-top: 1px solid black; } hr.item { margin: %8 0; } "
            "table { border-collapse: collapse; } td { padding: 0; vertical-align: top; } "
            ".box { height: %9; overflow: hidden; }</style>"_s)
        .arg(inches(setup.width), inches(setup.height), inches(setup.marginTop), inches(setup.marginRight),
             inches(setup.marginBottom), inches(setup.marginLeft), points(100), points(250),
             points(viewer::ItemBoxHeight(setup.height, kPerPage)))
        .toUtf8();
}

// A page for chromium in `folder` named `name`, on our print's paper.
QString writeChromiumPage(const QString &folder, const QString &name, const QString &body)
{
    const QString page = QDir(folder).filePath(name);
    QFile file(page);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<html><head><meta charset=\"utf-8\">" + pageRule(print::PageSetup::systemDefault()) + "</head><body>"
               + body.toUtf8() + "</body></html>");
    return page;
}

// The naive HTML as a page for chromium in `folder`, each distinct stored
// picture written once as a file; its path, or empty when it could not be
// written.
QString chromiumPage(const QString &path, int category, const QString &folder)
{
    auto db = kv::test::openKeyed(path);
    if (!db)
        return {};
    auto values = viewer::GetValues(*db, category);
    if (!values)
        return {};
    QDir().mkpath(folder);
    const QString html = naiveHtml(*db, category, values.value(), [&](int, const QByteArray &bytes) {
        const QString name = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex())
                             + QStringLiteral(".jpg");
        QFile file(QDir(folder).filePath(name));
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return name;
    });
    return writeChromiumPage(folder, QStringLiteral("print.html"), html);
}

// Chromium's print of `page` into `pdf`: the milliseconds of its whole
// process, or -1 when it failed.
double printChromium(const QString &chromium, const QString &page, const QString &pdf)
{
    QFile::remove(pdf);
    const QString folder = QFileInfo(page).path();
    // A new profile each run, untimed: nothing an earlier run kept in one.
    const QString profile = QDir(folder).filePath(QStringLiteral("profile"));
    QDir(profile).removeRecursively();
    QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--disable-gpu"),
                          QStringLiteral("--user-data-dir=") + profile,
                          QStringLiteral("--no-pdf-header-footer"), QStringLiteral("--print-to-pdf=") + pdf,
                          QUrl::fromLocalFile(page).toString()};
    if (geteuid() == 0)
        arguments.prepend(QStringLiteral("--no-sandbox"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(chromium, arguments);
    if (!process.waitForFinished(300000) || !QFileInfo::exists(pdf))
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

// The naive print: every item read, the whole category as one rich-text
// document with its pictures as resources, printed at once.
bool printNaive(db::Database &db, int category, const QString &out)
{
    auto values = viewer::GetValues(db, category);
    if (!values)
        return false;
    QTextDocument document;
    const QString html = naiveHtml(db, category, values.value(), [&document](int n, const QByteArray &bytes) {
        const QString name = QStringLiteral("picture%1").arg(n);
        document.addResource(QTextDocument::ImageResource, QUrl(name), QImage::fromData(bytes));
        return name;
    });
    document.setHtml(html);
    QPdfWriter writer(out);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(1200);
    document.print(&writer);
    return true;
}

// In a fresh process: prints category `category` of the file the named way;
// prints the milliseconds, the peak resident kB and the pages.
int child(const QString &way, const QString &path, int category, const QString &out)
{
    auto db = kv::test::openKeyed(path);
    if (!db)
        return 1;
    QElapsedTimer timer;
    timer.start();
    const bool ok = way == QLatin1String("ours") ? printOurs(*db, category, out) : printNaive(*db, category, out);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!ok || !QFileInfo::exists(out))
        return 1;
    std::printf("%.1f %ld\n", ms, bench::statusKb("VmHWM:"));
    return 0;
}

struct Run {
    double ms = 0;
    long peakKb = 0;
    double processMs = 0; // the whole child process, start-up included
};

Run runChild(const QString &program, const QString &way, const QString &path, int category, const QString &out)
{
    QFile::remove(out);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {QStringLiteral("--child"), way, path, QString::number(category), out});
    process.waitForFinished(-1);
    const double processMs = double(timer.nsecsElapsed()) / 1e6;
    const QList<QByteArray> f = process.readAllStandardOutput().trimmed().split(' ');
    if (process.exitCode() != 0 || f.size() < 2) {
        std::fprintf(stderr, "the %s print failed\n", qPrintable(way));
        std::exit(1);
    }
    return {f[0].toDouble(), f[1].toLong(), processMs};
}

int pdfPages(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(-1);
    for (const QByteArray &line : info.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 6 && QByteArray(argv[1]) == "--child") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]),
                     QString::fromLocal8Bit(argv[5]));
    }
    const QByteArray key = kv::bench::useThrowawayKey();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 3;
    const QString program = QCoreApplication::applicationFilePath();

    QTemporaryDir dir;
    // KV_BENCH_KEEP=1 keeps the fixture for a profiler: the key and the
    // child's command line are printed.
    const bool keep = qEnvironmentVariableIsSet("KV_BENCH_KEEP");
    dir.setAutoRemove(!keep);
    QElapsedTimer made;
    made.start();
    const Fixture fixture = makeFixture(dir.path());
    std::printf("made 1,000 + 250 items with 640 x 480 pictures (%.0f MB) in %.1f s\n",
                QFileInfo(fixture.path).size() / 1048576.0, made.elapsed() / 1000.0);
    if (keep)
        std::printf("kept: KESTOVAR_DB_KEY=%s %s --child ours %s %d %s\n", key.constData(), qPrintable(program),
                    qPrintable(fixture.path), fixture.thousand, qPrintable(dir.filePath(QStringLiteral("ours.pdf"))));
    const QString oursPdf = dir.filePath(QStringLiteral("ours.pdf"));
    const QString naivePdf = dir.filePath(QStringLiteral("naive.pdf"));

    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    const QString chromiumFolder = dir.filePath(QStringLiteral("chromium"));
    const QString chromiumPdf = QDir(chromiumFolder).filePath(QStringLiteral("chromium.pdf"));
    const QString page = chromium.isEmpty() ? QString() : chromiumPage(fixture.path, fixture.thousand, chromiumFolder);
    bool withChromium = !page.isEmpty();

    // The system's page cache warmed first, for both sides' files and
    // programs, as a second print would find it.
    runChild(program, QStringLiteral("ours"), fixture.path, fixture.thousand, oursPdf);
    if (withChromium && printChromium(chromium, page, chromiumPdf) < 0)
        withChromium = false;
    std::vector<double> ours, oursProcess, naive, ratio, chromiumMs, chromiumRatio;
    std::vector<long> oursPeak, naivePeak, quarterPeak;
    for (int r = 0; r < rounds; ++r) {
        Run a, b;
        double c = -1;
        // Ours, the QTextDocument's and chromium's, the order turned by one
        // each round.
        for (int k = 0; k < 3; ++k) {
            switch ((r + k) % 3) {
            case 0:
                a = runChild(program, QStringLiteral("ours"), fixture.path, fixture.thousand, oursPdf);
                break;
            case 1:
                b = runChild(program, QStringLiteral("naive"), fixture.path, fixture.thousand, naivePdf);
                break;
            default:
                if (withChromium)
                    c = printChromium(chromium, page, chromiumPdf);
                break;
            }
        }
        const Run q = runChild(program, QStringLiteral("ours"), fixture.path, fixture.quarter,
                               dir.filePath(QStringLiteral("quarter.pdf")));
        ours.push_back(a.ms);
        oursProcess.push_back(a.processMs);
        naive.push_back(b.ms);
        ratio.push_back(a.ms / b.ms);
        oursPeak.push_back(a.peakKb);
        naivePeak.push_back(b.peakKb);
        quarterPeak.push_back(q.peakKb);
        if (withChromium && c < 0) {
            std::fprintf(stderr, "chromium's print failed\n");
            withChromium = false;
        }
        if (withChromium) {
            chromiumMs.push_back(c);
            chromiumRatio.push_back(a.processMs / c);
        }
        std::printf("  round %d: ours %.0f ms (process %.0f ms), QTextDocument %.0f ms, chromium %.0f ms\n", r + 1,
                    a.ms, a.processMs, b.ms, c);
    }
    const auto medianKb = [](std::vector<long> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("printing a 1,000-item category with pictures to PDF, item pages five a page, median of %d:\n", rounds);
    std::printf("  one QTextDocument with QPdfWriter  %9.1f ms   peak %6ld MB   %d pages, %.1f MB\n", median(naive),
                medianKb(naivePeak) / 1024, pdfPages(naivePdf), QFileInfo(naivePdf).size() / 1048576.0);
    std::printf("  the viewer's print                 %9.1f ms   peak %6ld MB   %d pages, %.1f MB   ratio %.2f "
                "(goal at most 1)\n",
                median(ours), medianKb(oursPeak) / 1024, pdfPages(oursPdf), QFileInfo(oursPdf).size() / 1048576.0,
                median(ratio));
    std::printf("  the viewer's print of 250 items: peak %ld MB against %ld MB for 1,000 (goal: flat)\n",
                medianKb(quarterPeak) / 1024, medianKb(oursPeak) / 1024);
    if (!withChromium) {
        std::printf("  chromium: not installed or its print failed, no time or PDF size to compare with\n");
    } else {
        const double oursMb = QFileInfo(oursPdf).size() / 1048576.0;
        const double chromiumMb = QFileInfo(chromiumPdf).size() / 1048576.0;
        const int chromiumPages = pdfPages(chromiumPdf);
        const int ourPages = pdfPages(oursPdf);
        std::printf("  chromium --print-to-pdf (whole process) %9.1f ms   %d pages against our %d (%s)   against the "
                    "viewer's print's whole process %.1f ms: ratio %.2f (goal at most 0.8)\n",
                    median(chromiumMs), chromiumPages, ourPages,
                    chromiumPages == ourPages ? "the same pages" : "NOT the same pages: the ratio compares unlike work",
                    median(oursProcess), median(chromiumRatio));
        std::printf("  PDF size: ours %.1f MB, chromium's print of the same HTML %.1f MB: ratio %.2f (goal at most 2)\n",
                    oursMb, chromiumMb, oursMb / chromiumMb);
    }
    return 0;
}
