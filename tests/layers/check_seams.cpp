// Fails when code outside platform/ goes past the seams (docs/seams.md): reads the clock itself
// instead of the clock seam (platform/runtime/Clock.h), opens a dialog or a modal loop itself
// instead of the prompts and modal shows (platform/ui/), or reaches a menu, a menu item or a status-bar
// panel otherwise than by the handle it got when it made it (a renamed one would escape the lookup,
// or crash it).
//
// It reads every file twice. As written: the tokens the compiler reads, not lines (comments are
// dropped, a string or character literal is one token, its text searched for SQLite's 'now' and a
// method named by its text, and a call spread over lines or spaced out is the same call), so that
// a branch this build leaves out is read too. And after the preprocessor, each translation unit of
// the build run through it with the build's own flags (compile_commands.json), so that a macro, a
// pasted token or a header spells nothing it could not spell itself; a token a macro makes counts on
// the line that uses the macro. Type aliases, classes derived from a menu type and templates that
// find children or cast by the type they are given are resolved in both readings.
//   zefra-check-seams <src folder> <compile_commands.json> [file under src ...]
// Given files, it reads those alone (and the translation units that hold them).
#include "compile_commands.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using commands::lines;
using commands::readFile;

enum class Kind { Identifier, Number, Text, Character, Punctuator };

struct Token {
    Kind kind;
    std::string text; // a literal's text between its quotes, escapes of quotes undone
    int line;
    int file; // index into the list of files under src/
};

bool identifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool exponent(char c) { return c == 'e' || c == 'E' || c == 'p' || c == 'P'; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)); }
bool identifierChar(char c) { return identifierStart(c) || digit(c); }

// A quoted literal from its opening quote; returns where it ends. An unterminated one ends at the
// line's end, as the compiler would refuse it there anyway.
size_t quoted(const std::string& s, size_t open, std::string& text)
{
    const char quote = s[open];
    size_t i = open + 1;
    while (i < s.size() && s[i] != quote && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char next = s[i + 1];
            if (next != quote && next != '\\')
                text += '\\';
            text += next;
            i += 2;
        } else {
            text += s[i++];
        }
    }
    return i < s.size() && s[i] == quote ? i + 1 : i;
}

// The tokens of source, whose first line is firstLine of file.
void tokenize(const std::string& source, int file, int firstLine, std::vector<Token>& tokens)
{
    // Line splices go first, as in the compiler, so that a comment continued by a backslash goes on.
    std::string s;
    std::vector<int> lineAt;
    int line = firstLine;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\\') {
            size_t j = i + 1;
            if (j < source.size() && source[j] == '\r')
                ++j;
            if (j < source.size() && source[j] == '\n') {
                i = j;
                ++line;
                continue;
            }
        }
        s += source[i];
        lineAt.push_back(line);
        if (source[i] == '\n')
            ++line;
    }

    const auto at = [&](size_t k) { return k < s.size() ? s[k] : '\0'; };
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const int here = lineAt[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && at(i + 1) == '/') {
            while (i < s.size() && s[i] != '\n')
                ++i;
        } else if (c == '/' && at(i + 1) == '*') {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? s.size() : end + 2;
        } else if (identifierStart(c)) {
            size_t j = i;
            while (j < s.size() && identifierChar(s[j]))
                ++j;
            const std::string word = s.substr(i, j - i);
            const bool raw = !word.empty() && word.back() == 'R'
                             && (word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R");
            const bool encoding = word == "L" || word == "u" || word == "U" || word == "u8";
            if (raw && at(j) == '"') {
                // R"delimiter( ... )delimiter"
                const size_t open = s.find('(', j + 1);
                if (open == std::string::npos) {
                    i = s.size();
                    continue;
                }
                const std::string close = ")" + s.substr(j + 1, open - j - 1) + "\"";
                const size_t end = s.find(close, open + 1);
                const size_t stop = end == std::string::npos ? s.size() : end;
                tokens.push_back({Kind::Text, s.substr(open + 1, stop - open - 1), here, file});
                i = end == std::string::npos ? s.size() : end + close.size();
            } else if (encoding && (at(j) == '"' || at(j) == '\'')) {
                std::string text;
                i = quoted(s, j, text);
                tokens.push_back({at(j) == '"' ? Kind::Text : Kind::Character, text, here, file});
            } else {
                tokens.push_back({Kind::Identifier, word, here, file});
                i = j;
            }
        } else if (digit(c) || (c == '.' && digit(at(i + 1)))) {
            // A number with its digit separators (1'000) and exponent signs.
            size_t j = i + 1;
            while (j < s.size()) {
                if (identifierChar(s[j]) || s[j] == '.')
                    ++j;
                else if (s[j] == '\'' && identifierChar(at(j + 1)))
                    j += 2;
                else if ((s[j] == '+' || s[j] == '-') && exponent(s[j - 1]))
                    ++j;
                else
                    break;
            }
            tokens.push_back({Kind::Number, s.substr(i, j - i), here, file});
            i = j;
        } else if (c == '"' || c == '\'') {
            std::string text;
            i = quoted(s, i, text);
            tokens.push_back({c == '"' ? Kind::Text : Kind::Character, text, here, file});
        } else if ((c == ':' && at(i + 1) == ':') || (c == '-' && at(i + 1) == '>')) {
            tokens.push_back({Kind::Punctuator, s.substr(i, 2), here, file});
            i += 2;
        } else {
            // Every other punctuator one character at a time, so that each > closes one template.
            tokens.push_back({Kind::Punctuator, std::string(1, c), here, file});
            ++i;
        }
    }
}

const std::set<std::string> kClockReads = {
    "currentDateTime", "currentDateTimeUtc", "currentMSecsSinceEpoch", "currentSecsSinceEpoch", "system_clock",
    "high_resolution_clock", "utc_clock", "tai_clock", "gps_clock", "file_clock", "CLOCK_REALTIME",
    "CLOCK_REALTIME_COARSE", "CLOCK_REALTIME_ALARM", "CLOCK_TAI", "gettimeofday", "ftime", "timespec_get",
    "localtime", "localtime_r", "localtime_s"};
// The clocks clock_gettime may read: they tell how long, not what time it is (after the
// preprocessor, their numbers).
const std::set<std::string> kMonotonicClocks = {"CLOCK_MONOTONIC", "CLOCK_MONOTONIC_RAW", "CLOCK_MONOTONIC_COARSE",
                                                "CLOCK_BOOTTIME", "CLOCK_PROCESS_CPUTIME_ID",
                                                "CLOCK_THREAD_CPUTIME_ID", "1", "2", "3", "4", "6", "7"};
