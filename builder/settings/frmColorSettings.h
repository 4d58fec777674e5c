#pragma once

// The viewer's colour settings: 24 swatches, one per field of the scheme in
// use (the first row of Colors). A swatch's colour is the only working copy
// while the dialog is open; "Set Defaults" fetches the factory scheme (the
// last row) into the swatches, and only OK writes the first row. Colours are
// picked in the user interface's colour picker, never preset.

#include "catalogue-db/ColourScheme.h"

#include <QDialog>

#include <array>

class QFrame;
class QPushButton;

namespace kv {

class BorderShape;
namespace db {
class Database;
}

class frmColorSettings : public QDialog
{
    Q_OBJECT

public:
    explicit frmColorSettings(db::Database &db, QWidget *parent = nullptr);

    // Named as the fields they edit, in the table's order.
    std::array<QFrame *, colours::kSchemeSize> swatches{};
    QPushButton *cmdDefaults;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    BorderShape *Shape1;

    // The colour value a swatch holds now.
    qint64 swatchValue(int index) const { return m_values[size_t(index)]; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadColorSwatches(const colours::ColourScheme &scheme);
    void swatchClick(int index);
    void setSwatch(int index, qint64 value);
    void cmdDefaults_Click();
    void cmdOK_Click();

    db::Database &m_db;
    // The swatches' colour values, kept whole so that a value the picker
    // cannot show (a high byte) is written back unchanged.
    colours::ColourScheme m_values{};
};

} // namespace kv
