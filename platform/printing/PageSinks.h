#pragma once

// The two places a document's pages go: a PDF file written page by page, and
// a recorded document kept for a preview window to paint (and print) as often
// as it asks.

#include "platform/Result.h"
#include "platform/printing/PageContent.h"
#include "platform/printing/PrintEngine.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace kv::print {

class DecodedPictures;

// Writes each page into the PDF file as it arrives and drops it. The file is
// written through the one writer (platform/Files.h) and takes its own name
// only once the document is complete, so a failed or cancelled print leaves
// the earlier file as it was and no half file.
class PdfFileSink : public PageSink
{
public:
    PdfFileSink(const QString &path, const PageSetup &setup);
    ~PdfFileSink() override;
    void addPage(std::unique_ptr<PageContent> page) override;
    void finish() override;
    // After finish(): whether the file was written, with the reason if not.
    Result<void> result() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

// Keeps every page for painting later, on any thread after the document is
// complete.
class RecordedDocument : public PageSink
{
public:
    explicit RecordedDocument(const PageSetup &setup);
    ~RecordedDocument() override;
    void addPage(std::unique_ptr<PageContent> page) override;
    int pageCount() const;
    const PageSetup &pageSetup() const;
    // Page `index` (from 0) as it was laid out.
    const PageContent &page(int index) const;
    // Paints page `index` (from 0) scaled to fill `painter`'s device page.
    // Into a picture (the preview records its pages so), pictures go at a
    // screen's resolution; a printer gets them as they were kept.
    // With `decoded`, a run over several pages decodes each picture once.
    void paintPage(QPainter &painter, int index, DecodedPictures *decoded = nullptr, Ink ink = Ink::Colour) const;
    // Paints every page onto `device` (a printer, a PDF writer), one page
    // after the other.
    Result<void> paintAll(QPagedPaintDevice &device, Ink ink = Ink::Colour) const;
    // Paints every page into the PDF file `path`, on pages of `size` edge to
    // edge, through the one writer (platform/Files.h): the earlier file stays
    // until the new one is whole, and a refusal names the file and its cause.
    // A document without pages is one blank page. Qt's PDF writer has no
    // grey mode of its own: `ink` makes the pages grey.
    Result<void> writePdfFile(const QString &path, const QPageSize &size, QPageLayout::Orientation orientation,
                              const QString &title, Ink ink = Ink::Colour) const;

private:
    PageSetup m_setup;
    std::vector<std::unique_ptr<PageContent>> m_pages;
};

} // namespace kv::print
