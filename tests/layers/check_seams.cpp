// Fails when code outside platform/ goes past the seams (docs/seams.md): reads the clock itself
// instead of the clock seam (platform/runtime/Clock.h), opens a dialog or a modal loop itself
// instead of the prompts and modal shows (platform/ui/), or reaches a menu, a menu item or a status-bar
// panel otherwise than by the handle it got when it made it (a renamed one would escape the lookup,
// or crash it).
//
// It reads the tokens the compiler reads, not lines: comments are dropped, a string or character
// literal is one token (its text is searched for SQLite's 'now' only), and a call spread over lines
// or spaced out is the same call.
//   zefra-check-seams <src folder>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Kind { Identifier, Number, Text, Character, Punctuator };

struct Token {
    Kind kind;
    std::string text; // a literal's text between its quotes, escapes of quotes undone
    int line;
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

std::vector<Token> tokenize(const std::string& source)
{
    // Line splices go first, as in the compiler, so that a comment continued by a backslash goes on.
    std::string s;
    std::vector<int> lineAt;
    int line = 1;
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

    std::vector<Token> tokens;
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
                tokens.push_back({Kind::Text, s.substr(open + 1, stop - open - 1), here});
                i = end == std::string::npos ? s.size() : end + close.size();
            } else if (encoding && (at(j) == '"' || at(j) == '\'')) {
                std::string text;
                i = quoted(s, j, text);
                tokens.push_back({at(j) == '"' ? Kind::Text : Kind::Character, text, here});
            } else {
                tokens.push_back({Kind::Identifier, word, here});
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
            tokens.push_back({Kind::Number, s.substr(i, j - i), here});
            i = j;
        } else if (c == '"' || c == '\'') {
            std::string text;
            i = quoted(s, i, text);
            tokens.push_back({c == '"' ? Kind::Text : Kind::Character, text, here});
        } else if ((c == ':' && at(i + 1) == ':') || (c == '-' && at(i + 1) == '>')) {
            tokens.push_back({Kind::Punctuator, s.substr(i, 2), here});
            i += 2;
        } else {
            // Every other punctuator one character at a time, so that each > closes one template.
            tokens.push_back({Kind::Punctuator, std::string(1, c), here});
            ++i;
        }
    }
    return tokens;
}

const std::set<std::string> kClockReads = {"currentDateTime", "currentDateTimeUtc", "currentMSecsSinceEpoch",
                                           "currentSecsSinceEpoch", "system_clock", "CLOCK_REALTIME",
                                           "gettimeofday", "localtime", "localtime_r", "localtime_s"};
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

class FileCheck {
public:
    FileCheck(std::string file, std::vector<Token> tokens) : file_(std::move(file)), t_(std::move(tokens))
    {
        learnDeclarations();
    }

    std::map<int, std::string> faults()
    {
        for (size_t k = 0; k < t_.size(); ++k) {
            if (t_[k].kind == Kind::Text)
                checkSql(k);
            else if (t_[k].kind == Kind::Identifier)
                checkName(k);
            else if (is(k, "("))
                checkCStyleCast(k);
        }
        return faults_;
    }

private:
    static constexpr const char* kClock = "reads the clock outside the clock seam";
    static constexpr const char* kDialog = "opens a dialog or modal loop outside the UI seams";
    static constexpr const char* kLookup = "finds a menu or menu item by name instead of keeping its handle";
    static constexpr const char* kChildren =
        "finds menus, menu items or status-bar panels among a window's children instead of keeping their handles";
    static constexpr const char* kCast = "casts to a menu, menu item or status-bar panel instead of keeping its handle";

    bool is(size_t k, const char* text) const
    {
        return k < t_.size() && (t_[k].kind == Kind::Identifier || t_[k].kind == Kind::Punctuator)
               && t_[k].text == text;
    }
    bool identifier(size_t k) const { return k < t_.size() && t_[k].kind == Kind::Identifier; }
    bool number(size_t k) const { return k < t_.size() && t_[k].kind == Kind::Number; }
    // k - 1, or past the end for the first token.
    static size_t before(size_t k) { return k == 0 ? static_cast<size_t>(-1) : k - 1; }

    void fault(size_t k, const char* reason) { faults_.emplace(t_[k].line, reason); }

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
    bool names(size_t from, size_t to, const std::set<std::string>& words) const
    {
        for (size_t j = from; j < to && j < t_.size(); ++j)
            if (identifier(j) && words.count(t_[j].text))
                return true;
        return false;
    }

    // The names this file declares with a whole-number or a text type (its scopes are not told apart).
    void learnDeclarations()
    {
        for (size_t k = 0; k < t_.size(); ++k) {
            if (!identifier(k))
                continue;
            const bool whole = kWholeNumberTypes.count(t_[k].text) > 0;
            const bool text = kTextTypes.count(t_[k].text) > 0;
            if (is(k, "auto") && identifier(k + 1) && is(k + 2, "=") && number(k + 3)) {
                wholeNumbers_.insert(t_[k + 1].text);
                continue;
            }
            if (!whole && !text)
                continue;
            size_t j = k + 1;
            while (is(j, "const") || is(j, "&") || is(j, "*") || (identifier(j) && kWholeNumberTypes.count(t_[j].text)))
                ++j;
            if (identifier(j))
                (whole ? wholeNumbers_ : texts_).insert(t_[j].text);
        }
    }

