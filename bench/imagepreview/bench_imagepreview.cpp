// From a slider change in an adjustment dialog to its preview painted, on a
// 12-megapixel photograph in the image editor, against the time one frame
// lasts on a 60 Hz screen (16.7 ms). Two previews are measured:
//  - the dialog's own (a screen-size copy shown in its preview box), through
//    the slider itself: valueChanged, the adjustment, the repaint;
//  - the same dialog with its preview box made the size of a whole
//    1920 x 1080 screen, through its slider in the same way.
// Each figure is the median and the slowest of 200 slider steps, after 20
// unmeasured ones.
//
// Usage: kv-bench-imagepreview

#include "bench/support/Photographs.h"
#include "builder/items/frmImageAdjust.h"
#include "builder/items/frmImageEditor.h"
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
QSize g_screenWorked; // the size its preview was worked out at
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

// The dialog's preview through its slider: valueChanged, the adjustment,
// the repaint; its box as the dialog makes it, or `box` when given.
Figures dialogPreview(frmImageEditor &editor, Adjustment kind, QSize box = QSize())
{
    frmImageAdjust dialog(kind, editor);
    if (box.isValid())
        dialog.Imagx->setFixedSize(box);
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
    if (box.isValid()) {
        g_screenPainted = dialog.Imagx->pixmap().size();
        g_screenWorked = dialog.previewPicture().size();
    }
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
        const Figures screen = dialogPreview(editor, k.kind, QSize(1920, 1080));
        std::printf("%-14s | %6.2fms %6.2fms %7.3f | %6.2fms %6.2fms %7.3f\n", k.name, dialog.median, dialog.slowest,
                    dialog.median / kFrameMs, screen.median, screen.slowest, screen.median / kFrameMs);
    }
    std::printf("\n(the whole-screen box shows the picture at %d x %d, worked out at %d x %d)\n",
                g_screenPainted.width(), g_screenPainted.height(), g_screenWorked.width(), g_screenWorked.height());
    return 0;
}
