/*
 * Shows the in-use colour scheme as 24 clickable swatches in eight titled groups spread over three
 * columns, and changes them through the interface's colour picker. Every change passes through
 * setSwatch, which keeps m_values and the swatch's background in step. Set Defaults only refills
 * the swatches from the factory row; OK writes m_values with StoreColourScheme, so nothing is
 * stored before OK. If the in-use row can't be read, OK and Set Defaults are disabled and each
 * swatch gets value 0.
 */
#include "builder/settings/frmColorSettings.h"

#include "builder/settings/ColourSettings.h"
#include "platform/db/Database.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <functional>

namespace kv {

namespace {

// The one help topic for this dialog, given both to the Help button and to SetHelpContext so both
// lead to the same page.
constexpr int kHelpTopic = 6661;

// A picture box that only shows a colour and answers a click.
class Swatch final : public QFrame
{
public:
    explicit Swatch(std::function<void()> clicked) : m_clicked(std::move(clicked))
    {
        setFrameShape(QFrame::Box);
        setAutoFillBackground(true);
        // No focus, so Tab moves only between the dialog's buttons, as the tab order set in the
        // constructor expects.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(pixelsOfTwips(375), pixelsOfTwips(255));
    }

protected:
    // Fires on release rather than press, and only when the release is still inside the swatch, so
    // pressing and then dragging off cancels the click.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_clicked();
    }

private:
    std::function<void()> m_clicked;
};

// One titled box of swatches: column picks which of the three vertical layouts holds it, and
// labels[i] names the swatch at index first + i.
struct Group {
    const char *caption;
    int column;
    int first; // index of its first swatch
    std::initializer_list<const char *> labels;
};

} // namespace