    // SQLite's 'now' in a literal, adjacent literals read as one.
    void checkSql(size_t k)
    {
        if (k > 0 && t_[k - 1].kind == Kind::Text)
            return;
        std::string sql;
        for (size_t j = k; j < t_.size() && t_[j].kind == Kind::Text; ++j)
            sql += t_[j].text;
        std::transform(sql.begin(), sql.end(), sql.begin(), [](unsigned char c) { return std::tolower(c); });
        if (sql.find("'now'") != std::string::npos || sql.find("\"now\"") != std::string::npos)
            fault(k, kClock);
    }

    void checkName(size_t k)
    {
        const std::string& w = t_[k].text;
        const size_t p = before(k);
        const size_t pp = before(p);
        if (kClockReads.count(w) || (w == "currentDate" && is(p, "::") && is(pp, "QDate"))
            || (w == "currentTime" && is(p, "::") && is(pp, "QTime"))) {
            fault(k, kClock);
        } else if (w == "time" && is(k + 1, "(") && readsTime(k)) {
            fault(k, kClock);
        } else if (kDialogs.count(w)) {
            fault(k, kDialog);
        } else if (w == "exec") {
            checkExec(k);
        } else if ((w == "findChild" || w == "findChildren") && is(k + 1, "<")) {
            if (names(k + 2, closing(k + 1, "<", ">"), kHandled))
                fault(k, kChildren);
        } else if (kCasts.count(w) && is(k + 1, "<") && (w != "value" || is(p, ".") || is(p, "->"))) {
            if (names(k + 2, closing(k + 1, "<", ">"), kHandled))
                fault(k, kCast);
        } else if (w == "findMenuItem") {
            fault(k, kLookup);
        } else if (w == "item" && is(k + 1, "(") && called(k)) {
            checkItem(k);
        }
    }

    // time(nullptr), time(NULL), time(0), time(&t), std::time(...): not a member called time.
    bool readsTime(size_t k) const
    {
        const size_t p = before(k);
        if (is(p, ".") || is(p, "->") || !called(k))
            return false;
        if (is(p, "::") && identifier(before(p)) && !is(before(p), "std"))
            return false;
        const size_t a = k + 2;
        if (is(a, "&"))
            return true;
        const bool none = is(a, "nullptr") || is(a, "NULL") || (number(a) && t_[a].text == "0");
        return none && is(a + 1, ")");
    }

    void checkExec(size_t k)
    {
        const size_t p = before(k);
        const size_t pp = before(p);
        if (is(p, "::")) {
            if (!(identifier(pp) && kApplications.count(t_[pp].text)))
                fault(k, kDialog);
        } else if (is(p, ".") || is(p, "->")) {
            if (!(identifier(pp) && kLoopsAllowed.count({file_, t_[pp].text})))
                fault(k, kDialog);
        } else if (is(k + 1, "(") && called(k)) {
            fault(k, kDialog);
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

    // A text, or a name the file declares as one (not what is asked of it: name.size()).
    bool text(size_t from, size_t to) const
    {
        for (size_t j = from; j < to; ++j) {
            if (t_[j].kind == Kind::Text)
                return true;
            if (!identifier(j))
                continue;
            const bool asked = is(j + 1, "(") || is(j + 1, ".") || is(j + 1, "->");
            if (kTextMakers.count(t_[j].text) || kTextTypes.count(t_[j].text) || (texts_.count(t_[j].text) && !asked))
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
            if (identifier(j) && (wholeNumbers_.count(x.text) || is(j + 1, ".") || is(j + 1, "->")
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
        if (!(identifier(j) && kHandled.count(t_[j].text)))
            return;
        ++j;
        while (is(j, "*") || is(j, "const") || is(j, "&"))
            ++j;
        if (is(j, ")") && (identifier(j + 1) || is(j + 1, "(")) && !is(j + 1, "const") && !is(j + 1, "override")
            && !is(j + 1, "noexcept") && !is(j + 1, "final"))
            fault(k, kCast);
    }

    std::string file_;
    std::vector<Token> t_;
    std::set<std::string> wholeNumbers_;
    std::set<std::string> texts_;
    std::map<int, std::string> faults_; // the first reason of each line
};

std::vector<std::string> lines(const std::string& source)
{
    std::vector<std::string> out;
    std::istringstream in(source);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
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
    if (argc != 2 || !fs::is_directory(argv[1])) {
        std::cerr << "usage: zefra-check-seams <src folder>\n";
        return 2;
    }
    const fs::path src = fs::absolute(argv[1]);
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            files.push_back(entry.path().lexically_relative(src).generic_string());
    }
    std::sort(files.begin(), files.end());

    int faults = 0;
    for (const std::string& f : files) {
        if (f.rfind("platform/", 0) == 0)
            continue;
        std::ifstream in(src / f, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string source = buffer.str();
        const std::vector<std::string> text = lines(source);
        for (const auto& [line, reason] : FileCheck(f, tokenize(source)).faults()) {
            std::cout << "seams: " << f << ":" << line << ": " << reason << ": "
                      << (line <= static_cast<int>(text.size()) ? trimmed(text[line - 1]) : std::string()) << "\n";
            ++faults;
        }
    }
    if (faults > 0) {
        std::cout << faults << " line(s) past the seams in " << files.size() << " files\n";
        return 1;
    }
    std::cout << "seams: " << files.size()
              << " files, the clock and the dialogs only through the seams, menus, their items and the status-bar"
                 " panels by their handles\n";
    return 0;
}