const std::set<std::string> kDialogs = {"QMessageBox", "QInputDialog", "QFileDialog", "QFontDialog",
                                        "QColorDialog", "QProgressDialog", "QErrorMessage", "QPrintDialog",
                                        "QPageSetupDialog", "QPrintPreviewDialog"};
// The program's own event loop may run outside the seams.
const std::set<std::string> kApplications = {"QApplication", "QCoreApplication", "QGuiApplication"};
// And the single-instance check, which waits for the running instance's answer (no window) in an
// event loop so that an instance in the same process can answer.
const std::set<std::pair<std::string, std::string>> kLoopsAllowed = {{"foundation/SingleInstance.cpp", "loop"}};

// What is kept by its handle: the menus, their items and the main window's status-bar panels.
const std::set<std::string> kHandled = {"QAction", "QMenu", "QWidgetAction", "StatusPanel"};
const std::set<std::string> kCasts = {"qobject_cast", "dynamic_cast", "static_cast", "reinterpret_cast",
                                      "qvariant_cast", "bit_cast", "value"};
// The recordset that writes: code outside the platform reads a data control's rows through the
// read-only one, which holds it; a cast of that one to this would write past the row edit.
const std::set<std::string> kWriters = {"Recordset"};
// A dialog, whose open() shows it past the prompt and modal seams.
const std::set<std::string> kDialogWindows = {"QDialog", "QMessageBox", "QInputDialog", "QFileDialog",
                                              "QFontDialog", "QColorDialog", "QProgressDialog", "QErrorMessage",
                                              "QPrintDialog", "QPageSetupDialog", "QPrintPreviewDialog"};
// A view's own delegates: a grid's cells are drawn and edited by the grid's alone.
const std::set<std::string> kDelegateSetters = {"setItemDelegate", "setItemDelegateForColumn", "setItemDelegateForRow"};
// A type the compiler works out, which the reader cannot.
const std::set<std::string> kUnnamedTypes = {"decltype", "auto", "typeof", "__typeof__", "__typeof"};
// Words after which a name followed by "(" is called, not declared.
const std::set<std::string> kBeforeCall = {"return", "co_return", "co_await", "co_yield", "throw", "else",
                                           "do", "case", "and", "or", "not", "sizeof"};
const std::set<std::string> kWholeNumberTypes = {
    "int", "long", "short", "unsigned", "signed", "size_t", "ssize_t", "ptrdiff_t", "qsizetype", "qint8",
    "qint16", "qint32", "qint64", "quint8", "quint16", "quint32", "quint64", "uint", "ulong", "ushort",
    "qlonglong", "qulonglong", "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t",
    "uint64_t"};
const std::set<std::string> kTextTypes = {"QString", "QStringView", "QLatin1String", "QLatin1StringView",
                                          "QAnyStringView", "QUtf8StringView", "QByteArray", "QByteArrayView",
                                          "char", "string", "string_view"};
// What makes a text where a name is given.
const std::set<std::string> kTextMakers = {"QStringLiteral", "QLatin1String", "QLatin1StringView", "QString",
                                           "QStringView", "QAnyStringView", "QUtf8StringView", "QByteArray",
                                           "QByteArrayLiteral", "objectName", "tr", "fromLatin1", "fromUtf8"};
// Members that give a whole number, for an index computed from a list.
const std::set<std::string> kWholeNumberMembers = {"count", "size", "length", "row", "column",
                                                   "currentRow", "rowCount", "columnCount", "indexOf"};

// The first reason found on each line of each file.
using Faults = std::map<std::pair<int, int>, std::string>;

// A function or class template (or a lambda with a template head): its names, its parameters and
// where it stands.
struct Template {
    std::set<std::string> names;
    std::set<std::string> parameters;
    size_t from = 0; // its template head
    size_t to = 0;   // past its body or its declaration's ";"
    bool lambda = false;
    bool deduces = false; // a parameter's type names one of its template parameters
};

class Check {
public:
    // Reads tokens (of one file, or of a translation unit's files under src/); faults are kept for the
    // files checked says.
    Check(const std::vector<Token>& tokens, const std::vector<std::string>& files, std::function<bool(int)> checked)
        : t_(tokens), files_(files), checked_(std::move(checked))
    {
        learnAliases();
        dialogClass_ = std::any_of(derived_.begin(), derived_.end(),
                                   [&](const std::string& name) { return means(name, kDialogWindows); });
        learnDeclarations();
        learnTemplates();
    }

    // SQL the program runs (a script of schema/): SQLite's clock on a line, or in a statement
    // spread over lines (its first line).
    static Faults sqlFaults(const std::string& script, int file)
    {
        // Its comments dropped, the lines kept.
        std::string sql;
        for (size_t i = 0; i < script.size(); ++i) {
            if (script.compare(i, 2, "--") == 0) {
                while (i < script.size() && script[i] != '\n')
                    ++i;
            } else if (script.compare(i, 2, "/*") == 0) {
                const size_t end = script.find("*/", i + 2);
                const size_t stop = end == std::string::npos ? script.size() : end + 2;
                sql.append(static_cast<size_t>(std::count(script.begin() + static_cast<long>(i),
                                                          script.begin() + static_cast<long>(stop), '\n')),
                           '\n');
                i = stop - 1;
                continue;
            }
            if (i < script.size())
                sql += static_cast<char>(std::tolower(static_cast<unsigned char>(script[i])));
        }
        Faults out;
        const auto reads = [](const std::string& text) {
            return text.find("'now'") != std::string::npos || sqlReadsTheClock(text);
        };
        int line = 1;
        int statementLine = 1;
        std::string statement;
        bool found = false;
        size_t start = 0;
        for (size_t i = 0; i <= sql.size(); ++i) {
            if (i < sql.size() && sql[i] != '\n' && sql[i] != ';')
                continue;
            const std::string text = sql.substr(start, i - start);
            if (reads(text)) {
                out.emplace(std::make_pair(file, line), kClock);
                found = true;
            }
            statement += text + ' ';
            if (i == sql.size() || sql[i] == ';') {
                if (!found && reads(statement))
                    out.emplace(std::make_pair(file, statementLine), kClock);
                statement.clear();
                found = false;
            }
            if (i < sql.size() && sql[i] == '\n')
                ++line;
            if (i < sql.size() && sql[i] == ';')
                statementLine = line;
            start = i + 1;
        }
        return out;
    }