frmColorSettings::frmColorSettings(db::Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmColorSettings"));
    setWindowTitle(QStringLiteral("Kestovar Viewer's Color Settings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplySandColours(this);
    setFont(dialogFont());

    // The groups in the table's order of their swatches, each in its column.
    const Group groups[] = {
        {"Header Colors", 0, 0, {"Background", "Catalogue Name", "Category Name"}},
        {"Side Bar Colors", 0, 3, {"Background"}},
        {"Main Panel", 1, 4, {"Background", "Item", "Selected Item"}},
        {"Footer Colors", 1, 7, {"Background", "Name1", "Name1 Shadow", "Name2", "Name2 Shadow"}},
        {"Item Viewer Colors", 0, 12, {"Background", "Text"}},
        {"Slide Show Colors", 0, 14, {"Background", "Text"}},
        {"Catalogue Button", 2, 16, {"Background", "Selected", "Normal Text", "Selected Text"}},
        {"Category Button", 2, 20, {"Background", "Selected", "Normal Text", "Selected Text"}},
    };
    // The groups' first values chain: each is the previous group's first plus its label count, for
    // example Footer's 7 is Main Panel's 4 plus 3, and the last group ends at 20 + 4 = 24, so
    // indices 0 to 23 each get exactly one swatch.
    QVBoxLayout *columns[3] = {new QVBoxLayout, new QVBoxLayout, new QVBoxLayout};
    for (const Group &g : groups) {
        auto *frame = new QGroupBox(QString::fromLatin1(g.caption));
        auto *grid = new QGridLayout(frame);
        // Rows are spaced so that, when the swatch is the tallest item in its row, the top of one
        // swatch lies about 360 twips below the top of the one above, 255 being the swatch's
        // height.
        grid->setVerticalSpacing(pixelsOfTwips(360 - 255));
        int row = 0;
        for (const char *label : g.labels) {
            const int index = g.first + row;
            auto *swatch = new Swatch([this, index] { swatchClick(index); });
            // The object name comes from the field-name list at the same index, so a swatch is
            // named after the scheme field it edits.
            swatch->setObjectName(colours::ColourFieldNames().at(index));
            swatches[size_t(index)] = swatch;
            grid->addWidget(PlainLabel(QString::fromLatin1(label)), row, 0);
            grid->addWidget(swatch, row, 1, Qt::AlignRight);
            ++row;
        }
        columns[g.column]->addWidget(frame);
    }
    auto *body = new QHBoxLayout;
    for (QVBoxLayout *column : columns) {
        // The stretch goes under each column's boxes so a shorter column keeps its groups at the
        // top instead of spreading them out.
        column->addStretch();
        body->addLayout(column);
    }

    cmdDefaults = commandButton(QStringLiteral("&Set Defaults"), "cmdDefaults");
    cmdOK = commandButton(QStringLiteral("&OK"), "cmdOK");
    cmdCancel = commandButton(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = commandButton(QStringLiteral("&Help"), "cmdHelp");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdDefaults);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    auto *layout = dialogColumn(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    // Only the buttons take the focus, so Tab from Help comes back to "Set Defaults".
    setTabOrder(cmdDefaults, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdHelp);
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    connect(cmdDefaults, &QPushButton::clicked, this, &frmColorSettings::cmdDefaults_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmColorSettings::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
    SetHelpContext(this, kHelpTopic);

    // Form_Load: the scheme in use, read afresh at every opening.
    const auto inUse = colours::ReadColourScheme(m_db, colours::SchemeRow::InUse);
    // Three outcomes: a read error, a successful read that found no row (an empty value), or a
    // scheme to show.
    if (!inUse) {
        ui::current().message(QStringLiteral("Error:") + inUse.error().description, ui::Icon::Critical);
    } else if (!inUse.value()) {
        // Nothing to edit: say so, and offer nothing that would write.
        ui::current().message(settings::emptyColourTableText(), ui::Icon::Exclamation);
    } else {
        LoadColorSwatches(*inUse.value());
    }
    const bool loaded = inUse && inUse.value();
    cmdDefaults->setEnabled(loaded);
    cmdOK->setEnabled(loaded);
    if (!loaded) {
        for (int i = 0; i < colours::kSchemeSize; ++i)
            setSwatch(i, 0);
    }
}

// The only place a swatch changes: it stores the whole value in m_values and paints the swatch's
// Window colour, which autoFillBackground uses for its background.
void frmColorSettings::setSwatch(int index, qint64 value)
{
    m_values[size_t(index)] = value;
    QFrame *swatch = swatches[size_t(index)];
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colours::ColourOfValue(value));
    swatch->setPalette(palette);
}

void frmColorSettings::LoadColorSwatches(const colours::ColourScheme &scheme)
{
    for (int i = 0; i < colours::kSchemeSize; ++i)
        setSwatch(i, scheme[size_t(i)]);
}

void frmColorSettings::swatchClick(int index)
{
    // The picker opens on the swatch's colour, so a small change starts from
    // it. Cancel, or any failure of the picker, leaves the swatch as it was.
    const quint32 current = quint32(colours::ColourOfValue(m_values[size_t(index)]).rgb() & 0xFFFFFF);
    // rgb() gives 0xAARRGGBB and the mask above drops the alpha byte, so an opaque red 0xFFFF0000
    // reaches the picker as 0xFF0000. A chosen RGB is turned back into a stored value with
    // ValueOfColour.
    if (const std::optional<quint32> rgb = ui::current().chooseColour(QString(), current))
        setSwatch(index, colours::ValueOfColour(QColor::fromRgb(*rgb)));
}

// Reads the factory row and only refills the swatches; the in-use row changes only if OK follows.
// On a read error or an empty result the swatches keep their values.
void frmColorSettings::cmdDefaults_Click()
{
    const auto factory = colours::ReadColourScheme(m_db, colours::SchemeRow::Factory);
    if (!factory) {
        ui::current().message(QStringLiteral("Error:") + factory.error().description, ui::Icon::Critical);
        return;
    }
    if (!factory.value()) {
        ui::current().message(settings::emptyColourTableText(), ui::Icon::Exclamation);
        return;
    }
    LoadColorSwatches(*factory.value());
}

void frmColorSettings::cmdOK_Click()
{
    // Writes m_values, which hold every swatch's current value whether it came from the in-use
    // row, the factory row or the picker.
    const Result<void> stored = settings::StoreColourScheme(m_db, m_values);
    if (!stored) {
        // The row is as it was; the picked colours stay for another try.
        ui::current().message(QStringLiteral("Error:") + stored.error().description, ui::Icon::Critical);
        return;
    }
    accept();
}

void frmColorSettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; centring only on the others leaves a window the user has moved where it is.
    if (!event->spontaneous())
        CentreOnScreen(this);
}

} // namespace kv
