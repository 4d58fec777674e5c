#include "builder/items/frmImageAdjust.h"

#include "builder/items/frmImageEditor.h"
#include "platform/imaging/Adjustments.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/PlainText.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QVBoxLayout>

namespace kv {

namespace {

// The preview box's size. The copy the preview starts from is reduced once
// to the size the box shows it at, so a slider move costs an operation on
// the shown pixels, not one on the whole picture, and no scaling.
const QSize kPreviewSize(pixelsOfTwips(4800), pixelsOfTwips(3600));

QSlider *makeSlider(const char *name, int minimum, int maximum, int value, int smallStep, int pageStep)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QLatin1StringView(name));
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setSingleStep(smallStep);
    slider->setPageStep(pageStep);
    return slider;
}

QLabel *caption(const QString &text)
{
    return PlainLabel(text);
}

QString gammaText(int sliderValue)
{
    return QLocale().toString(sliderValue / 100.0, 'g', QLocale::FloatingPointShortest);
}

} // namespace

frmImageAdjust::frmImageAdjust(Adjustment kind, frmImageEditor &editor)
    : QDialog(&editor), m_kind(kind), m_editor(editor)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplySandColours(this);
    setFont(dialogFont());
    new BorderShape(this, pixelsOfTwips(25));

    auto *frame = new QGroupBox(QStringLiteral("Preview"));
    frame->setObjectName(QStringLiteral("Frame1"));
    Imagx = new PictureBox;
    Imagx->setObjectName(QStringLiteral("Imagx"));
    Imagx->setFixedSize(kPreviewSize);
    (new QVBoxLayout(frame))->addWidget(Imagx);

    auto *controls = new QGridLayout;
    switch (kind) {
    case Adjustment::Brightness:
        setObjectName(QStringLiteral("frmBrightness"));
        setWindowTitle(QStringLiteral("Brightness"));
        sliders.push_back(makeSlider("sldBrightness", -100, 100, 0, 1, 5));
        controls->addWidget(caption(QStringLiteral("Brightness")), 0, 0);
        controls->addWidget(sliders[0], 0, 1);
        break;
    case Adjustment::Contrast:
        setObjectName(QStringLiteral("frmContrast"));
        setWindowTitle(QStringLiteral("Contrast"));
        sliders.push_back(makeSlider("sldContrast", -100, 100, 0, 1, 5));
        controls->addWidget(caption(QStringLiteral("Contrast")), 0, 0);
        controls->addWidget(sliders[0], 0, 1);
        break;
    case Adjustment::ColorLevels: {
        setObjectName(QStringLiteral("frmColorLevels"));
        setWindowTitle(QStringLiteral("Color Levels"));
        sliders.push_back(makeSlider("SldCyanRed", -100, 100, 0, 1, 5));
        sliders.push_back(makeSlider("sldMagentaGreen", -100, 100, 0, 1, 5));
        sliders.push_back(makeSlider("SldYellowBlue", -100, 100, 0, 1, 5));
        const char *ends[3][2] = {{"Cyan", "Red"}, {"Magenta", "Green"}, {"Yellow", "Blue"}};
        for (int row = 0; row < 3; ++row) {
            controls->addWidget(caption(QLatin1StringView(ends[row][0])), row, 0);
            controls->addWidget(sliders[row], row, 1);
            controls->addWidget(caption(QLatin1StringView(ends[row][1])), row, 2);
        }
        break;
    }
    case Adjustment::Gamma:
        setObjectName(QStringLiteral("frmGamma"));
        setWindowTitle(QStringLiteral("Adjust Gamma"));
        sliders.push_back(makeSlider("sldGamma", 1, 1000, 100, 50, 100));
        lblGamma = PlainLabel(gammaText(100));
        lblGamma->setObjectName(QStringLiteral("lblGamma"));
        controls->addWidget(caption(QStringLiteral("Gamma")), 0, 0);
        controls->addWidget(sliders[0], 0, 1);
        controls->addWidget(lblGamma, 0, 2);
        break;
    }

    cmdApply = commandButton(QStringLiteral("&Apply"), "cmdApply");
    cmdCancel = commandButton(QStringLiteral("&Close"), "cmdCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(pixelsOfTwips(150), pixelsOfTwips(150), pixelsOfTwips(150), pixelsOfTwips(150));
    layout->addWidget(frame);
    layout->addLayout(controls);
    layout->addLayout(buttons);

    // Brightness and contrast sit at the screen's top left, out of the
    // picture's way; the other two keep their place over the editor.
    if (kind == Adjustment::Brightness || kind == Adjustment::Contrast)
        move(0, 0);

    m_whole = editor.picture().image();
    fitPreviewSource();
    // A box of another size (its frame drawn by another style, or a larger
    // preview) gets its own copy, reduced once.
    Imagx->installEventFilter(this);

    for (QSlider *slider : sliders)
        connect(slider, &QSlider::valueChanged, this, &frmImageAdjust::updatePreview);
    connect(cmdApply, &QPushButton::clicked, this, &frmImageAdjust::cmdApply_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

float frmImageAdjust::gamma() const
{
    return float(sliders[0]->value() / 100.0);
}

namespace {

QImage adjustedBy(Adjustment kind, const std::vector<int> &values, const QImage &picture)
{
    switch (kind) {
    case Adjustment::Brightness:
        return imaging::adjustedBrightnessContrast(picture, values[0], 0);
    case Adjustment::Contrast:
        return imaging::adjustedBrightnessContrast(picture, 0, values[0]);
    case Adjustment::ColorLevels:
        return imaging::balancedColours(picture, values[0], values[1], values[2]);
    case Adjustment::Gamma:
        // The gamma is a single-precision number.
        return imaging::gammaCorrected(picture, float(values[0] / 100.0));
    }
    return picture;
}

} // namespace

std::vector<int> frmImageAdjust::values() const
{
    std::vector<int> read;
    for (const QSlider *slider : sliders)
        read.push_back(slider->value());
    return read;
}

QImage frmImageAdjust::adjusted(const QImage &picture) const
{
    return adjustedBy(m_kind, values(), picture);
}

bool frmImageAdjust::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Imagx
        && (event->type() == QEvent::Resize || event->type() == QEvent::ContentsRectChange
            || event->type() == QEvent::Show))
        fitPreviewSource();
    return QDialog::eventFilter(watched, event);
}

void frmImageAdjust::fitPreviewSource()
{
    // The size the box shows the picture at: worked at that size, the
    // preview is shown as it is, never scaled again at a slider move.
    const QSize shown = imaging::sizeFittedInside(m_whole.size(), Imagx->contentsRect().size());
    if (!m_source.isNull() && m_source.size() == shown)
        return;
    m_source = shown == m_whole.size() ? m_whole
                                       : m_whole.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_preview = m_moved ? adjusted(m_source) : m_source;
    Imagx->showImage(m_preview);
}

void frmImageAdjust::updatePreview()
{
    // Always from the untouched copy, so effects never pile up.
    fitPreviewSource();
    m_moved = true;
    m_preview = adjusted(m_source);
    Imagx->showImage(m_preview);
    if (lblGamma)
        lblGamma->setText(gammaText(sliders[0]->value()));
}

void frmImageAdjust::cmdApply_Click()
{
    // The values are read here: the operation runs on a worker thread. Undo
    // in the editor takes the adjustment back. Cancelled, the dialog stays.
    if (m_editor.applyToPicture([kind = m_kind, values = values()](
                                    const QImage &picture) { return adjustedBy(kind, values, picture); },
                                windowTitle()))
        accept();
}

} // namespace kv
