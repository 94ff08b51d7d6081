/*
 * Turns error numbers into English messages and keeps the program's current error. One table,
 * built on first use, holds the standard text for each number it knows, and a number without an
 * entry gets a general sentence instead. The builders for a refused character and for a database
 * file that cannot be found put the field, character or path at hand into their text. The current
 * error is a single record that the setters replace as a whole, so it describes the latest error
 * set until another replaces it or it is cleared.
 */
#include "platform/engine/EngineError.h"

#include "platform/runtime/RegularFile.h"

#include <QHash>

namespace platform::engine {

namespace {

const QHash<int, QString>& catalogue()
{
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    // Keys must stay distinct: in a QHash made from a list, a later entry with the same number
    // replaces the earlier one. That includes err::DependentRows, whose value must not equal a
    // number written out above it.
    static const QHash<int, QString> texts{
        {3, QStringLiteral("Return without GoSub")},
        {5, QStringLiteral("Invalid procedure call or argument")},
        {6, QStringLiteral("Overflow")},
        {7, QStringLiteral("Out of memory")},
        {9, QStringLiteral("Subscript out of range")},
        {11, QStringLiteral("Division by zero")},
        {13, QStringLiteral("Type mismatch")},
        {52, QStringLiteral("Bad file name or number")},
        {53, QStringLiteral("File not found")},
        {55, QStringLiteral("File already open")},
        {57, QStringLiteral("Device I/O error")},
        {58, QStringLiteral("File already exists")},
        {61, QStringLiteral("Disk full")},
        {62, QStringLiteral("Input past end of file")},
        {70, QStringLiteral("Permission denied")},
        {71, QStringLiteral("Disk not ready")},
        {75, QStringLiteral("Path/File access error")},
        {76, QStringLiteral("Path not found")},
        {91, QStringLiteral("Object variable or With block variable not set")},
        {94, QStringLiteral("Invalid use of Null")},
        {3001, QStringLiteral("Invalid argument.")},
        {3010, QStringLiteral("The table already exists.")},
        {3011, QStringLiteral("The database engine could not find the object. Make sure the object exists and "
                              "that you spell its name and the path name correctly.")},
        {3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit.")},
        {3021, QStringLiteral("No current record.")},
        {3022, QStringLiteral("The changes you requested to the table were not successful because they would "
                              "create duplicate values in the index, primary key, or relationship. Change the "
                              "data in the field or fields that contain duplicate data, remove the index, or "
                              "redefine the index to permit duplicate entries and try again.")},
        {3024, QStringLiteral("Could not find the database file.")},
        {3026, QStringLiteral("Not enough space on disk.")},
        {3027, QStringLiteral("Cannot update. Database or object is read-only.")},
        {3029, QStringLiteral("Not a valid account name or password.")},
        {3030, QStringLiteral("The name isn't a valid account name.")},
        {3031, QStringLiteral("Not a valid password.")},
        {3033, QStringLiteral("You do not have the necessary permissions to use this object. Have your system "
                              "administrator or the person who created this object establish the appropriate "
                              "permissions for you.")},
        {3034, QStringLiteral("You tried to commit or rollback a transaction without first beginning a "
                              "transaction.")},
        {3043, QStringLiteral("Disk or network error.")},
        {3044, QStringLiteral("The path isn't a valid path. Make sure that the path name is spelled correctly "
                              "and that you are connected to the server on which the file resides.")},
        {3045, QStringLiteral("Could not use the file; file already in use.")},
        {3049, QStringLiteral("Cannot open the database. It may not be a database that your application "
                              "recognizes, or the file may be corrupt.")},
        {3051, QStringLiteral("The database engine cannot open or write to the file. It is already opened "
                              "exclusively by another user, or you need permission to view and write its "
                              "data.")},
        {3061, QStringLiteral("Too few parameters. A name in the query is not a field of its tables.")},
        {3065, QStringLiteral("Cannot execute a select query.")},
        {3070, QStringLiteral("The database engine does not recognize the name as a valid field name or "
                              "expression.")},
        {3075, QStringLiteral("Syntax error in query expression.")},
        {3078, QStringLiteral("The database engine cannot find the input table or query. Make sure it exists "
                              "and that its name is spelled correctly.")},
        {3159, QStringLiteral("Not a valid bookmark.")},
        {3163, QStringLiteral("The field is too small to accept the amount of data you attempted to add. Try "
                              "inserting or pasting less data.")},
        {3164, QStringLiteral("Field cannot be updated.")},
        {3167, QStringLiteral("Record is deleted.")},
        {3197, QStringLiteral("The database engine stopped the process because you and another user are "
                              "attempting to change the same data at the same time.")},
        {3200, QStringLiteral("The record cannot be deleted or changed because another table includes related "
                              "records.")},
        {3201, QStringLiteral("You cannot add or change a record because a related record is required in "
                              "another table.")},
        {3204, QStringLiteral("Database already exists.")},
        {3251, QStringLiteral("Operation is not supported for this type of object.")},
        {3260, QStringLiteral("Couldn't update; currently locked by another user.")},
        {3265, QStringLiteral("Item not found in this collection.")},
        {3314, QStringLiteral("The field cannot contain a Null value because the Required property for this "
                              "field is set to True. Enter a value in this field.")},
        {3317, QStringLiteral("One or more values are prohibited by the validation rule set for the table. "
                              "Enter a value that the expression for this field can accept.")},
        {3343, QStringLiteral("Unrecognized database format.")},
        {3356, QStringLiteral("You attempted to open a database that is already opened exclusively by another "
                              "user. Try again when the database is available.")},
        {3420, QStringLiteral("Object invalid or no longer set.")},
        {3421, QStringLiteral("Data type conversion error.")},
        {32755, QStringLiteral("Cancel was selected.")},
        {err::DependentRows, QStringLiteral("The record cannot be deleted because other records depend on "
                                            "it.")},
    };
    return texts;
}

// The one place the record lives. The functions below read and write it through this reference,
// which stays the same object for the whole run. It is a plain static, not thread_local, so
// threads do not each have their own current error.
CurrentError& current()
{
    static CurrentError error;
    return error;
}

} // namespace

QString refusedCharacterDescription(const QString& field, const QString& character)
{
    // Both values go in with one arg call, which replaces the two markers in a single pass. A
    // field name that itself contains "%2" therefore stays as written; two chained calls would put
    // the character inside the name. The character stands without quotes, so the caller chooses
    // how it is shown.
    return QStringLiteral("Data type conversion error: the field '%1' cannot hold the character %2.").arg(field, character);
}

// Never returns an empty text: 3021 gives "No current record.", while 3999, which has no entry,
// gives the general sentence.
QString standardDescription(int number)
{
    const auto& texts = catalogue();
    const auto it = texts.constFind(number);
    return it != texts.constEnd() ? *it : QStringLiteral("Application-defined or object-defined error");
}

// Tests the range, not the table: 3000 and 3999 both count even though neither has an entry, while
// 94 and 32755 have entries but do not count. DependentRows is tested by name, so it counts
// whatever its value.
bool isEngineNumber(int number) { return (number >= 3000 && number <= 3999) || number == err::DependentRows; }

// The Recorded argument has no name and only selects this overload. Description comes before
// source here, the reverse of setCurrentError. The text in mWhat is built from the members,
// because the description parameter has already been moved from; mNumber and mDescription must
// therefore stay declared before mWhat. Number 3021 gives "3021 -- No current record.". The
// description is filled in last, so a "%1" within it is left alone.
RaisedError::RaisedError(Recorded, int number, QString description, QString source)
    : mNumber(number), mDescription(std::move(description)), mSource(std::move(source)),
      mWhat(QStringLiteral("%1 -- %2").arg(mNumber).arg(mDescription).toUtf8())
{
}

// Compares numbers only, through the entries in order, stopping at the first match; an empty list
// gives false.
bool Errors::contains(int number) const
{
    return std::any_of(mEntries.cbegin(), mEntries.cend(), [number](const ErrorEntry& e) { return e.number == number; });
}

// Gives a reference to the live record, not a snapshot. A handler that does work which may set or
// clear the error must copy it first to keep the old values.
const CurrentError& currentError() { return current(); }

void setCurrentError(int number, const QString& source, const QString& description)
{
    // Replaces all three values together, so nothing of the previous error remains beside the new
    // number.
    current() = CurrentError{number, source, description};
}

void setCurrentError(const RaisedError& error) { setCurrentError(error.number(), error.source(), error.description()); }

// Assigns a default record to the same object, so references from currentError() stay valid and
// then show the cleared state.
void clearCurrentError() { current() = CurrentError{}; }

QString noDatabaseFileDescription(const QString& path)
{
    const QString why = runtime::gsRegularFile_KindProblem(path);
    // An empty answer, meaning no problem of kind was found, is worded like a missing file. The
    // comparison depends on the exact words gsRegularFile_KindProblem returns: if they changed
    // there, a missing file would fall through to the sentence below.
    if (why.isEmpty() || why == u"does not exist")
        return QStringLiteral("Could not find file '%1'.").arg(path);
    // The reason must read as the end of a sentence that starts with the file, since it follows
    // the quoted path directly and only a full stop is added.
    return QStringLiteral("The file '%1' %2.").arg(path, why);
}

} // namespace platform::engine