    Faults faults()
    {
        for (size_t k = 0; k < t_.size(); ++k) {
            if (t_[k].kind == Kind::Text)
                checkText(k);
            else if (t_[k].kind == Kind::Identifier)
                checkName(k);
            else if (is(k, "("))
                checkCStyleCast(k);
        }
        checkTemplateUses();
        return faults_;
    }

private:
    static constexpr const char* kClock = "reads the clock outside the clock seam";
    static constexpr const char* kDialog = "opens a dialog or modal loop outside the UI seams";
    static constexpr const char* kLookup = "finds a menu or menu item by name instead of keeping its handle";
    static constexpr const char* kChildren =
        "finds menus, menu items or status-bar panels among a window's children instead of keeping their handles";
    static constexpr const char* kCast = "casts to a menu, menu item or status-bar panel instead of keeping its handle";
    static constexpr const char* kTemplateGiven =
        "gives a menu, menu item or status-bar panel type to a template that finds children or casts by it";
    static constexpr const char* kUnnamed = "finds children or casts by a type it does not name";
    static constexpr const char* kPlace =
        "reaches a menu or menu item by its place or its text among a menu's items instead of keeping its handle";
    static constexpr const char* kClassName =
        "tells a menu, menu item or status-bar panel by its class name instead of keeping its handle";
    static constexpr const char* kModal = "makes a window modal outside the modal seam";
    static constexpr const char* kWriterCast =
        "casts to the recordset that writes, past the row edit of the read-only one a data control hands out";
    static constexpr const char* kDelegate = "gives a view a delegate of its own instead of its column's rules";
    static constexpr const char* kPastAccess =
        "names a member in an explicit instantiation or specialization, where its access is not checked";

    bool is(size_t k, const char* text) const
    {
        return k < t_.size() && (t_[k].kind == Kind::Identifier || t_[k].kind == Kind::Punctuator)
               && t_[k].text == text;
    }
    bool identifier(size_t k) const { return k < t_.size() && t_[k].kind == Kind::Identifier; }
    bool number(size_t k) const { return k < t_.size() && t_[k].kind == Kind::Number; }
    // k - 1, or past the end for the first token.
    static size_t before(size_t k) { return k == 0 ? static_cast<size_t>(-1) : k - 1; }
    const std::string& fileOf(size_t k) const { return files_[static_cast<size_t>(t_[k].file)]; }

    void fault(size_t k, const char* reason)
    {
        if (checked_(t_[k].file))
            faults_.emplace(std::make_pair(t_[k].file, t_[k].line), reason);
    }

    // A name followed by "(" is called (not declared) unless a type name stands before it.
    bool called(size_t k) const
    {
        const size_t p = before(k);
        return !identifier(p) || kBeforeCall.count(t_[p].text) > 0;
    }

    // The tokens between the "<" at k and its ">", or between the "(" at k and its ")"; the index
    // past the close.
    size_t closing(size_t k, const char* open, const char* close) const
    {
        int depth = 0;
        for (size_t j = k; j < t_.size(); ++j) {
            if (is(j, open))
                ++depth;
            else if (is(j, close) && --depth == 0)
                return j + 1;
            else if (std::string_view(open) == "<" && (is(j, ";") || is(j, "{")))
                return j; // a comparison, not a template
        }
        return t_.size();
    }

    // ---- what names stand for --------------------------------------------------------------------

    // using X = ...; typedef ... X; class X : bases: X stands for the names on the other side.
    void learnAliases()
    {
        for (size_t k = 0; k < t_.size(); ++k) {
            if (is(k, "using") && identifier(k + 1) && is(k + 2, "=")) {
                alias(t_[k + 1].text, k + 3, statementEnd(k + 3));
            } else if (is(k, "typedef")) {
                const size_t end = statementEnd(k + 1);
                std::string name;
                for (size_t j = k + 1; j + 2 < end; ++j)
                    if (is(j, "(") && (is(j + 1, "*") || is(j + 1, "&")) && identifier(j + 2))
                        name = t_[j + 2].text;
                for (size_t j = end; name.empty() && j > k + 1; --j)
                    if (identifier(j - 1))
                        name = t_[j - 1].text;
                if (!name.empty())
                    alias(name, k + 1, end);
            } else if ((is(k, "class") || is(k, "struct")) && !is(before(k), "enum") && identifier(k + 1)) {
                size_t j = k + 2;
                if (is(j, "final"))
                    ++j;
                if (is(j, ":")) {
                    size_t end = j;
                    while (end < t_.size() && !is(end, "{") && !is(end, ";"))
                        ++end;
                    alias(t_[k + 1].text, j + 1, end);
                    derived_.push_back(t_[k + 1].text);
                }
            }
        }
    }
    void alias(const std::string& name, size_t from, size_t to)
    {
        for (size_t j = from; j < to && j < t_.size(); ++j)
            if (identifier(j) && t_[j].text != name)
                aliases_[name].insert(t_[j].text);
    }
    // The ";" that ends the declaration starting at from (braces in it skipped).
    size_t statementEnd(size_t from) const
    {
        int depth = 0;
        for (size_t j = from; j < t_.size(); ++j) {
            if (is(j, "{") || is(j, "("))
                ++depth;
            else if (is(j, "}") || is(j, ")"))
                --depth;
            else if (depth <= 0 && is(j, ";"))
                return j;
        }
        return t_.size();
    }

    // The name and every name it stands for, through aliases and base classes.
    const std::set<std::string>& meaning(const std::string& name)
    {
        auto found = meanings_.find(name);
        if (found != meanings_.end())
            return found->second;
        std::set<std::string> seen = {name};
        std::vector<std::string> open = {name};
        while (!open.empty()) {
            const std::string n = open.back();
            open.pop_back();
            const auto a = aliases_.find(n);
            if (a == aliases_.end())
                continue;
            for (const std::string& m : a->second)
                if (seen.insert(m).second)
                    open.push_back(m);
        }
        return meanings_.emplace(name, std::move(seen)).first->second;
    }
    bool means(const std::string& name, const std::set<std::string>& words)
    {
        const std::set<std::string>& m = meaning(name);
        return std::any_of(m.begin(), m.end(), [&](const std::string& n) { return words.count(n) > 0; });
    }
    bool names(size_t from, size_t to, const std::set<std::string>& words)
    {
        for (size_t j = from; j < to && j < t_.size(); ++j)
            if (identifier(j) && means(t_[j].text, words))
                return true;
        return false;
    }
    bool handled(size_t from, size_t to) { return names(from, to, kHandled); }

