#pragma once

// What a PDF file holds, read back with poppler's tools (pdftotext,
// pdfinfo, pdfimages), for tests of printed documents.

#include <QString>

#include <vector>

namespace kv::test {

// The file's text, from `pdftotext [-layout] file -`; pages are separated by
// form feeds. An empty text, with a warning, when the tool fails.
QString PdfText(const QString &pdfPath, bool layout = true);

// The number of pages pdfinfo reports; -1 when it fails.
int PdfPageCount(const QString &pdfPath);

// The number of pictures drawn in the file (one per use, as
// `pdfimages -list` lists them); -1 when it fails.
int PdfImageCount(const QString &pdfPath);
// The number of distinct pictures the file holds (a picture drawn many times
// from one object counts once); -1 when it fails.
int PdfImageObjectCount(const QString &pdfPath);

// One word of the text with its box in points from the page's top left
// corner, pages counting from 1 (`pdftotext -bbox`).
struct PdfWord {
    int page = 0;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
    QString text;
};
// The words of every page with their boxes (in points from the page's top
// left), in reading order by their places: page by page, line by line from
// the top (words whose middles lie within half a word's height of a line's
// first word share its line), each line from the left. pdftotext's own order
// follows its guesses at columns, which change with the font's metrics.
std::vector<PdfWord> PdfWords(const QString &pdfPath);

} // namespace kv::test
