#pragma once

// What print tests share: a fixed Letter page (the system's default paper
// depends on the locale), documents written to PDF files, and the words
// poppler's tools read back from them.

#include "platform/printing/PageSinks.h"
#include "platform/printing/PrintEngine.h"
#include "platform/printing/testsupport/PdfText.h"

#include <QPageSize>
#include <QPdfWriter>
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

// Builds a document on an engine that writes `path` (`build` starts and ends
// it); the sink's outcome.
inline Result<void> printToPdf(const QString &path, const std::function<void(print::PrintEngine &)> &build,
                               const print::PageSetup &setup = letterPage())
{
    print::PdfFileSink sink(path, setup);
    {
        print::PrintEngine engine(sink, setup);
        build(engine);
    }
    return sink.result();
}

// A recorded document painted into a PDF file, as the preview's commands
// print it.
inline Result<void> recordedToPdf(const print::RecordedDocument &document, const QString &path)
{
    QPdfWriter writer(path);
    const print::PageSetup &page = document.pageSetup();
    writer.setPageSize(QPageSize(QSizeF(page.width / 20, page.height / 20), QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    return document.paintAll(writer);
}

// The words read back, in reading order.
inline QStringList wordTexts(const std::vector<PdfWord> &words)
{
    QStringList texts;
    for (const PdfWord &word : words)
        texts.append(word.text);
    return texts;
}

// The first word with this text (or its later occurrences); a null pointer
// when there is none.
inline const PdfWord *findWord(const std::vector<PdfWord> &words, const QString &text, int occurrence = 0)
{
    for (const PdfWord &word : words) {
        if (word.text == text && occurrence-- == 0)
            return &word;
    }
    return nullptr;
}

// The text of each page (pdftotext's form feeds split them).
inline QStringList pageTexts(const QString &pdfPath)
{
    QStringList pages = PdfText(pdfPath).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The words of one page (from 1).
inline std::vector<PdfWord> wordsOfPage(const std::vector<PdfWord> &words, int page)
{
    std::vector<PdfWord> on;
    for (const PdfWord &word : words)
        if (word.page == page)
            on.push_back(word);
    return on;
}

} // namespace kv::test
