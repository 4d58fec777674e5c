#pragma once

// The print preview window: a recorded document shown page by page, with the
// system's commands to print it, to a printer or to a PDF file.

#include "platform/printing/PageSinks.h"

#include <QString>

#include <memory>

class QWidget;

namespace kv::print {

// Shows `document` modally in a preview window titled `title`; returns when
// the user has closed it. An empty document shows an empty preview.
void ShowPrintPreview(QWidget *parent, std::shared_ptr<const RecordedDocument> document, const QString &title);

} // namespace kv::print
