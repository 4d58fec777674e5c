#pragma once

// What the print tests share: a fixed Letter page (the system's default
// paper depends on the locale), a document built into a PDF file, and the
// words pdftotext reads back.

#include "platform/printing/PageSinks.h"
#include "platform/printing/PrintEngine.h"
#include "platform/printing/testsupport/PdfText.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

namespace kv::test {

inline print::PageSetup letterPage()
{
    print::PageSetup setup;
    setup.width = 8.5 * print::kTwipsPerInch;
    setup.height = 11 * print::kTwipsPerInch;
    return setup;
}

// Twips as the points pdftotext gives positions in.
inline double points(double twips)
{
    return twips / 20;
}

using Build = std::function<void(print::PrintEngine &)>;

// The document `build` makes, between StartDoc and EndDoc, written to `path`.
inline Result<void> printToPdf(const QString &path, const Build &build,
                               const print::PageSetup &setup = letterPage())
{
    print::PdfFileSink sink(path, setup);
    print::PrintEngine engine(sink, setup);
    engine.StartDoc();
    build(engine);
    engine.EndDoc();
    return sink.result();
}

// The words read back, in reading order by where they stand: page by page,
// line by line from the top, each line from the left. pdftotext's own flow
// order depends on its column guesses, which change with the fonts
// installed (a right-aligned cell can follow the paragraph below its row).
inline QStringList wordTexts(const std::vector<PdfWord> &words)
{
    std::vector<PdfWord> placed = words;
    std::stable_sort(placed.begin(), placed.end(), [](const PdfWord &a, const PdfWord &b) {
        return a.page != b.page ? a.page < b.page : a.yMin < b.yMin;
    });
    // Words whose tops lie within a point or two of a line's first word
    // stand on that line.
    constexpr double kSameLine = 2.0;
    for (auto line = placed.begin(); line != placed.end();) {
        auto end = std::find_if(line, placed.end(), [&](const PdfWord &w) {
            return w.page != line->page || w.yMin - line->yMin > kSameLine;
        });
        std::stable_sort(line, end, [](const PdfWord &a, const PdfWord &b) { return a.xMin < b.xMin; });
        line = end;
    }
    QStringList texts;
    for (const PdfWord &word : placed)
        texts.append(word.text);
    return texts;
}

// The first word with this text; a null pointer when there is none.
inline const PdfWord *findWord(const std::vector<PdfWord> &words, const QString &text, int occurrence = 0)
{
    for (const PdfWord &word : words) {
        if (word.text == text && occurrence-- == 0)
            return &word;
    }
    return nullptr;
}

} // namespace kv::test
