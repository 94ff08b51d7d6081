#pragma once

#include "platform/engine/Engine.h"
#include "platform/reports/ReportDocument.h"

#include <QMargins>
#include <QRect>

class QPrinter;
class QWidget;

namespace platform::reports {

// Called every kReadProgressEvery rows read with the rows read so far; false stops the reading.
using ReadProgress = std::function<bool(qsizetype rows)>;
constexpr int kReadProgressEvery = 1024;

// The definition's rows from `db`: the fields it shows (reportFields) of its record source limited
// by `where` (a bound condition; empty for all rows), ordered by the section, the group fields and
// then the sort fields. `stopped` tells whether `progress` stopped the reading before the last row.
ReportRows fetchRows(engine::Database& db, const ReportDefinition& def, const engine::SqlFragment& where,
                     const ReadProgress& progress = {}, bool* stopped = nullptr);
// The same from a statement made for the request (`source`, a SELECT with the report's fields among
// its columns) in place of the record source and a condition on it.
ReportRows fetchRowsFrom(engine::Database& db, const ReportDefinition& def, const engine::SqlFragment& source,
                         const ReadProgress& progress = {}, bool* stopped = nullptr);

// A plain text as a document titled `title`: each line a row, cut at its tabs into columns (so a
// listing of names and ids prints as a table), with the run date and page numbers of every report.
ReportDocument textDocument(const QString& title, const QString& text, QDate runDate);

// Writes the document to a PDF file, replaced whole; false with `error` set when it cannot or
// `progress` stopped it (the file is then left as it was).
bool writePdf(const ReportDocument& doc, const QString& path, QString* error = nullptr,
              const ReportDocument::Progress& progress = {});
bool printDocument(const ReportDocument& doc, QPrinter& printer, const ReportDocument::Progress& progress = {});

// The one preview window: showing a document closes the previous preview and raises the new one,
// centred over `over` (the frame of the window that asked, in screen pixels) when it is given.
// The whole window, its frame included, stays on the screen's available area: `frame` is the frame
// the window manager gives a window (the asking window's, known before this one is shown; the
// preview's own is counted too once the window manager has put it on). Its Save as PDF offers a file
// named after the report and its run date in gsPdf_SaveFolder.
QWidget* showPreview(const ReportDocument& doc, const QRect& over = {}, const QMargins& frame = {});

// The folder Save as PDF proposes: the user's own documents folder, or the home folder when there is
// none. A report holds personal data; the folders of a shared installation are read by its whole group.
QString gsPdf_SaveFolder();

// Where a window whose inside is `client` big goes, its frame `frame` around it: within `room`
// frame included (as large as it fits), centred over `over` when that is given, else kept at `at`
// (its inside's top left) as far as the room allows. The inside's rectangle.
QRect gPreview_Place(const QRect& room, const QMargins& frame, QSize client, const QRect& over, QPoint at);
// The frame between a window's outer rectangle and its inside (none when they do not nest).
QMargins gFrame_Between(const QRect& outer, const QRect& inner);
QWidget* currentPreview();
void closePreview();

} // namespace platform::reports
