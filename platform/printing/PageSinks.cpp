#include "platform/printing/PageSinks.h"

#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/printing/PageContent.h"
#include "platform/printing/PagePictures.h"

#include <QPageLayout>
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

// A PDF file written through the one writer: Qt's PDF writer paints into the
// writer's device, so every byte it writes is checked, and the file takes
// its name only once it is whole; dropped before its commit, it leaves no
// file. (Outside the unnamed namespace: the sink's state holds one.)
class PdfFile
{
public:
    explicit PdfFile(const QString &path) : m_path(path), m_file(path) {}

    // Makes the new file and a PDF writer on it for pages of `size`, painted
    // edge to edge.
    Result<void> open(const QPageSize &size, QPageLayout::Orientation orientation)
    {
        if (auto opened = m_file.open(); !opened)
            return opened;
        m_writer = std::make_unique<QPdfWriter>(&m_file.device());
        m_writer->setCreator(QStringLiteral("Kestovar"));
        m_writer->setPageLayout(QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0)));
        return {};
    }
    QPdfWriter &writer() { return *m_writer; }
    // Why the painter or the PDF writer gave up: the file's own failure when
    // there is one, which names the cause.
    Error failure() const
    {
        if (auto status = m_file.status(); !status)
            return status.error();
        return fileError(m_path, EIO, FileAccess::Write);
    }
    // After the painter has ended: puts the file in place, or reports why not.
    Result<void> commit()
    {
        m_writer.reset();
        return m_file.commit();
    }
    void discard()
    {
        m_writer.reset();
        m_file.discard();
    }

private:
    QString m_path;
    // Declared in the order they are made: the PDF writer goes before the
    // file it writes into.
    platform::FileWriter m_file;
    std::unique_ptr<QPdfWriter> m_writer;
};

struct PdfFileSink::State {
    QString path;
    PageSetup setup;
    // The painter ends before the file it paints into goes.
    std::unique_ptr<PdfFile> file;
    std::unique_ptr<QPainter> painter;
    bool finished = false;
    Error error;

    void fail(Error reason)
    {
        if (!error)
            error = std::move(reason);
        painter.reset();
        file->discard();
    }

    void paint(const PageContent &page)
    {
        QPdfWriter &writer = file->writer();
        if (!painter) {
            painter = std::make_unique<QPainter>();
            if (!painter->begin(&writer)) {
                fail(file->failure());
                return;
            }
        } else if (!writer.newPage()) {
            fail(file->failure());
            return;
        }
        const double scale = writer.resolution() / kTwipsPerInch;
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
    d->file = std::make_unique<PdfFile>(path);
    if (auto opened = d->file->open(pageSizeOf(setup), QPageLayout::Portrait); !opened)
        d->fail(opened.error());
}

PdfFileSink::~PdfFileSink()
{
    d->painter.reset();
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
        if (!d->painter->begin(&d->file->writer())) {
            d->fail(d->file->failure());
            return;
        }
    }
    const bool ended = d->painter->end();
    d->painter.reset();
    if (!ended) {
        d->fail(d->file->failure());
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

void RecordedDocument::paintPage(QPainter &painter, int index, DecodedPictures *decoded, Ink ink) const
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
    m_pages[std::size_t(index)]->paint(painter, recording ? kRecordingDpi : 0, decoded, ink);
    painter.restore();
}

Result<void> RecordedDocument::paintAll(QPagedPaintDevice &device, Ink ink) const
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
        paintPage(painter, i, &decoded, ink);
    }
    if (!painter.end())
        return Error{0, QStringLiteral("The document could not be printed: the printer could not complete it.")};
    return {};
}

Result<void> RecordedDocument::writePdfFile(const QString &path, const QPageSize &size,
                                            QPageLayout::Orientation orientation, const QString &title, Ink ink) const
{
    PdfFile file(path);
    if (auto opened = file.open(size, orientation); !opened)
        return opened;
    file.writer().setTitle(title);
    // The painter's own words name no file: the file's failure does.
    if (m_pages.empty()) {
        QPainter blank;
        if (!blank.begin(&file.writer()) || !blank.end())
            return file.failure();
    } else if (auto painted = paintAll(file.writer(), ink); !painted) {
        return file.failure();
    }
    return file.commit();
}

} // namespace kv::print
