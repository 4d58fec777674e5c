/*
 * Builds the image information dialog as a grid of caption and selectable value labels above an OK
 * button, and provides the two menu actions that use this file's dialogs. ShowImageInfo asks
 * ImageInfoCommand for the box contents, returns without showing anything when it gets none, and
 * otherwise fills a new dialog through setInfo and runs it modally. SelectAcquireSource gives
 * SelectSourceCommand a chooser that lists the source labels in a non-editable pick list and turns
 * the pick back into an index.
 */
#include "builder/workspace/clipboard/frmImageInfo.h"

#include "builder/workspace/clipboard/Scanning.h"
#include "platform/widgets/PlainText.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

frmImageInfo::frmImageInfo(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImageInfo"));
    setWindowTitle(QStringLiteral("Image Information"));
    // Off because ShowImageInfo keeps the dialog on its stack, and the stack object is destroyed
    // when that function returns.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *grid = new QGridLayout;
    // Puts one caption and value pair on grid row `row`. The value label gets `valueName` as its
    // object name. The caption is handed back through captionOut only for the size row, so setInfo
    // can hide that caption together with its value.
    auto addRow = [&](int row, const QString &caption, const char *valueName, QLabel **captionOut = nullptr) {
        auto *captionLabel = PlainLabel(caption, this);
        auto *value = PlainLabel(QString(), this);
        value->setObjectName(QLatin1String(valueName));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(captionLabel, row, 0);
        grid->addWidget(value, row, 1);
        if (captionOut)
            *captionOut = captionLabel;
        return value;
    };
    lblImageTitle = addRow(0, QStringLiteral("Image Title :"), "lblImageTitle");
    lblImageFormat = addRow(1, QStringLiteral("Image Format :"), "lblImageFormat");
    lblImageWidth = addRow(2, QStringLiteral("Image Width (pixels) :"), "lblImageWidth");
    lblImageHeight = addRow(3, QStringLiteral("Image Height (pixels) :"), "lblImageHeight");
    lblColorDepth = addRow(4, QStringLiteral("Color Depth (bits/pixel) :"), "lblColorDepth");
    lblSizeonDisk = addRow(5, QStringLiteral("Size on Disk (bytes):"), "lblSizeonDisk", &Label9);
    Label9->setObjectName(QStringLiteral("Label9"));
    // Only the value column stretches, so extra width goes to the values and the captions keep
    // their natural width.
    grid->setColumnStretch(1, 1);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    // As the default button, OK is pressed by Enter. Its slot accepts, which ends exec() in
    // ShowImageInfo.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &frmImageInfo::Command1_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void frmImageInfo::setInfo(const imageinfo::ImageInfoBox &box)
{
    SetPlainText(lblImageTitle, box.title);
    SetPlainText(lblImageFormat, box.format);
    SetPlainText(lblImageWidth, box.width);
    SetPlainText(lblImageHeight, box.height);
    SetPlainText(lblColorDepth, box.colorDepth);
    SetPlainText(lblSizeonDisk, box.sizeOnDisk);
    // The size caption and its value are shown or hidden together, so neither is left alone on the
    // row.
    lblSizeonDisk->setVisible(box.showSize);
    Label9->setVisible(box.showSize);
}

void frmImageInfo::Command1_Click()
{
    accept();
}

void ShowImageInfo(QWidget *parent, BuilderState &s, const clipboard::ExplorerSelection &sel)
{
    const auto box = imageinfo::ImageInfoCommand(s, sel);
    if (!box)
        return;
    // A fresh box each time, so a hidden size row shows again next time.
    frmImageInfo dialog(parent);
    dialog.setInfo(*box);
    dialog.exec();
}

void SelectAcquireSource(QWidget *parent, Remembered &remembered)
{
    // The chooser returns the position of the picked text in `labels`, or -1 when the dialog is
    // cancelled and ok stays false. indexOf returns the first match, so of two equal labels the
    // earlier one is chosen.
    scanning::SelectSourceCommand(remembered, [parent](const QStringList &labels, int current) {
        bool ok = false;
        const QString chosen = QInputDialog::getItem(parent, QStringLiteral("Select Source"),
                                                     QStringLiteral("Sources:"), labels, current, false, &ok);
        return ok ? int(labels.indexOf(chosen)) : -1;
    });
}

} // namespace kv
