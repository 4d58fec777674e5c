#pragma once

// The image editor's four adjustment dialogs: brightness, contrast, colour
// levels and gamma. Each shows a copy of the editor's picture reduced to the
// size its preview box shows it at, recomputed from that copy at every
// slider move (so effects never pile up), and on Apply changes the editor's
// whole picture the same way, with an undo copy kept first, and closes.
// Close changes nothing.

#include <QDialog>
#include <QImage>

#include <vector>

class QLabel;
class QPushButton;
class QSlider;

namespace kv {

class frmImageEditor;
class PictureBox;

enum class Adjustment { Brightness, Contrast, ColorLevels, Gamma };

class frmImageAdjust : public QDialog
{
    Q_OBJECT

public:
    // Object names and captions: frmBrightness "Brightness", frmContrast
    // "Contrast", frmColorLevels "Color Levels", frmGamma "Adjust Gamma".
    frmImageAdjust(Adjustment kind, frmImageEditor &editor);

    Adjustment kind() const { return m_kind; }
    // The dialog's operation with the sliders' current values.
    QImage adjusted(const QImage &picture) const;
    // The gamma the slider stands for (its value / 100).
    float gamma() const;
    // The sliders' values, top to bottom.
    std::vector<int> values() const;

    // The picture the preview shows now, at the size the box shows it.
    const QImage &previewPicture() const { return m_preview; }
    // The copy of the editor's picture that the preview starts from, reduced
    // to the size the box shows it at (the whole picture when it fits).
    const QImage &previewSource() const { return m_source; }

    std::vector<QSlider *> sliders;
    QLabel *lblGamma = nullptr;
    PictureBox *Imagx;
    QPushButton *cmdApply;
    QPushButton *cmdCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitPreviewSource();
    void updatePreview();
    void cmdApply_Click();

    Adjustment m_kind;
    frmImageEditor &m_editor;
    QImage m_whole; // the editor's picture, which stays while the dialog shows
    bool m_moved = false; // a slider has moved: the preview is adjusted
    QImage m_source;
    QImage m_preview;
};

} // namespace kv