    // The names each file declares with a whole-number, a text or a date or time type, and the
    // names declared as a menu, an item or a panel (its scopes are not told apart).
    void learnDeclarations()
    {
        static const std::set<std::string> kDateTypes = {"QDate", "QTime"};
        for (size_t k = 0; k < t_.size(); ++k) {
            if (!identifier(k))
                continue;
            const int file = t_[k].file;
            const bool whole = kWholeNumberTypes.count(t_[k].text) > 0;
            const bool text = kTextTypes.count(t_[k].text) > 0;
            if (is(k, "auto") && identifier(k + 1) && is(k + 2, "=") && number(k + 3)) {
                wholeNumbers_[file].insert(t_[k + 1].text);
                continue;
            }
            if (means(t_[k].text, kHandled)) {
                size_t j = k + 1;
                while (is(j, "const") || is(j, "&") || is(j, "*") || is(j, ">"))
                    ++j;
                if (identifier(j))
                    handles_.insert(t_[j].text);
                continue;
            }
            if (means(t_[k].text, kDialogWindows)) {
                size_t j = k + 1;
                while (is(j, "const") || is(j, "&") || is(j, "*") || is(j, ">"))
                    ++j;
                if (identifier(j))
                    dialogs_[file].insert(t_[j].text);
            }
            const bool date = !whole && !text && means(t_[k].text, kDateTypes);
            if (!whole && !text && !date)
                continue;
            size_t j = k + 1;
            while (is(j, "const") || is(j, "&") || (!date && is(j, "*"))
                   || (identifier(j) && kWholeNumberTypes.count(t_[j].text)))
                ++j;
            if (identifier(j))
                (whole ? wholeNumbers_ : text ? texts_ : dates_)[file].insert(t_[j].text);
        }
    }

    // ---- templates -------------------------------------------------------------------------------

    void learnTemplates()
    {
        for (size_t k = 0; k < t_.size(); ++k) {
            if (is(k, "template") && is(k + 1, "<"))
                learnTemplate(k, false);
            else if (is(k, "]") && is(k + 1, "<"))
                learnTemplate(k, true);
        }
    }

    // The names a template head declares: in each of its parameters, the last name before its
    // default.
    void templateParameters(size_t open, size_t close, std::set<std::string>& into) const
    {
        int depth = 0;
        std::string last;
        bool defaulted = false;
        for (size_t j = open + 1; j + 1 < close; ++j) {
            if (is(j, "<") || is(j, "(") || is(j, "{")) {
                ++depth;
            } else if (is(j, ">") || is(j, ")") || is(j, "}")) {
                --depth;
            } else if (depth == 0 && is(j, ",")) {
                if (!last.empty())
                    into.insert(last);
                last.clear();
                defaulted = false;
            } else if (depth == 0 && is(j, "=")) {
                defaulted = true;
            } else if (depth == 0 && !defaulted && identifier(j)) {
                last = t_[j].text;
            }
        }
        if (!last.empty())
            into.insert(last);
    }

    void learnTemplate(size_t k, bool lambda)
    {
        Template tp;
        tp.lambda = lambda;
        tp.from = k;
        size_t j = closing(k + 1, "<", ">");
        templateParameters(k + 1, j, tp.parameters);
        while (!lambda && is(j, "template") && is(j + 1, "<")) {
            const size_t end = closing(j + 1, "<", ">");
            templateParameters(j + 1, end, tp.parameters);
            j = end;
        }
        if (tp.parameters.empty())
            return;
        if (lambda) {
            // []<class T>(...) ... { body }
            if (!is(j, "("))
                return;
            const size_t afterParameters = closing(j, "(", ")");
            size_t body = afterParameters;
            while (body < t_.size() && !is(body, "{") && !is(body, ";"))
                ++body;
            if (!is(body, "{"))
                return;
            tp.to = closing(body, "{", "}");
            templates_.push_back(std::move(tp));
            return;
        }
        if (is(j, "using"))
            return; // an alias template: its alias is learnt
        if (is(j, "class") || is(j, "struct") || is(j, "union")) {
            size_t n = j + 1;
            while (is(n, "[") || is(n, "alignas"))
                n = is(n, "[") ? closing(n, "[", "]") : closing(n + 1, "(", ")");
            if (!identifier(n))
                return;
            tp.names.insert(t_[n].text);
            size_t end = n + 1;
            while (end < t_.size() && !is(end, "{") && !is(end, ";"))
                ++end;
            tp.to = is(end, "{") ? closing(end, "{", "}") : end + 1;
            templates_.push_back(std::move(tp));
            return;
        }
        // A function (or a variable, which has no parameter list before its "=" or ";").
        size_t open = j;
        int angle = 0;
        while (open < t_.size() && !(angle == 0 && is(open, "("))) {
            if (is(open, ";") || is(open, "{") || (angle == 0 && is(open, "=")))
                return;
            if (is(open, "<"))
                ++angle;
            else if (is(open, ">") && angle > 0)
                --angle;
            ++open;
        }
        if (!identifier(before(open)) || is(before(open), "operator"))
            return;
        tp.names.insert(t_[open - 1].text);
        // A member defined outside its class template: the class is named too (Finder<T>::get).
        if (open >= 3 && is(open - 2, "::") && is(open - 3, ">")) {
            int depth = 0;
            for (size_t b = open - 3; b > j; --b) {
                if (is(b, ">"))
                    ++depth;
                else if (is(b, "<") && --depth == 0) {
                    if (identifier(b - 1))
                        tp.names.insert(t_[b - 1].text);
                    break;
                }
            }
        }
        const size_t afterParameters = closing(open, "(", ")");
        for (size_t p = open + 1; p + 1 < afterParameters; ++p)
            if (identifier(p) && tp.parameters.count(t_[p].text))
                tp.deduces = true;
        size_t end = afterParameters;
        int depth = 0;
        while (end < t_.size() && !(depth == 0 && (is(end, "{") || is(end, ";")))) {
            if (is(end, "("))
                ++depth;
            else if (is(end, ")"))
                --depth;
            ++end;
        }
        tp.to = is(end, "{") ? closing(end, "{", "}") : end + 1;
        templates_.push_back(std::move(tp));
    }

    // Whether the type between from and to is one a template is given: the templates around k whose
    // parameters it names become lookup templates (a lambda's is refused: nothing names it).
    bool givenType(size_t k, size_t from, size_t to)
    {
        bool given = false;
        for (const Template& tp : templates_) {
            if (k <= tp.from || k >= tp.to || !names(from, to, tp.parameters))
                continue;
            given = true;
            if (tp.lambda)
                fault(k, kUnnamed);
            for (const std::string& name : tp.names)
                if (lookupTemplates_.insert(name).second)
                    learnedMore_ = true;
        }
        return given;
    }

    // A lookup of children or a cast by the type between from and to.
    void checkLookupType(size_t k, size_t from, size_t to, const char* reason)
    {
        if (handled(from, to))
            fault(k, reason);
        else if (!givenType(k, from, to) && names(from, to, kUnnamedTypes))
            fault(k, kUnnamed);
    }

    // Inside the definition of a template of this name (its own head, body or recursion).
    bool inOwnTemplate(size_t k) const
    {
        return std::any_of(templates_.begin(), templates_.end(), [&](const Template& tp) {
            return k >= tp.from && k < tp.to && tp.names.count(t_[k].text) > 0;
        });
    }

