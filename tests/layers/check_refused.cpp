// The compile-fail rows of a table, many to one compile (tests/layers/outside_platform.cmake): a
// generated file holds each row's statement or declaration on a line of its own, marked at its end
// with "// row", in a function of its own, so that the compiler's refusal of one row is told apart
// from the next. The file is compiled once (a syntax check, the precompiled header where the build
// has one); each row is then judged by the compiler's own words about its line alone.
//   zefra-check-refused compile <compile_commands.json> <file the build compiles> <rows file> <output>
//     Compiles the rows file with the build's command for the other file, that file swapped for it,
//     and writes what the compiler said into output. Passes when every error stands on a row's line:
//     the rest of the file (what such code may write) compiles.
//   zefra-check-refused show <output> <rows file> <line>
//     Prints what the compiler said about that line of the rows file: from its first error there up
//     to its next word on another place of that file. Fails when it said nothing there.
#include "compile_commands.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using commands::lines;

// Where a line of the compiler's output speaks of the rows file: its line, and whether it is an error.
struct Place {
    int line = 0; // 0: the file as a whole ("In function ...", "At global scope")
    bool error = false;
};

std::optional<Place> placeIn(const std::string& outputLine, const std::string& rowsName)
{
    static const std::regex located(R"(^(.*?):([0-9]+):[0-9]+: (error|warning|note): )");
    static const std::regex context(R"(^(.*?): (In |At ))");
    std::smatch m;
    if (std::regex_search(outputLine, m, located)) {
        if (fs::path(m[1].str()).filename() != rowsName)
            return std::nullopt;
        return Place{std::stoi(m[2].str()), m[3].str() == "error"};
    }
    if (std::regex_search(outputLine, m, context) && fs::path(m[1].str()).filename() == rowsName)
        return Place{0, false};
    return std::nullopt;
}

int compile(const fs::path& json, const fs::path& built, const fs::path& rows, const fs::path& output)
{
    const std::optional<std::vector<commands::Command>> all = commands::load(json);
    if (!all) {
        std::cerr << "refused: " << json.string() << " is no list of compile commands\n";
        return 2;
    }
    const commands::Command* command = nullptr;
    for (const commands::Command& c : *all)
        if (fs::weakly_canonical(c.path()) == fs::weakly_canonical(built))
            command = &c;
    if (!command) {
        std::cerr << "refused: " << json.string() << " has no command for " << built.string() << "\n";
        return 2;
    }
    std::vector<std::string> arguments;
    for (const std::string& a : commands::withoutOutput(command->arguments))
        arguments.push_back(a == command->file || fs::path(a) == command->path() ? rows.string() : a);
    for (const char* a : {"-fsyntax-only", "-fdiagnostics-color=never"})
        arguments.push_back(a);
    const commands::Run r = commands::run(command->directory, arguments);
    std::ofstream(output, std::ios::binary | std::ios::trunc) << r.out << r.err;

    std::set<int> rowLines;
    const std::vector<std::string> source = lines(commands::readFile(rows));
    for (size_t i = 0; i < source.size(); ++i)
        if (source[i].size() >= 6 && source[i].compare(source[i].size() - 6, 6, "// row") == 0)
            rowLines.insert(static_cast<int>(i) + 1);
    int stray = 0;
    const std::string rowsName = rows.filename().string();
    for (const std::string& line : lines(r.out + r.err)) {
        static const std::regex anyError(R"(: (fatal )?error: )");
        if (!std::regex_search(line, anyError))
            continue;
        const std::optional<Place> at = placeIn(line, rowsName);
        if (at && at->error && rowLines.count(at->line))
            continue;
        std::cout << "refused: an error outside the rows: " << line << "\n";
        ++stray;
    }
    std::cout << "refused: " << rowLines.size() << " rows compiled in one, " << stray << " error(s) elsewhere\n";
    return stray == 0 && r.status != 127 ? 0 : 1;
}

int show(const fs::path& output, const fs::path& rows, int line)
{
    const std::string rowsName = rows.filename().string();
    bool within = false;
    bool said = false;
    for (const std::string& text : lines(commands::readFile(output))) {
        const std::optional<Place> at = placeIn(text, rowsName);
        if (at && (at->error || at->line == 0))
            within = at->error && at->line == line;
        if (!within)
            continue;
        std::cout << text << "\n";
        said = true;
    }
    if (!said)
        std::cout << "refused: the compiler said nothing of " << rowsName << ":" << line << "\n";
    return said ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 5 && a[0] == "compile")
        return compile(a[1], a[2], a[3], a[4]);
    if (a.size() == 4 && a[0] == "show")
        return show(a[1], a[2], std::stoi(a[3]));
    std::cerr << "usage: zefra-check-refused compile <compile_commands.json> <file the build compiles> <rows file> <output>\n"
                 "       zefra-check-refused show <output> <rows file> <line>\n";
    return 2;
}
