#pragma once

#include "platform/engine/Engine.h"
#include "platform/reports/ReportDocument.h"

class QPrinter;
class QRect;
class QWidget;

namespace platform::reports {

// The definition's rows from `db`: its record source limited by `where` (a bound condition; empty
// for all rows), ordered by the group fields and then the sort fields.
ReportRows fetchRows(engine::Database& db, const ReportDefinition& def, const engine::SqlFragment& where);

// Writes the document to a PDF file, replaced whole; false with `error` set when it cannot or
// `progress` stopped it (the file is then left as it was).
bool writePdf(const ReportDocument& doc, const QString& path, QString* error = nullptr,
              const ReportDocument::Progress& progress = {});
bool printDocument(const ReportDocument& doc, QPrinter& printer, const ReportDocument::Progress& progress = {});

// The one preview window: showing a document closes the previous preview and raises the new one,
// centred over `over` (the frame of the window that asked, in screen pixels) when it is given.
QWidget* showPreview(const ReportDocument& doc, const QRect& over = {});
QWidget* currentPreview();
void closePreview();

} // namespace platform::reports