    // Every use of a template that finds children or casts by the type it is given: a template that
    // passes its own parameter on is one too; everyone else names a type that is no menu, item or panel.
    void checkTemplateUses()
    {
        do {
            learnedMore_ = false;
            for (size_t k = 0; k < t_.size(); ++k)
                if (identifier(k) && lookupTemplates_.count(t_[k].text) && is(k + 1, "<") && !inOwnTemplate(k))
                    givenType(k, k + 2, closing(k + 1, "<", ">"));
        } while (learnedMore_);
        for (size_t k = 0; k < t_.size(); ++k) {
            if (!identifier(k) || !lookupTemplates_.count(t_[k].text) || inOwnTemplate(k))
                continue;
            if (is(k + 1, "<")) {
                const size_t to = closing(k + 1, "<", ">");
                if (handled(k + 2, to))
                    fault(k, kTemplateGiven);
                else if (names(k + 2, to, kUnnamedTypes) && !givenType(k, k + 2, to))
                    fault(k, kUnnamed);
            } else if (is(k + 1, "(") && deduced(t_[k].text) && handles(k + 1, closing(k + 1, "(", ")"))) {
                fault(k, kTemplateGiven);
            }
        }
    }
    // Whether the tokens name a menu, an item or a panel held in a name declared so (a template
    // deduces its type from it); a designated initializer's member (.copy = true) is no such name.
    bool handles(size_t from, size_t to) const
    {
        for (size_t j = from; j < to && j < t_.size(); ++j) {
            const bool designator = is(before(j), ".") && (is(before(before(j)), "{") || is(before(before(j)), ","));
            if (identifier(j) && handles_.count(t_[j].text) && !designator)
                return true;
        }
        return false;
    }
    bool deduced(const std::string& name) const
    {
        return std::any_of(templates_.begin(), templates_.end(),
                           [&](const Template& tp) { return tp.deduces && tp.names.count(name); });
    }

    // ---- the checks ------------------------------------------------------------------------------

    // SQLite's 'now' in a literal, adjacent literals read as one; and a method named by its text
    // (QMetaObject::invokeMethod(dialog, "exec"), SLOT(exec()) after the preprocessor: "1exec()").
    void checkText(size_t k)
    {
        if (k > 0 && t_[k - 1].kind == Kind::Text)
            return;
        std::string text;
        for (size_t j = k; j < t_.size() && t_[j].kind == Kind::Text; ++j)
            text += t_[j].text;
        const std::string_view method = !text.empty() && digit(text.front()) ? std::string_view(text).substr(1) : text;
        if (method.substr(0, 4) == "exec" && (method.size() == 4 || method[4] == '(' || method[4] == ' '))
            fault(k, kDialog);
        if (method != text && method.substr(0, 6) == "open()")
            fault(k, kDialog);
        std::string name = text;
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (const size_t scope = name.rfind("::"); scope != std::string::npos)
            name.erase(0, scope + 2);
        if (kHandled.count(name))
            fault(k, kClassName);
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        // A quote escaped for C++ (\'now\') is SQL's quote all the same.
        text.erase(std::remove(text.begin(), text.end(), '\\'), text.end());
        if (text.find("'now'") != std::string::npos || text.find("\"now\"") != std::string::npos
            || sqlReadsTheClock(text))
            fault(k, kClock);
    }

