#pragma once

// The slide show every program of the suite runs over the item pictures of a
// catalogue database (the builder's show, the viewer's and the screen
// saver's), without any window: which items it shows and in what order, where
// it stands and how each button and tick moves it, the size a picture is shown
// at, the strips that reveal it, the interval rule of the settings dialog and
// the colours it is drawn in. The windows only paint what this decides.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QImageReader;

namespace kv::slideshow {

// A picture whose sides both exceed this is shown with its longer side at it.
inline constexpr int kFitSide = 500;
// The advance timer's interval when a show opens, in milliseconds.
inline constexpr int kStartInterval = 2000;

// ---- The picture --------------------------------------------------------

// The size a picture of `picture` pixels is shown at: when both sides exceed
// 500, the longer side becomes 500 and the other keeps the proportion (halves
// to even); otherwise the picture keeps its size.
QSize FittedSize(QSize picture);

// Decodes a picture at the size it is shown at: the decoder itself scales
// (a JPEG is never decoded whole and scaled afterwards). A null image when the
// source holds no picture that can be read. The image is ready to paint
// (32-bit, no alpha).
QImage PrepareSlidePicture(QImageReader &reader);
QImage PrepareSlidePictureFile(const QString &path);
QImage PrepareSlidePictureBytes(const QByteArray &bytes);

// One row's turn: its fitted picture and the item's name for the title.
struct Slide {
    QImage picture;
    QString name;
};

// The slide of one item, from its picture option: 0 the file named in
// imagefile, 1 the picture stored in its Image field, any other value none.
// Nothing when the item has no picture, its picture cannot be loaded or the
// item is gone: the show passes over it and keeps what it shows. A failed
// read of the item's row is the error.
Result<std::optional<Slide>> LoadSlide(db::Database &db, qint64 itemCode);

// LoadSlide in its two halves, so that the decode can run on another thread
// while the database stays with the thread that opened it: what the row
// holds of its picture (the stored bytes only for option 1), then the
// decode, which touches no database.
struct SlideRow {
    int option = 2;
    QString file;
    QString name;
    QByteArray stored;
};
// Nothing when the item is gone or has no picture option.
Result<std::optional<SlideRow>> ReadSlideRow(db::Database &db, qint64 itemCode);
std::optional<Slide> DecodeSlide(const SlideRow &row);

// ---- The reveal ---------------------------------------------------------

// One step of the reveal: two strips of the picture's full width and `height`
// rows are copied, one from row `top` down, one from row `bottom` down (rows
// past the picture's foot are not there to copy); then the picture is redrawn.
struct RevealStep {
    int top = 0;
    int bottom = 0;
    int height = 0;
    bool operator==(const RevealStep &) const = default;
};

// The steps for a picture `pictureHeight` rows high: top runs from 0 to half
// the height (halves to even) in steps of 5, bottom is the height less top;
// the height starts at 5 and grows by 2.5 a step, each step taking it to the
// nearest whole row (halves to even: 5, 8, 10, 12, 15, 18, ...).
std::vector<RevealStep> RevealSchedule(int pictureHeight);

// ---- The interval -------------------------------------------------------

// The settings dialog shows the interval in seconds, shortest form ("2" for
// 2000 ms, "0.5" for 500).
QString IntervalText(int milliseconds);

enum class IntervalCheck { Ok, NotNumeric, OutOfRange };
struct IntervalEntry {
    IntervalCheck check = IntervalCheck::NotNumeric;
    int milliseconds = 0; // when Ok
};
// The shortest interval the timer gets: an entry that would round to 0 ms
// would leave the timer without an interval and the show frozen.
inline constexpr int kShortestInterval = 1;
// Reads the seconds typed into the interval box: a number (blanks around it,
// an optional sign, digits with at most one decimal point, an optional
// exponent), above 0 and at most 100. The milliseconds are the seconds times
// 1000 to the nearest whole one (halves to even), never below
// kShortestInterval.
IntervalEntry ReadInterval(const QString &text);

// ---- Which items, in what order ------------------------------------------

// The items of a catalogue (every category of it) or of one category, in the
// order the database keeps them: by category, then by item code. All: every
// item of the database by item code (code is then not used).
enum class Scope { Catalogue, Category, All };
Result<std::vector<qint64>> ReadSlideCodes(db::Database &db, Scope scope, int code);

// Where a show stands in its items and whether its timer advances. Each move
// returns the item to show now, or nothing when there is none to show.
class SlideCursor
{
public:
    // What stepping by hand does at the ends: go round to the other end
    // (the builder's show), or stay on the first or last item (the viewer's).
    enum class StepEnds { Wrap, Stay };

