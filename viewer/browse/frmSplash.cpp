/*
 * Builds the frameless modal splash at a fixed size in twips and fills its labels and logo from
 * the first company row while it is constructed. Continue, any key or a mouse release on the frame
 * accepts it. Exit rejects it, but first sets the flag that exitChosen reports, which is how the
 * caller tells Exit apart from other ways the dialog is rejected.
 */
#include "viewer/browse/frmSplash.h"

#include "platform/text/ShownText.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/Twips.h"
#include "viewer/browse/ImagingBox.h"
#include "viewer/logic/StoredPictures.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace kv::viewer {

namespace {

// Converts a design rectangle given in twips into a pixel QRect for setGeometry.
QRect twips(int left, int top, int width, int height)
{
    return {pixelsOfTwips(left), pixelsOfTwips(top), pixelsOfTwips(width), pixelsOfTwips(height)};
}

// The largest logo shown at its own size; a larger one is scaled into the box.
constexpr int kNaturalLogoSide = 210;

} // namespace

frmSplash::frmSplash(ViewerState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Kestovar Viewer"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    // The size is fixed before the frame below takes rect(), so the frame covers the whole final
    // dialog.
    setFixedSize(pixelsOfTwips(7380), pixelsOfTwips(4245));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setGeometry(rect());
    // Lets eventFilter turn a mouse release on the frame into Continue.
    Frame1->installEventFilter(this);

    imgLogoImage = new ImagingBox(Frame1);
    imgLogoImage->setObjectName(QStringLiteral("imgLogoImage"));
    imgLogoImage->setGeometry(twips(360, 480, 3150, 3150));

    QFont product = font();
    product.setPointSizeF(20);
    product.setBold(true);
    lblProductName = new QLabel(QStringLiteral("Product"), Frame1);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    lblProductName->setTextFormat(Qt::PlainText);
    lblProductName->setWordWrap(true);
    lblProductName->setFont(product);
    lblProductName->setGeometry(twips(3720, 720, 3420, 1080));

    QFont company = font();
    company.setPointSizeF(12);
    lblCompanyProduct = new QLabel(QStringLiteral("CompanyProduct"), Frame1);
    lblCompanyProduct->setObjectName(QStringLiteral("lblCompanyProduct"));
    lblCompanyProduct->setTextFormat(Qt::PlainText);
    lblCompanyProduct->setWordWrap(true);
    lblCompanyProduct->setFont(company);
    lblCompanyProduct->setGeometry(twips(3720, 1920, 3420, 840));

    cmdContinue = new QPushButton(QStringLiteral("&Continue"), Frame1);
    cmdContinue->setObjectName(QStringLiteral("cmdContinue"));
    cmdContinue->setGeometry(twips(3960, 3480, 1335, 420));
    cmdContinue->setDefault(true);
    cmdExit = new QPushButton(QStringLiteral("E&xit"), Frame1);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(twips(5640, 3480, 1335, 420));
    connect(cmdContinue, &QPushButton::clicked, this, [this] { cmdContinue_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // Runs inside the constructor, so the labels and logo are filled before the dialog first
    // shows.
    Form_Load();
}

void frmSplash::Form_Load()
{
    db::Recordset *company = m_state.rsCompany.get();
    // Without a company row the labels keep their placeholder captions and the logo stays empty.
    if (!company || company->recordCount() == 0)
        return;
    company->moveFirst();
    const auto text = [company](const char *field) {
        const QVariant value = company->value(QLatin1String(field));
        // A null field shows as an empty label rather than as the variant's text.
        return value.isNull() ? QString() : value.toString();
    };
    SetPlainText(lblProductName, text("PGItemName"));
    SetPlainText(lblCompanyProduct, text("Title1"));
    auto logo = ExtractFieldPicture(*company, QStringLiteral("Logo"), m_state.gTempPath);
    // A logo that cannot be extracted is shown as an empty picture.
    const QImage picture = logo ? logo.value() : QImage();
    imgLogoImage->setPicture(picture);
    // A picture goes to natural size only when both sides are within the limit: 200 by 150 is
    // shown at its own size, while 300 by 100 stays in the box's default mode.
    if (!picture.isNull() && picture.width() <= kNaturalLogoSide && picture.height() <= kNaturalLogoSide)
        imgLogoImage->setMode(ImagingBox::Mode::NaturalSize);
}

void frmSplash::cmdExit_Click()
{
    // Set before reject, so exitChosen can tell Exit apart from the dialog's other ways of being
    // rejected.
    m_exit = true;
    reject();
}

void frmSplash::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // It takes the keyboard, so any key goes on.
    activateWindow();
    setFocus();
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    // The base class's handler is never called, so Esc also goes on instead of rejecting.
    event->accept();
    accept();
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Frame1 && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kv::viewer
