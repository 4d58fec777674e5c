#include "platform/printing/PageSinks.h"

#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/printing/PageContent.h"
#include "platform/printing/PagePictures.h"

#include <QPageSize>
#include <QPaintEngine>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <cerrno>

namespace kv::print {

namespace {

// The resolution of the pictures painted into a recording (the preview's
// pages): sharp on screen up to some zoom, a sixth of the memory of 300 dots
// an inch.
constexpr double kRecordingDpi = 120;

QPageSize pageSizeOf(const PageSetup &setup)
{
    return QPageSize(QSizeF(setup.width / kTwipsPerInch, setup.height / kTwipsPerInch), QPageSize::Inch, QString(),
                     QPageSize::FuzzyMatch);
}

} // namespace

struct PdfFileSink::State {
    QString path;
    PageSetup setup;
    // Declared in the order they are built: the painter ends before the
    // writer goes, and the writer before the file it writes.
    std::unique_ptr<platform::FileWriter> file;
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    bool finished = false;
    Error error;

    void fail(Error reason)
    {
        if (!error)
            error = std::move(reason);
        file->discard();
    }
    // Why the painter or the writer gave up: the file's own failure when
    // there is one, which names the cause.
    Error failure() const
    {
        if (auto status = file->status(); !status)
            return status.error();
        return fileError(path, EIO, FileAccess::Write);
    }

    void paint(const PageContent &page)
    {
        if (!painter) {
            painter = std::make_unique<QPainter>();
            if (!painter->begin(writer.get())) {
                fail(failure());
                return;
            }
        } else if (!writer->newPage()) {
            fail(failure());
            return;
        }
        const double scale = writer->resolution() / kTwipsPerInch;
        painter->save();
        painter->scale(scale, scale);
        page.paint(*painter);
        painter->restore();
    }
};

PdfFileSink::PdfFileSink(const QString &path, const PageSetup &setup) : d(std::make_unique<State>())
{
    d->path = path;
    d->setup = setup;
    d->file = std::make_unique<platform::FileWriter>(path);
    if (auto opened = d->file->open(); !opened) {
        d->fail(opened.error());
        return;
    }
    d->writer = std::make_unique<QPdfWriter>(&d->file->device());
    d->writer->setCreator(QStringLiteral("Kestovar"));
    d->writer->setPageSize(pageSizeOf(setup));
    d->writer->setPageOrientation(QPageLayout::Portrait);
    d->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
}

PdfFileSink::~PdfFileSink()
{
    d->painter.reset();
    d->writer.reset();
    if (!d->finished)
        d->file->discard();
}

void PdfFileSink::addPage(std::unique_ptr<PageContent> page)
{
    // The page is painted and dropped here: nothing of it outlives the call.
    if (d->finished || d->error || !page)
        return;
    d->paint(*page);
}

void PdfFileSink::finish()
{
    if (d->finished)
        return;
    d->finished = true;
    if (d->error)
        return;
    // A document without pages is still a PDF file: one blank page.
    if (!d->painter) {
        d->painter = std::make_unique<QPainter>();
        if (!d->painter->begin(d->writer.get())) {
            d->fail(d->failure());
            return;
        }
    }
    errno = 0;
    const bool ended = d->painter->end();
    d->painter.reset();
    d->writer.reset();
    if (!ended) {
        d->fail(d->failure());
        return;
    }
    if (auto committed = d->file->commit(); !committed)
        d->fail(committed.error());
}

Result<void> PdfFileSink::result() const
{
    if (d->error)
        return d->error;
    if (!d->finished)
        return fileError(d->path, 0, FileAccess::Write);
    return {};
}

RecordedDocument::RecordedDocument(const PageSetup &setup) : m_setup(setup) {}

RecordedDocument::~RecordedDocument() = default;

void RecordedDocument::addPage(std::unique_ptr<PageContent> page)
{
    if (!page)
        return;
    page->compactPictures();
    m_pages.push_back(std::move(page));
}

int RecordedDocument::pageCount() const
{
    return int(m_pages.size());
}

const PageSetup &RecordedDocument::pageSetup() const
{
    return m_setup;
}

const PageContent &RecordedDocument::page(int index) const
{
    return *m_pages.at(std::size_t(index));
}

void RecordedDocument::paintPage(QPainter &painter, int index, DecodedPictures *decoded) const
{
    if (index < 0 || index >= pageCount() || !painter.device())
        return;
    // The preview records every page it shows as a picture holding each
    // picture's pixels: those get a screen's resolution, not a printer's.
    const bool recording = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Picture;
    const QPaintDevice &device = *painter.device();
    const double scale = std::min(device.width() / m_setup.width, device.height() / m_setup.height);
    painter.save();
    painter.scale(scale, scale);
    m_pages[std::size_t(index)]->paint(painter, recording ? kRecordingDpi : 0, decoded);
    painter.restore();
}

Result<void> RecordedDocument::paintAll(QPagedPaintDevice &device) const
{
    if (m_pages.empty())
        return {};
    QPainter painter;
    if (!painter.begin(&device))
        return Error{0, QStringLiteral("The document could not be printed: the printer could not start it.")};
    // A picture on many pages reaches the printer as one image.
    DecodedPictures decoded;
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0 && !device.newPage())
            return Error{0, QStringLiteral("The document could not be printed: the printer could not start page %1.")
                                .arg(i + 1)};
        paintPage(painter, i, &decoded);
    }
    if (!painter.end())
        return Error{0, QStringLiteral("The document could not be printed: the printer could not complete it.")};
    return {};
}

} // namespace kv::print
