/*
 * Accepts any dropped or pasted data that carries text and inserts only its plain text.
 */
#include "platform/widgets/PlainPasteTextEdit.h"

#include <QMimeData>

namespace kv {

bool PlainPasteTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void PlainPasteTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText())
        insertPlainText(source->text());
}

} // namespace kv
