/*
 * Runs poppler's command-line tools on a PDF and parses what they write to standard output. Every
 * reader goes through run(), which yields nothing on a start or finish timeout, a crash or a
 * nonzero exit. On that failure PdfText gives an empty string and the counters give -1. PdfWords
 * turns the boxed words that pdftotext -bbox writes into PdfWord values, then orders them with
 * inReadingOrder.
 */
#include "platform/printing/testsupport/PdfText.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace kv::test {

namespace {

// The tool's standard output, or nothing when it could not run or failed.
std::optional<QString> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    // Allows 30 seconds to start and 120 to finish; either timeout counts as not run.
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) {
        qWarning("%s could not be run", qPrintable(program));
        return std::nullopt;
    }
    // A crash or a nonzero exit code fails too, and the tool's error output goes into the warning.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString unescaped(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    // Replaced last, so an escaped "&amp;lt;" becomes the text "&lt;" rather than "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

QString PdfText(const QString &pdfPath, bool layout)
{
    QStringList arguments;
    if (layout)
        arguments << QStringLiteral("-layout");
    // The "-" output name makes pdftotext write to standard output, which run() returns.
    arguments << pdfPath << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), arguments).value_or(QString());
}

int PdfPageCount(const QString &pdfPath)
{
    const auto info = run(QStringLiteral("pdfinfo"), {pdfPath});
    if (!info)
        return -1;
    // Multiline lets ^ and $ match each line of pdfinfo's report, so a line like "Pages:   3"
    // gives 3; with no such line the result is -1.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)\\s*$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(*info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

int PdfImageCount(const QString &pdfPath)
{
    const auto list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfPath});
    if (!list)
        return -1;
    // Two lines of column heads, then one line a picture.
    const QStringList lines = list->split(u'\n', Qt::SkipEmptyParts);
    // Clamped so that a listing with only heads, or less, counts 0 rather than a negative number.
    return std::max<int>(0, int(lines.size()) - 2);
}

int PdfImageObjectCount(const QString &pdfPath)
{
    const auto list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfPath});
    if (!list)
        return -1;
    // After the heads, each line's 11th and 12th columns are its picture's
    // object number and generation.
    QStringList objects;
    const QStringList lines = list->split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList columns = lines.at(i).split(u' ', Qt::SkipEmptyParts);
        // A short row means the listing is not in the expected columns, so the whole count fails
        // instead of coming out partial.
        if (columns.size() < 12)
            return -1;
        // Object and generation joined, e.g. "12 0", are the key that tells one picture object
        // from another.
        const QString object = columns.at(10) + u' ' + columns.at(11);
        if (!objects.contains(object))
            objects.append(object);
    }
    return int(objects.size());
}

// Page by page, top to bottom in lines, each line left to right.
std::vector<PdfWord> inReadingOrder(std::vector<PdfWord> words)
{
    const auto middle = [](const PdfWord &w) { return (w.yMin + w.yMax) / 2; };
    std::stable_sort(words.begin(), words.end(), [&](const PdfWord &a, const PdfWord &b) {
        // Sorting by each word's vertical middle puts a line's words next to each other, however
        // their heights differ.
        return a.page != b.page ? a.page < b.page : middle(a) < middle(b);
    });
    std::vector<PdfWord> ordered;
    ordered.reserve(words.size());
    for (size_t first = 0; first < words.size();) {
        const PdfWord &head = words[first];
        // Example: a head word spanning 100 to 112 has middle 106 and tolerance 6, so later words
        // with middles up to 112 join its line.
        const double tolerance = (head.yMax - head.yMin) / 2;
        size_t end = first + 1;
        while (end < words.size() && words[end].page == head.page
               && middle(words[end]) - middle(head) <= tolerance)
            ++end;
        std::vector<PdfWord> line(words.begin() + qsizetype(first), words.begin() + qsizetype(end));
        // Stable, so words that start at the same x keep their top-to-bottom order.
        std::stable_sort(line.begin(), line.end(), [](const PdfWord &a, const PdfWord &b) { return a.xMin < b.xMin; });
        ordered.insert(ordered.end(), line.begin(), line.end());
        first = end;
    }
    return ordered;
}

std::vector<PdfWord> PdfWords(const QString &pdfPath)
{
    std::vector<PdfWord> words;
    const auto html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    if (!html)
        return words;
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                       "yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    // The first page tag raises this to 1, so pages count from 1.
    int page = 0;
    for (auto it = tag.globalMatch(*html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The page branch of the pattern matched; it has no captures to read.
        if (match.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words.push_back({page, match.captured(1).toDouble(), match.captured(2).toDouble(),
                         match.captured(3).toDouble(), match.captured(4).toDouble(), unescaped(match.captured(5))});
    }
    return inReadingOrder(std::move(words));
}

} // namespace kv::test
