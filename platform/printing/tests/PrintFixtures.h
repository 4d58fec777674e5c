#pragma once

// What the print tests share: a fixed Letter page (the system's default
// paper depends on the locale), a document built into a PDF file, and the
// words pdftotext reads back.

#include "platform/printing/PageSinks.h"
#include "platform/printing/PrintEngine.h"
#include "platform/printing/testsupport/PdfText.h"

#include <QStringList>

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

// The words read back, in reading order.
inline QStringList wordTexts(const std::vector<PdfWord> &words)
{
    QStringList texts;
    for (const PdfWord &word : words)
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
