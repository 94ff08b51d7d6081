#pragma once

#include <QString>

#include <exception>

namespace platform::engine {
class RaisedError;
}

namespace zefra {

// The program's name at the head of an error box whose caller named no source.
inline constexpr char kErrorHandlerApplication[] = "Corvantis";

// The standard error box text: "The following Error has occurred: ", two line breaks, the number
// and the description under labels that end in the same column.
QString gsError_Text(int number, const QString& description);

// The standard error box for a trapped failure: the catalogue text of the number, titled source +
// " -- Error" (no source: "Corvantis Error Handler  -- Error"). When the engine recorded errors the
// box asks Yes/No whether to see them and Yes opens the database errors window. Clears the current
// error; refreshes the engine's error collection when it offered the window. Numbers above 16 bits
// (32755, 32768, 32769) are shown in full.
void gError_Handler(int number, const QString& source);
// A trapped engine failure reported from the source: the box above for its number.
void gError_Handler(const platform::engine::RaisedError& error, const QString& source);

// A failure no procedure trapped (one that work after a transaction let out): an engine or program
// failure gets the box above, under its own source; any other the standard text with its
// description alone, under the program's title.
void gError_Report(std::exception_ptr failure);

// The current error with its own description, with the Yes/No offer of the database errors window,
// titled with the title alone. Leaves the current error and the engine's errors as they are.
void gError_DataAccess(const QString& title);

// True when an entry of the engine's error collection has the number.
bool gbDBEngineErrors_Contains(int number);

// One beep and "Sorry, this feature is not available yet -- it is still under development." under
// the title (information icon, OK); the text is left in gsMsg.
void gFeatureNotAvailable(const QString& title);

// The box of a procedure that traps an engine error while reading the application database: one
// beep, "<number> -- <description>" and which database (for a missing table: that the tables are
// missing from it), titled gsTitle (or the program's title before any screen set it) + " -- Error".
void gError_ApplicationDatabase(int number, const QString& description);

// A start that cannot go on says why on the error output too ("zefra: " and the text), for whoever
// started it from a shell or reads its log. Never given a secret.
void gExplain_OnStandardError(const QString& text);

} // namespace zefra
