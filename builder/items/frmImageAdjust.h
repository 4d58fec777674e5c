#pragma once

// The image editor's four adjustment dialogs: brightness, contrast, colour
// levels and gamma. Each shows a screen-size copy of the editor's picture in
// its preview, recomputed from that copy at every slider move (so effects
// never pile up), and on Apply changes the editor's whole picture the same
// way, with an undo copy kept first, and closes. Close changes nothing.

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

    // The picture the preview shows now (screen size).
    const QImage &previewPicture() const { return m_preview; }
    // The screen-size copy of the editor's picture that the preview starts from.
    const QImage &previewSource() const { return m_source; }

    std::vector<QSlider *> sliders;
    QLabel *lblGamma = nullptr;
    PictureBox *Imagx;
    QPushButton *cmdApply;
    QPushButton *cmdCancel;

private:
    void updatePreview();
    void cmdApply_Click();

    Adjustment m_kind;
    frmImageEditor &m_editor;
    QImage m_source;
    QImage m_preview;
};

} // namespace kv
