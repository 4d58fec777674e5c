#pragma once

#include <QTextEdit>

namespace kv {

// A rich text box that pastes and takes drops as plain text, and leaves the
// clipboard as it was.
class PlainPasteTextEdit : public QTextEdit
{
public:
    using QTextEdit::QTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

} // namespace kv