    SlideCursor() = default;
    explicit SlideCursor(std::vector<qint64> codes) { reset(std::move(codes)); }

    // A new set of items; the show stands on the first.
    void reset(std::vector<qint64> codes);
    int count() const { return int(m_codes.size()); }
    bool isEmpty() const { return m_codes.empty(); }
    // 0-based; -1 when the set is empty.
    int position() const { return m_codes.empty() ? -1 : m_position; }
    const std::vector<qint64> &codes() const { return m_codes; }
    bool stopped() const { return m_stopped; }
    void setStepEnds(StepEnds ends) { m_ends = ends; }
    StepEnds stepEnds() const { return m_ends; }
    // The item the next tick shows once the show plays: what is worth
    // preparing while the current picture is on the screen.
    std::optional<qint64> upcoming() const;

    // The show starts or starts again (its window shown, the settings closed):
    // the timer advances again; the current item is shown and the show moves
    // on, staying on the last item at the end.
    std::optional<qint64> activate();
    // A tick of the advance timer: unless stopped, the current item is shown
    // and the show moves on, from the last item back to the first.
    std::optional<qint64> tick();
    void play() { m_stopped = false; }
    void stop() { m_stopped = true; }
    // Stepping by hand stops the timer's advance, then moves and shows the
    // item reached; at the ends as stepEnds() says.
    std::optional<qint64> first();
    std::optional<qint64> previous();
    std::optional<qint64> next();
    std::optional<qint64> last();

private:
    std::optional<qint64> stepTo(int position);
    std::vector<qint64> m_codes;
    int m_position = 0;
    bool m_stopped = false;
    StepEnds m_ends = StepEnds::Wrap;
};

// ---- Colours ------------------------------------------------------------

// A colour value as the Colors table holds it: red in the lowest byte, then
// green, then blue.
QColor ColourFromValue(qint64 value);

struct Colours {
    QColor back;  // SlideShow_Back: the window's and the picture area's background
    QColor title; // SlideShow_Font: the item name's text
    bool operator==(const Colours &) const = default;
};
// White on black.
Colours FactoryColours();
// The screen saver's: the item name in yellow on black.
Colours SaverColours();
// The slide-show colours of the scheme in use (the first row of Colors); a
// table without rows, or a Null field, gives the factory colours. A failed
// read is the error (the window then shows it and paints the factory colours).
Result<Colours> ReadColours(db::Database &db);

// ---- The screen saver's ending and its "not found" banner -------------------

// Whether a mouse movement ends the saver: the first event after the show
// opens only records where the pointer is (a window appearing under a still
// pointer reports it once); any later event at another place ends it.
class MovementWatch
{
public:
    bool ends(QPoint position);

private:
    std::optional<QPoint> m_last;
};

// The banner shown when the saver finds no database file.
QString BannerText(const QString &databasePath);
// A random number in [0, 1), as a uniform source gives it.
using Random = std::function<double()>;
// A colour of three random parts (0 to 255, halves to even), drawn again
// while it is black, so the banner always shows on the black screen.
QColor BannerColour(const Random &random);
// A random top at which the whole banner stays on the screen.
int BannerTop(int innerHeight, int bannerHeight, const Random &random);
// The banner starts this far from the left edge, and each tick of its timer
// (every kBannerTickMs) moves it kBannerStepTwips to the left.
inline constexpr int kBannerStartTwips = 1800;
inline constexpr int kBannerStepTwips = 20;
inline constexpr int kBannerTickMs = 20;
inline constexpr int kBannerPoints = 20;
// A banner whose right edge has passed the window's left edge comes back
// just beyond the right edge at a new height in a new colour.
struct BannerPlace {
    int leftTwips = kBannerStartTwips;
    int top = 0; // pixels
    QColor colour;
    bool operator==(const BannerPlace &) const = default;
};
BannerPlace BannerTick(const BannerPlace &place, int bannerWidthTwips, int windowWidthTwips, int innerHeight,
                       int bannerHeight, const Random &random);

} // namespace kv::slideshow