    // SQLite's clock in a text (lower case): CURRENT_TIMESTAMP, CURRENT_DATE, CURRENT_TIME, and a date
    // function given no time value (date(), datetime(), julianday() ..., strftime with its format alone),
    // which read it as 'now'. A call the text leaves open (its value bound after it) is not judged.
    static bool sqlReadsTheClock(const std::string& text)
    {
        static const std::set<std::string> kValues = {"current_timestamp", "current_date", "current_time"};
        static const std::set<std::string> kFunctions = {"date", "time", "datetime", "julianday", "unixepoch",
                                                          "timediff", "strftime"};
        size_t i = 0;
        while (i < text.size()) {
            if (!identifierStart(text[i]) || (i > 0 && identifierChar(text[i - 1]))) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < text.size() && identifierChar(text[j]))
                ++j;
            const std::string word = text.substr(i, j - i);
            i = j;
            if (kValues.count(word))
                return true;
            if (!kFunctions.count(word))
                continue;
            while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j])))
                ++j;
            if (j >= text.size() || text[j] != '(')
                continue;
            // Its arguments, split at the commas outside quotes and parentheses.
            int arguments = 0;
            bool something = false;
            int depth = 0;
            char quote = 0;
            bool closed = false;
            for (++j; j < text.size(); ++j) {
                const char c = text[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '\'' || c == '"') {
                    quote = c;
                    something = true;
                } else if (c == '(') {
                    ++depth;
                } else if (c == ')' && depth-- == 0) {
                    closed = true;
                    break;
                } else if (c == ',' && depth == 0) {
                    ++arguments;
                    something = false;
                    continue;
                }
                if (!std::isspace(static_cast<unsigned char>(c)) && c != ')')
                    something = true;
            }
            if (something)
                ++arguments;
            if (closed && arguments < (word == "strftime" ? 2 : 1))
                return true;
        }
        return false;
    }

    void checkName(size_t k)
    {
        const std::string& w = t_[k].text;
        const size_t p = before(k);
        if (kClockReads.count(w)) {
            fault(k, kClock);
        } else if ((w == "currentDate" || w == "currentTime") && readsDate(k, w == "currentDate" ? "QDate" : "QTime")) {
            fault(k, kClock);
        } else if (w == "time" && readsTime(k)) {
            fault(k, kClock);
        } else if (w == "clock_gettime") {
            if (!(is(k + 1, "(") && (identifier(k + 2) || number(k + 2)) && kMonotonicClocks.count(t_[k + 2].text)))
                fault(k, kClock);
        } else if (kDialogs.count(w)) {
            fault(k, kDialog);
        } else if (w == "exec") {
            checkExec(k);
        } else if ((w == "findChild" || w == "findChildren") && is(k + 1, "<")) {
            const size_t to = closing(k + 1, "<", ">");
            checkLookupType(k, k + 2, to, kChildren);
            if (w == "findChildren" && !handled(k + 2, to) && names(k + 2, to, {"QObject"}))
                checkListing(k);
        } else if (w == "children" && is(k + 1, "(") && is(k + 2, ")") && (is(p, ".") || is(p, "->") || called(k))) {
            checkListing(k);
        } else if (kCasts.count(w) && is(k + 1, "<") && (w != "value" || is(p, ".") || is(p, "->"))) {
            const size_t to = closing(k + 1, "<", ">");
            if (w != "value" && w != "qvariant_cast" && names(k + 2, to, kWriters))
                fault(k, kWriterCast);
            else
                checkLookupType(k, k + 2, to, kCast);
        } else if (kDelegateSetters.count(w) && is(k + 1, "(") && (is(p, ".") || is(p, "->") || is(p, "::") || called(k))) {
            fault(k, kDelegate);
        } else if (w == "open" && is(k + 1, "(") && is(k + 2, ")")) {
            checkOpen(k);
        } else if (w == "findMenuItem") {
            fault(k, kLookup);
        } else if ((w == "setWindowModality" || w == "setModal") && is(k + 1, "(")) {
            fault(k, kModal);
        } else if (w == "WA_ShowModal") {
            fault(k, kModal);
        } else if (w == "actions" && is(k + 1, "(") && is(k + 2, ")") && (is(p, ".") || is(p, "->") || called(k))) {
            checkItems(k);
        } else if (w == "staticMetaObject" && is(p, "::") && identifier(before(p)) && means(t_[before(p)].text, kHandled)) {
            fault(k, kClassName);
        } else if (w == "typeid" && is(k + 1, "(") && handled(k + 2, closing(k + 1, "(", ")"))) {
            fault(k, kClassName);
        } else if (w == "template") {
            checkExplicit(k);
        } else if (w == "item" && is(k + 1, "(") && called(k)) {
            checkItem(k);
        }
    }

    // QDate::currentDate(), through an alias of QDate too, or asked of a date (QDate().currentDate(),
    // a name the file declares as one).
    bool readsDate(size_t k, const char* type)
    {
        const size_t p = before(k);
        const size_t pp = before(p);
        const std::set<std::string> types = {type};
        if (is(p, "::"))
            return identifier(pp) && means(t_[pp].text, types);
        if (!is(p, ".") && !is(p, "->"))
            return false;
        if ((is(pp, ")") || is(pp, "}")) && pp >= 2 && (is(pp - 1, "(") || is(pp - 1, "{")) && identifier(pp - 2))
            return means(t_[pp - 2].text, types);
        if (!identifier(pp))
            return false;
        const auto declared = dates_.find(t_[pp].file);
        return declared != dates_.end() && declared->second.count(t_[pp].text) > 0;
    }

    // The C library's time: std::time and ::time whatever follows (a pointer to it too), and time(...)
    // called unqualified; not a member called time, nor a variable declared so (QTime time(10, 0)).
    bool readsTime(size_t k) const
    {
        const size_t p = before(k);
        if (is(p, ".") || is(p, "->"))
            return false;
        if (is(p, "::"))
            return !identifier(before(p)) || is(before(p), "std");
        return is(k + 1, "(") && called(k);
    }

    void checkExec(size_t k)
    {
        const size_t p = before(k);
        const size_t pp = before(p);
        if (is(p, "::")) {
            if (!(identifier(pp) && kApplications.count(t_[pp].text) && !aliases_.count(t_[pp].text)))
                fault(k, kDialog);
        } else if (is(p, ".") || is(p, "->")) {
            if (!(identifier(pp) && kLoopsAllowed.count({fileOf(k), t_[pp].text})))
                fault(k, kDialog);
        } else if (is(k + 1, "(") && called(k)) {
            fault(k, kDialog);
        }
    }

    // QDialog::open() shows a dialog past the seams: called on a name declared as a dialog (a class
    // derived from one too), on a cast to one, qualified by one, or by a dialog on itself.
    void checkOpen(size_t k)
    {
        const size_t p = before(k);
        const size_t pp = before(p);
        if (is(p, "::")) {
            if (identifier(pp) && means(t_[pp].text, kDialogWindows))
                fault(k, kDialog);
        } else if (is(p, ".") || is(p, "->")) {
            if (is(pp, "this") ? dialogClass_ : identifier(pp) ? declared(dialogs_, pp) : castToDialog(pp))
                fault(k, kDialog);
        } else if (dialogClass_ && (is(p, ";") || is(p, "{") || is(p, "}") || is(p, ")")) && is(k + 3, ";")) {
            fault(k, kDialog);
        }
    }
    // The ")" at k closes a cast to a dialog: (QDialog*)w, static_cast<QDialog*>(w).
    bool castToDialog(size_t k)
    {
        if (!is(k, ")"))
            return false;
        int depth = 0;
        for (size_t j = k + 1; j-- > 0;) {
            if (is(j, ")"))
                ++depth;
            else if (is(j, "(") && --depth == 0) {
                const size_t head = before(j);
                if (is(head, ">"))
                    for (size_t b = head; b != static_cast<size_t>(-1) && !is(b, ";") && !is(b, "{"); b = before(b))
                        if (is(b, "<") && identifier(before(b)) && kCasts.count(t_[before(b)].text))
                            return names(b + 1, head, kDialogWindows);
                return names(j + 1, k, kDialogWindows);
            }
        }
        return false;
    }

    // A listing of a window's children filtered by object name finds by name: an objectName asked
    // after it in its block.
    void checkListing(size_t k)
    {
        const size_t end = blockEnd(k);
        for (size_t j = k + 1; j < end; ++j)
            if ((identifier(j) || t_[j].kind == Kind::Text) && t_[j].text == "objectName") {
                fault(k, kChildren);
                return;
            }
    }

    // A menu's items (actions()) taken by their place (at(2), [2], first() ...) or told apart by what
    // is asked of them in the block (their object name, text, title, or the menu an item opens). Going
    // through every item of a menu kept by its handle is no lookup.
    void checkItems(size_t k)
    {
        static const std::set<std::string> kPlaces = {"at", "value", "first", "last", "front", "back", "constFirst",
                                                      "constLast", "takeAt", "takeFirst", "takeLast", "operator"};
        static const std::set<std::string> kTellers = {"objectName", "text", "iconText", "title", "menu", "toolTip",
                                                       "statusTip", "shortcut", "data"};
        if (is(k + 3, "[") || ((is(k + 3, ".") || is(k + 3, "->")) && identifier(k + 4) && kPlaces.count(t_[k + 4].text))) {
            fault(k, kPlace);
            return;
        }
        const size_t end = blockEnd(k);
        for (size_t j = k + 1; j < end; ++j)
            if (identifier(j) && kTellers.count(t_[j].text) && is(j + 1, "(") && (is(before(j), ".") || is(before(j), "->"))) {
                fault(k, kPlace);
                return;
            }
    }

    // Past the "}" of the block around k (the end when it stands in none).
    size_t blockEnd(size_t k) const
    {
        int depth = 0;
        size_t open = t_.size();
        for (size_t j = k; j-- > 0;) {
            if (is(j, "}"))
                ++depth;
            else if (is(j, "{") && depth-- == 0) {
                open = j;
                break;
            }
        }
        return open == t_.size() ? t_.size() : closing(open, "{", "}");
    }

    // An explicit instantiation (template struct X<&Y::m>;) or specialization (template <> ...): the
    // compiler checks no access of the names in it, so a member pointer given there reaches a private
    // member. Refused whenever it takes the address of a qualified name.
    void checkExplicit(size_t k)
    {
        const bool instantiation = !is(k + 1, "<");
        const bool specialization = is(k + 1, "<") && is(k + 2, ">");
        if (!instantiation && !specialization)
            return;
        for (size_t j = k + 1; j < t_.size() && !is(j, ";") && !is(j, "{"); ++j)
            if (is(j, "&") && identifier(j + 1)) {
                size_t q = j + 1;
                if (is(q, "::"))
                    ++q;
                while (identifier(q) && is(q + 1, "::") && identifier(q + 2))
                    q += 2;
                if (q > j + 1) {
                    fault(k, kPastAccess);
                    return;
                }
            } else if (is(j, "&") && is(j + 1, "::")) {
                fault(k, kPastAccess);
                return;
            }
    }

    // item(...) was the main window's lookup of a menu item by its name: refused when its first
    // argument is a text, or when its one argument is not a whole number (a list's item(row) is).
    void checkItem(size_t k)
    {
        const size_t close = closing(k + 1, "(", ")") - 1;
        std::vector<std::pair<size_t, size_t>> arguments;
        size_t start = k + 2;
        int depth = 0;
        for (size_t j = k + 2; j < close; ++j) {
            if (is(j, "(") || is(j, "[") || is(j, "{"))
                ++depth;
            else if (is(j, ")") || is(j, "]") || is(j, "}"))
                --depth;
            else if (depth == 0 && is(j, ",")) {
                arguments.emplace_back(start, j);
                start = j + 1;
            }
        }
        if (start < close)
            arguments.emplace_back(start, close);
        if (arguments.empty())
            return;
        const auto [from, to] = arguments.front();
        if (text(from, to) || (arguments.size() == 1 && !wholeNumber(from, to)))
            fault(k, kLookup);
    }

    bool declared(const std::map<int, std::set<std::string>>& names, size_t j) const
    {
        const auto found = names.find(t_[j].file);
        return found != names.end() && found->second.count(t_[j].text) > 0;
    }

    // A text, or a name the file declares as one (not what is asked of it: name.size()).
    bool text(size_t from, size_t to) const
    {
        for (size_t j = from; j < to; ++j) {
            if (t_[j].kind == Kind::Text)
                return true;
            if (!identifier(j))
                continue;
            const bool asked = is(j + 1, "(") || is(j + 1, ".") || is(j + 1, "->");
            if (kTextMakers.count(t_[j].text) || kTextTypes.count(t_[j].text) || (declared(texts_, j) && !asked))
                return true;
        }
        return false;
    }

    bool wholeNumber(size_t from, size_t to) const
    {
        for (size_t j = from; j < to; ++j) {
            const Token& x = t_[j];
            if (x.kind == Kind::Number)
                continue;
            if (x.kind == Kind::Punctuator && std::string_view("+-*/%().->").find(x.text) != std::string_view::npos)
                continue;
            if (identifier(j) && (declared(wholeNumbers_, j) || is(j + 1, ".") || is(j + 1, "->")
                                  || (kWholeNumberMembers.count(x.text) && is(j + 1, "("))))
                continue;
            return false;
        }
        return true;
    }

    // (QMenu*) expression: a cast in the old style.
    void checkCStyleCast(size_t k)
    {
        const size_t p = before(k);
        if (identifier(p) && !kBeforeCall.count(t_[p].text))
            return; // a declaration's or a call's parameters
        size_t j = k + 1;
        if (is(j, "const"))
            ++j;
        // A qualified name: platform::engine::Recordset.
        if (is(j, "::"))
            ++j;
        while (identifier(j) && is(j + 1, "::") && identifier(j + 2))
            j += 2;
        const bool handledType = identifier(j) && means(t_[j].text, kHandled);
        const bool writer = identifier(j) && means(t_[j].text, kWriters);
        if (!handledType && !writer)
            return;
        ++j;
        while (is(j, "*") || is(j, "const") || is(j, "&"))
            ++j;
        if (is(j, ")") && (identifier(j + 1) || is(j + 1, "(")) && !is(j + 1, "const") && !is(j + 1, "override")
            && !is(j + 1, "noexcept") && !is(j + 1, "final"))
            fault(k, writer ? kWriterCast : kCast);
    }

    const std::vector<Token>& t_;
    const std::vector<std::string>& files_;
    std::function<bool(int)> checked_;
    std::map<std::string, std::set<std::string>> aliases_;
    std::map<std::string, std::set<std::string>> meanings_;
    std::map<int, std::set<std::string>> wholeNumbers_;
    std::map<int, std::set<std::string>> texts_;
    std::map<int, std::set<std::string>> dates_;
    std::map<int, std::set<std::string>> dialogs_;
    std::vector<std::string> derived_; // the classes declared with bases
    bool dialogClass_ = false;         // one of them is a dialog
    std::set<std::string> handles_;
    std::vector<Template> templates_;
    std::set<std::string> lookupTemplates_;
    bool learnedMore_ = false;
    Faults faults_;
};

