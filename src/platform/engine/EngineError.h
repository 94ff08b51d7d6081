#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>

namespace platform::engine {

// Error numbers the engine raises (and callers test).
namespace err {
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int TypeMismatch = 13;
inline constexpr int FileNotFound = 53;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int PermissionDenied = 70; // file in use: cannot be copied or compacted
inline constexpr int InvalidUseOfNull = 94;
inline constexpr int InvalidArgument = 3001;
inline constexpr int TableExists = 3010;
inline constexpr int ObjectNotFound = 3011;
inline constexpr int NoCurrentRecordEdit = 3020; // Update or CancelUpdate without AddNew or Edit
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int DuplicateKey = 3022;
inline constexpr int FileNotFoundDb = 3024;
inline constexpr int ReadOnly = 3027;
inline constexpr int InvalidAccountOrPassword = 3029;
inline constexpr int InvalidAccountName = 3030;
inline constexpr int NoTransaction = 3034;
inline constexpr int DiskError = 3043;
inline constexpr int InvalidPath = 3044;
inline constexpr int CannotOpen = 3049;
inline constexpr int TooFewParameters = 3061;
inline constexpr int CannotExecuteSelect = 3065;
inline constexpr int UnknownField = 3070;
inline constexpr int SyntaxError = 3075;
inline constexpr int TableNotFound = 3078;
inline constexpr int NotValidBookmark = 3159;
inline constexpr int FieldTooSmall = 3163;
inline constexpr int FieldNotUpdatable = 3164;
inline constexpr int RecordDeleted = 3167;
inline constexpr int WriteConflict = 3197;
inline constexpr int RelatedRecordsExist = 3200;
inline constexpr int RelatedRecordRequired = 3201;
inline constexpr int DatabaseExists = 3204;
inline constexpr int NotSupported = 3251;
inline constexpr int ItemNotFound = 3265;
inline constexpr int Locked = 3260;
inline constexpr int RequiredField = 3314;
inline constexpr int ValidationRule = 3317;
inline constexpr int UnrecognizedFormat = 3343;
inline constexpr int ExclusivelyOpened = 3356;
inline constexpr int ObjectInvalid = 3420;
inline constexpr int DataTypeConversion = 3421;
// A delete refused by dependent rows, as the bound controls report it.
inline constexpr int DependentRows = -2147467259;
} // namespace err

// The catalogue text of an error number: the standard message, not the text of one failure.
QString standardDescription(int number);

// The description of error 3024 for a database path that names no regular file: "Could not find
// file '<path>'." when nothing is there; what is there otherwise (a folder, a FIFO, a link to
// nothing), so an existing file is never said to be missing.
QString noDatabaseFileDescription(const QString& path);

// The description of a 3421 for a character no text field stores: the field as named (by its
// column, or by the label a user knows it by) and the character as gsText_CharacterAt names it.
QString refusedCharacterDescription(const QString& field, const QString& character);

// Whether a number is one the database engine raises (3000 to 3999, and the refused delete).
bool isEngineNumber(int number);

// An error raised by code: number, description and source, as a trap reads them.
class RaisedError : public std::exception {
public:
    // A failure the program finds itself. From then on the error collection of the program's engine
    // (DBEngine::instance()) describes it and nothing older: an engine's number (a value check made
    // in place of the engine's) becomes its one entry, as a failed engine call's does; any other
    // number empties it, unless raised while a caught failure is handled, whose entries it reports on.
    RaisedError(int number, QString description, QString source = {});
    int number() const { return mNumber; }
    const QString& description() const { return mDescription; }
    const QString& source() const { return mSource; }
    const char* what() const noexcept override { return mWhat.constData(); }

protected:
    struct Recorded {};
    // A failure that its engine has recorded already.
    RaisedError(Recorded, int number, QString description, QString source);

private:
    int mNumber;
    QString mDescription;
    QString mSource;
    QByteArray mWhat;
};

// A failure of an engine call; the engine's error collection holds it too.
class EngineError : public RaisedError {
public:
    EngineError(int number, QString description, QString source = {})
        : RaisedError(Recorded{}, number, std::move(description), std::move(source))
    {
    }
};

struct ErrorEntry {
    int number = 0;
    QString description;
    QString source;
};

// The engine's error collection: filled by the last failed engine call, in order.
class Errors {
public:
    int count() const { return static_cast<int>(mEntries.size()); }
    bool isEmpty() const { return mEntries.isEmpty(); }
    const ErrorEntry& at(int i) const { return mEntries.at(i); }
    const ErrorEntry& operator[](int i) const { return mEntries.at(i); }
    bool contains(int number) const;
    // Drops the entries already reported, so a later report shows no stale errors.
    void refresh() { mEntries.clear(); }
    void clear() { mEntries.clear(); }
    void set(QList<ErrorEntry> entries) { mEntries = std::move(entries); }
    const QList<ErrorEntry>& entries() const { return mEntries; }
    void append(ErrorEntry entry) { mEntries.append(std::move(entry)); }

private:
    QList<ErrorEntry> mEntries;
};

// The current error: the failure a trapping procedure has caught and not yet reported.
struct CurrentError {
    int number = 0;
    QString source;
    QString description;
    bool isSet() const { return number != 0; }
};

const CurrentError& currentError();
void setCurrentError(int number, const QString& source, const QString& description);
void setCurrentError(const RaisedError& error);
void clearCurrentError();

} // namespace platform::engine
