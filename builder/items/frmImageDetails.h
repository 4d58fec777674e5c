#pragma once

// The item picture dialog: the picture option and the picture file of the
// item being edited.

#include <QDialog>
#include <QString>

namespace kv {

struct BuilderState;

class frmImageDetails : public QDialog
{
    Q_OBJECT

public:
    frmImageDetails(BuilderState &state, QWidget *parent = nullptr);

    void setPicture(int intImgOption, const QString &strImgFile);
    int intImgOption() const { return m_option; }
    QString strImgFile() const { return m_file; }

private:
    BuilderState &m_state;
    int m_option = 2;
    QString m_file;
};

} // namespace kv