// The command run as the preprocessor: -E in place of -c and its output.
std::vector<std::string> preprocessorArguments(const std::vector<std::string>& compile)
{
    std::vector<std::string> out = commands::withoutOutput(compile);
    // What the compile reads from the precompiled header, the preprocessor reads from it too.
    out.push_back("-E");
    out.push_back("-fpch-preprocess");
    return out;
}

// The files under src/ by their names relative to it, with the ones a translation unit reaches
// that the folder's listing left out (an included file of another kind). Not thread-safe.
class Files {
public:
    explicit Files(fs::path src) : src_(std::move(src)) {}

    int add(const std::string& relative)
    {
        const auto found = ids_.find(relative);
        if (found != ids_.end())
            return found->second;
        names_.push_back(relative);
        return ids_[relative] = static_cast<int>(names_.size()) - 1;
    }
    // -1 for a file outside src/.
    int id(const std::string& path)
    {
        const fs::path p = fs::path(path).lexically_normal();
        const fs::path relative = p.lexically_relative(src_);
        if (!p.is_absolute() || relative.empty() || *relative.begin() == "..")
            return -1;
        return add(relative.generic_string());
    }
    const std::vector<std::string>& names() const { return names_; }
    static bool platform(const std::string& name) { return name.rfind("platform/", 0) == 0; }

private:
    fs::path src_;
    std::vector<std::string> names_;
    std::map<std::string, int> ids_;
};

