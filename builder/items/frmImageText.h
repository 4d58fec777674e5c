#pragma once

// The item text editor.

#include <QDialog>
#include <QString>

namespace kv {

class frmImageText : public QDialog
{
    Q_OBJECT

public:
    explicit frmImageText(QWidget *parent = nullptr);

    bool bWelcomeText = false;
    void setText(const QString &text) { m_text = text; }
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace kv
