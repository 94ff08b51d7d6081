#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The text forms of a scenario file: arguments, control addresses, key strings and captions.
namespace zefra::scenario {

// One argument as written: its text after unquoting, and whether it was quoted (only bare words
// such as true, null or new carry a meaning of their own).
struct Arg {
    QString text;
    bool quoted = false;
    bool operator==(const Arg&) const = default;
};

struct SplitResult {
    QList<Arg> args; // empty for a blank or comment line
    QString error;   // why the line could not be read
};

// Splits a line at blanks; "#" outside quotes starts a comment. Inside quotes \" \\ \n \r \t are
// escapes; any other backslash stays as written.
SplitResult splitLine(const QString& line);

// Replaces every $INSTALL by the installation folder.
QString expandInstall(const QString& text, const QString& installDir);

// W.C, W.C(i), W.C:KEY, W.C(i):KEY. A bare W (no point) names the window itself.
struct ControlPath {
    QString window;
    QString control;             // empty: the window
    std::optional<int> index;    // control array element
    QString key;                 // toolbar button or status-bar panel: key or 1-based index
    QString text() const;        // back as written
    QString controlName() const; // "C" or "C(i)", the objectName of the element
    bool operator==(const ControlPath&) const = default;
};
std::optional<ControlPath> parseControlPath(const QString& text);

// Captions as a person reads them: access-key "&" dropped ("&&" is "&"), line breaks as one.
QString stripAccessKeys(const QString& caption);
QString normalizeBreaks(const QString& text);
bool sameCaption(const QString& shown, const QString& wanted);

// A key string for the type step: plain characters and {Name} keys with modifiers
// ({Enter}, {Alt+Down}, {Shift+Tab}, {Ctrl+C}, {F1}, "{{}" and "{}}" for braces).
struct KeyStroke {
    int key = 0;            // Qt::Key; 0 with text for a plain character
    Qt::KeyboardModifiers modifiers;
    QString text;           // the character typed, for plain characters
    bool operator==(const KeyStroke&) const = default;
};
struct KeysResult {
    QList<KeyStroke> keys;
    QString error;
};
KeysResult parseKeys(const QString& keys);

// "True"/"False" words and numbers as steps take them.
std::optional<bool> parseBool(const QString& text);

} // namespace zefra::scenario
