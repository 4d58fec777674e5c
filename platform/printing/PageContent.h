#pragma once

// One laid-out page as a list of what to paint on it, in twips from the
// paper's top left corner: runs of text placed by the engine's own layout,
// lines, frames, filled boxes and pictures. Painting needs only a painter
// whose transform maps twips to its device, so the same page goes to a PDF
// file, a printer or a preview.

#include "platform/printing/PagePictures.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <variant>
#include <vector>

class QPainter;

namespace kv::print {

// A font as the page asks for it. Sizes are whole twips of em height, so
// text measures the same whatever the device (1440 to the inch, 20 to the
// point).
struct FontKey {
    QString family;
    int twips = 200;
    bool bold = false;
    bool operator==(const FontKey &) const = default;
};

// The one QFont a key stands for, for measuring and painting alike: sized
// in pixels of one twip each and unhinted, so its metrics are the design's.
QFont fontOf(const FontKey &key);

// How colours reach the page: as they are, or each as its grey (a print
// the user asked in grey that no printer driver turns grey, such as a PDF
// file written by our own writer).
enum class Ink { Colour, Grey };

class PageContent
{
public:
    PageContent();
    ~PageContent();
    PageContent(const PageContent &) = delete;
    PageContent &operator=(const PageContent &) = delete;

    // How many pages exist in the process at this moment (laid out and not
    // yet dropped), so a test can see that a sink does not keep them.
    static int liveCount();

    // The page's index of a font, added on first use.
    int fontIndex(const FontKey &key);
    const std::vector<FontKey> &fonts() const { return m_fonts; }

    // A run of text on one line, `baseline` its left end on the baseline.
    // A non-empty `clip` cuts it to that box.
    void addText(QPointF baseline, const QString &text, int font, const QRectF &clip = {});
    void addLine(const QLineF &line, double width);
    void addFrame(const QRectF &rect, double width);
    void addFill(const QRectF &rect, const QColor &colour);
    // `picture` is drawn stretched to `target`; the caller gives it the
    // resolution it prints at.
    void addPicture(const QRectF &target, SharedPicture picture);
    void addPicture(const QRectF &target, const QImage &picture);

    // The number of items painted so far, and the index the next one gets.
    std::size_t itemCount() const { return m_items.size(); }
    // Paints nothing for item `index` from now on.
    void erase(std::size_t index);

    // Keeps pictures encoded (JPEG for opaque ones, PNG for those with
    // transparency) rather than as pixels, for a document held for a while.
    void compactPictures();
    // The bytes the page's pictures hold, pixels or encoded, each distinct
    // picture counted once.
    qint64 pictureBytes() const;
    // The pictures drawn, and the distinct pictures among them.
    int pictureCount() const;
    int distinctPictureCount() const;

    // Every run of text in the order it was placed, with where and in what
    // font (for tests and for searching a document).
    struct PlacedText {
        QString text;
        QPointF baseline;
        FontKey font;
    };
    std::vector<PlacedText> placedTexts() const;

    // Paints the page; the painter's transform maps twips to its device.
    // With `pictureDpi`, pictures go at no more than that resolution of the
    // box they are drawn in. With `decoded`, pictures kept encoded are
    // decoded through it, so a run over many pages decodes each once. With
    // Ink::Grey, fills and pictures go in their greys (the rest is black).
    void paint(QPainter &painter, double pictureDpi = 0, DecodedPictures *decoded = nullptr,
               Ink ink = Ink::Colour) const;

private:
    struct Text {
        QPointF baseline;
        QString text;
        int font = 0;
        QRectF clip;
    };
    struct Line {
        QLineF line;
        double width = 0;
    };
    struct Frame {
        QRectF rect;
        double width = 0;
    };
    struct Fill {
        QRectF rect;
        QColor colour;
    };
    struct Picture {
        QRectF target;
        SharedPicture picture;
    };
    std::vector<const PagePicture *> distinctPictures() const;
    using Item = std::variant<std::monostate, Text, Line, Frame, Fill, Picture>;

    std::vector<FontKey> m_fonts;
    std::vector<Item> m_items;
};

} // namespace kv::print
