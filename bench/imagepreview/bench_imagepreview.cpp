// From a slider change in an adjustment dialog to its preview painted, on a
// 12-megapixel photograph in the image editor, against the time one frame
// lasts on a 60 Hz screen (16.7 ms). Two previews are measured:
//  - the dialog's own (a screen-size copy shown in its preview box), through
//    the slider itself: valueChanged, the adjustment, the repaint;
//  - a preview the size of a whole 1920 x 1080 screen: the same adjustment
//    on a copy of that size and its paint into a picture box of that size.
// Each figure is the median and the slowest of 200 slider steps, after 20
// unmeasured ones.
//
// Usage: kv-bench-imagepreview

#include "bench/support/Photographs.h"
#include "builder/items/frmImageAdjust.h"
#include "builder/items/frmImageEditor.h"
#include "platform/imaging/Adjustments.h"
#include "platform/widgets/PictureBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv;

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
QSize g_screenPainted; // what the whole-screen box last painted
constexpr int kWarmUp = 20;
constexpr int kSteps = 200;

struct Figures {
    double median = 0;
    double slowest = 0;
};

Figures figuresOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// A slider value for step i that differs from the one before.
int valueAt(const QSlider &slider, int i)
{
    const int span = slider.maximum() - slider.minimum();
    return slider.minimum() + (i * 37) % (span + 1);
}

Figures dialogPreview(frmImageEditor &editor, Adjustment kind)
{
    frmImageAdjust dialog(kind, editor);
    // Shown, so that repaint() paints at once; each step then paints in full.
    dialog.show();
    QSlider *slider = dialog.sliders.front();
    std::vector<double> times;
    for (int i = 0; i < kWarmUp + kSteps; ++i) {
        QElapsedTimer timer;
        timer.start();
        slider->setValue(valueAt(*slider, i) == slider->value() ? valueAt(*slider, i + 1) : valueAt(*slider, i));
        dialog.Imagx->repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (i >= kWarmUp)
            times.push_back(ms);
    }
    return figuresOf(times);
}

QImage adjustedAt(Adjustment kind, const QImage &picture, int i)
{
    const int v = -100 + (i * 37) % 201;
    switch (kind) {
    case Adjustment::Brightness:
        return imaging::adjustedBrightnessContrast(picture, v, 0);
    case Adjustment::Contrast:
        return imaging::adjustedBrightnessContrast(picture, 0, v);
    case Adjustment::ColorLevels:
        return imaging::balancedColours(picture, v, 0, 0);
    case Adjustment::Gamma:
        return imaging::gammaCorrected(picture, (1 + (i * 37) % 1000) / 100.0);
    }
    return picture;
}

Figures screenPreview(const QImage &photograph, Adjustment kind)
{
    const QImage screenCopy =
        photograph.scaled(1920, 1080, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    PictureBox box;
    box.resize(1920, 1080);
    box.show();
    std::vector<double> times;
    for (int i = 0; i < kWarmUp + kSteps; ++i) {
        QElapsedTimer timer;
        timer.start();
        box.showImage(adjustedAt(kind, screenCopy, i));
        box.repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (i >= kWarmUp)
            times.push_back(ms);
    }
    g_screenPainted = box.pixmap().size();
    return figuresOf(times);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::printf("Making a 12-megapixel photograph...\n");
    const QImage photograph = bench::photographLike(7);
    frmImageEditor editor;
    editor.picture().setImage(photograph);

    const struct {
        const char *name;
        Adjustment kind;
    } kinds[] = {{"brightness", Adjustment::Brightness},
                 {"contrast", Adjustment::Contrast},
                 {"colour levels", Adjustment::ColorLevels},
                 {"gamma", Adjustment::Gamma}};

    std::printf("\nSlider change to preview painted, 4000 x 3000 photograph; one frame at 60 Hz = %.1f ms\n",
                kFrameMs);
    std::printf("median and slowest of %d steps; ratio = median / one frame (target at most 1)\n\n", kSteps);
    std::printf("%-14s | %-26s | %-26s\n", "", "dialog preview (320 x 240)", "screen-size preview (1920 x 1080)");
    std::printf("%-14s | %8s %8s %7s | %8s %8s %7s\n", "adjustment", "median", "slowest", "ratio", "median", "slowest",
                "ratio");
    for (const auto &k : kinds) {
        const Figures dialog = dialogPreview(editor, k.kind);
        const Figures screen = screenPreview(photograph, k.kind);
        std::printf("%-14s | %6.2fms %6.2fms %7.3f | %6.2fms %6.2fms %7.3f\n", k.name, dialog.median, dialog.slowest,
                    dialog.median / kFrameMs, screen.median, screen.slowest, screen.median / kFrameMs);
    }
    std::printf("\n(the whole-screen box paints the picture fitted at %d x %d, scaled smoothly at every step)\n",
                g_screenPainted.width(), g_screenPainted.height());
    return 0;
}