// The preprocessor's output, kept for the files under src/ only: its line markers (# 12 "file",
// relative to the folder it ran in) tell whose lines follow.
std::vector<Token> tokensOf(const std::string& output, const fs::path& directory, Files& files)
{
    std::vector<Token> tokens;
    int file = -1;
    int line = 1;
    int chunkLine = 1;
    std::string chunk;
    const auto flush = [&] {
        if (file >= 0 && !chunk.empty())
            tokenize(chunk, file, chunkLine, tokens);
        chunk.clear();
        chunkLine = line;
    };
    size_t i = 0;
    while (i < output.size()) {
        size_t end = output.find('\n', i);
        if (end == std::string::npos)
            end = output.size();
        const std::string_view text(output.data() + i, end - i);
        i = end + 1;
        if (text.size() > 2 && text[0] == '#' && text[1] == ' ' && digit(text[2])) {
            flush();
            size_t q = 2;
            int number = 0;
            while (q < text.size() && digit(text[q]))
                number = number * 10 + (text[q++] - '0');
            const size_t open = text.find('"', q);
            std::string path;
            for (size_t c = open == std::string_view::npos ? text.size() : open + 1; c < text.size() && text[c] != '"';
                 ++c) {
                if (text[c] == '\\' && c + 1 < text.size())
                    ++c;
                path += text[c];
            }
            file = path.empty() || path.front() == '<' ? -1 : files.id((directory / path).string());
            line = number;
            chunkLine = line;
            continue;
        }
        if (file >= 0) {
            chunk.append(text);
            chunk += '\n';
        }
        ++line;
    }
    flush();
    return tokens;
}

std::string trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    const size_t last = s.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || !fs::is_directory(argv[1]) || !fs::is_regular_file(argv[2])) {
        std::cerr << "usage: zefra-check-seams <src folder> <compile_commands.json> [file under src ...]\n";
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const fs::path src = fs::weakly_canonical(fs::absolute(argv[1]));
    Files files(src);
    std::vector<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            written.push_back(entry.path().lexically_relative(src).generic_string());
    }
    // The SQL the program runs, beside the sources (schema/).
    const fs::path schema = src.parent_path() / "schema";
    if (fs::is_directory(schema))
        for (const auto& entry : fs::directory_iterator(schema))
            if (entry.is_regular_file() && entry.path().extension() == ".sql")
                written.push_back("../schema/" + entry.path().filename().string());
    std::sort(written.begin(), written.end());
    for (const std::string& f : written)
        files.add(f);
    const auto script = [](const std::string& f) { return f.size() > 4 && f.compare(f.size() - 4, 4, ".sql") == 0; };
    std::set<std::string> only(argv + 3, argv + argc);
    for (const std::string& f : only) {
        if (!std::binary_search(written.begin(), written.end(), f)) {
            std::cerr << "seams: no file " << f << " in " << src.string() << "\n";
            return 2;
        }
    }
    if (!only.empty())
        written.assign(only.begin(), only.end());
    const auto checked = [&](int file) {
        if (file < 0)
            return false;
        const std::string& name = files.names()[static_cast<size_t>(file)];
        return !Files::platform(name) && (only.empty() || only.count(name) > 0);
    };

    Faults faults;
    // As written.
    for (const std::string& f : written) {
        if (Files::platform(f))
            continue;
        if (script(f)) {
            faults.merge(Check::sqlFaults(readFile(src / f), files.add(f)));
            continue;
        }
        std::vector<Token> tokens;
        tokenize(readFile(src / f), files.id((src / f).string()), 1, tokens);
        faults.merge(Check(tokens, files.names(), checked).faults());
    }

    // After the preprocessor: every translation unit that holds a file under src/ outside platform/
    // (a unity batch holds its files as includes of their absolute paths).
    std::optional<std::vector<commands::Command>> all = commands::load(argv[2]);
    if (!all) {
        std::cerr << "seams: " << argv[2] << " is no list of compile commands\n";
        return 2;
    }
    std::vector<commands::Command> units;
    for (commands::Command& c : *all) {
        const int id = files.id(c.path().string());
        bool holds = id >= 0 && checked(id);
        for (const fs::path& member : commands::unityMembers(c.path()))
            holds = holds || checked(files.id(member.string()));
        if (holds)
            units.push_back(std::move(c));
    }
    const bool scriptsOnly = !only.empty() && std::all_of(only.begin(), only.end(), script);
    if (units.empty() && !scriptsOnly) {
        std::cerr << "seams: " << argv[2] << " compiles no file of " << src.string() << " outside platform/\n";
        return 2;
    }

    std::mutex mutex;
    std::vector<std::string> failures;
    std::set<int> reached;
    commands::sideBySide(units.size(), [&](size_t u) {
        const commands::Command& c = units[u];
        const commands::Run r = commands::run(c.directory, preprocessorArguments(c.arguments));
        // The files are named as the preprocessor meets them: one unit at a time from here.
        std::lock_guard<std::mutex> lock(mutex);
        if (r.status != 0) {
            failures.push_back(c.file + ": " + (r.err.empty() ? "the preprocessor failed" : r.err));
            return;
        }
        const std::vector<Token> tokens = tokensOf(r.out, c.directory, files);
        for (const Token& t : tokens)
            reached.insert(t.file);
        for (auto& [where, reason] : Check(tokens, files.names(), checked).faults())
            faults.emplace(where, reason);
    });
    if (!failures.empty()) {
        for (const std::string& f : failures)
            std::cout << "seams: cannot read after the preprocessor: " << f << "\n";
        return 1;
    }

    std::map<int, std::vector<std::string>> text;
    for (const auto& [where, reason] : faults) {
        const auto [file, line] = where;
        const std::string& name = files.names()[static_cast<size_t>(file)];
        if (!text.count(file))
            text[file] = lines(readFile(src / name));
        const std::vector<std::string>& source = text[file];
        std::cout << "seams: " << (name.rfind("../", 0) == 0 ? name.substr(3) : name) << ":" << line << ": " << reason << ": "
                  << (line >= 1 && line <= static_cast<int>(source.size()) ? trimmed(source[line - 1]) : std::string())
                  << "\n";
    }
    const size_t preprocessed = static_cast<size_t>(
        std::count_if(reached.begin(), reached.end(), [&](int f) { return checked(f); }));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "seams: read " << written.size() << " files as written and " << preprocessed
              << " of them after the preprocessor too (" << units.size() << " translation units, "
              << static_cast<int>(seconds * 10) / 10.0 << " s)\n";
    if (!faults.empty()) {
        std::cout << faults.size() << " line(s) past the seams in " << written.size() << " files\n";
        return 1;
    }
    std::cout << "seams: the clock and the dialogs only through the seams, menus, their items and the status-bar"
                 " panels by their handles\n";
    return 0;
}
