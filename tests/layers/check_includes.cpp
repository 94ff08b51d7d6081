// Fails when a file under src/ compiles only beside others: the build compiles most sources in unity
// batches, where a file that lacks an include gets it from a file before it in its batch, so the
// mistake shows only when the batches change. Each source of a batch but its first (which nothing
// precedes) is compiled on its own (a syntax check) with its batch's own flags from the build's
// compile_commands.json, precompiled header included; a source's own header is its first include,
// so that checks the header too. A header that heads no source of its own is compiled on its own
// with the flags of its folder's library. The sources the build compiles one by one (the windows)
// need nothing more.
//   zefra-check-includes <src folder> <compile_commands.json> [<part>/<parts>]
// A part takes every parts-th of the compiles, so that the parts can run side by side.
#include "compile_commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folder under src/ whose library builds the file: its first component.
std::string libraryOf(const fs::path& relative) { return relative.begin()->generic_string(); }

// The headers under src/ that some source includes first (by its path from src/ or from its folder).
std::set<fs::path> headersFirstIncluded(const fs::path& src, const std::vector<fs::path>& sources)
{
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::set<fs::path> out;
    for (const fs::path& source : sources) {
        std::istringstream in(commands::readFile(src / source));
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, include))
                continue;
            for (const fs::path& candidate : {fs::path(m[1].str()), source.parent_path() / m[1].str()})
                if (fs::exists(src / candidate))
                    out.insert(candidate.lexically_normal());
            break;
        }
    }
    return out;
}

struct Compile {
    fs::path file; // relative to src/
    std::string directory;
    std::vector<std::string> arguments;
};

} // namespace

int main(int argc, char** argv)
{
    size_t part = 1;
    size_t parts = 1;
    if (argc == 4 && std::sscanf(argv[3], "%zu/%zu", &part, &parts) != 2)
        parts = 0;
    if (argc < 3 || argc > 4 || !fs::is_directory(argv[1]) || !fs::is_regular_file(argv[2]) || part < 1
        || part > parts) {
        std::cerr << "usage: zefra-check-includes <src folder> <compile_commands.json> [<part>/<parts>]\n";
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const fs::path src = fs::weakly_canonical(fs::absolute(argv[1]));
    const auto under = [&](const fs::path& p) -> std::optional<fs::path> {
        const fs::path relative = p.lexically_normal().lexically_relative(src);
        if (relative.empty() || *relative.begin() == "..")
            return std::nullopt;
        return relative;
    };
    const std::optional<std::vector<commands::Command>> all = commands::load(argv[2]);
    if (!all) {
        std::cerr << "includes: " << argv[2] << " is no list of compile commands\n";
        return 2;
    }

    // Each source of a unity batch with its batch's flags, the batch file swapped for it; and a
    // batch's flags (or a lone source's) for each library.
    std::vector<Compile> compiles;
    std::map<std::string, const commands::Command*> flagsOf;
    std::vector<fs::path> sources;
    for (const commands::Command& c : *all) {
        const std::vector<fs::path> members = commands::unityMembers(c.path());
        if (members.empty()) {
            if (const auto relative = under(c.path())) {
                sources.push_back(*relative);
                flagsOf.emplace(libraryOf(*relative), &c);
            }
            continue;
        }
        for (const fs::path& member : members) {
            const auto relative = under(member);
            if (!relative)
                continue;
            sources.push_back(*relative);
            flagsOf.emplace(libraryOf(*relative), &c);
            if (member == members.front())
                continue; // compiled alone in its batch already
            Compile alone{*relative, c.directory, {}};
            for (const std::string& a : commands::withoutOutput(c.arguments))
                alone.arguments.push_back(a == c.file || fs::path(a) == c.path() ? member.string() : a);
            alone.arguments.push_back("-fsyntax-only");
            compiles.push_back(std::move(alone));
        }
    }
    if (sources.empty()) {
        std::cerr << "includes: " << argv[2] << " compiles no file of " << src.string() << "\n";
        return 2;
    }

    // The headers no source checks by including them first, each included alone after the flags'
    // own (the precompiled header first), into an empty source.
    const std::set<fs::path> checkedFirst = headersFirstIncluded(src, sources);
    std::vector<std::string> failures;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".h")
            continue;
        const fs::path relative = entry.path().lexically_relative(src);
        if (checkedFirst.count(relative) || std::distance(relative.begin(), relative.end()) < 2)
            continue; // headed by its source, or src/pch.h, the precompiled header itself
        const auto flags = flagsOf.find(libraryOf(relative));
        if (flags == flagsOf.end()) {
            compiles.push_back({relative, {}, {}}); // no flags to compile it with
            continue;
        }
        const commands::Command& c = *flags->second;
        Compile alone{relative, c.directory, {}};
        for (const std::string& a : commands::withoutOutput(c.arguments))
            if (a != c.file && fs::path(a) != c.path())
                alone.arguments.push_back(a);
        for (const char* a : {"-fsyntax-only", "-include"})
            alone.arguments.push_back(a);
        alone.arguments.push_back(entry.path().string());
        for (const char* a : {"-x", "c++", "/dev/null"})
            alone.arguments.push_back(a);
        compiles.push_back(std::move(alone));
    }
    std::sort(compiles.begin(), compiles.end(), [](const Compile& a, const Compile& b) { return a.file < b.file; });
    std::vector<Compile> mine;
    for (size_t i = part - 1; i < compiles.size(); i += parts)
        mine.push_back(std::move(compiles[i]));
    compiles = std::move(mine);

    std::mutex mutex;
    commands::sideBySide(compiles.size(), [&](size_t i) {
        const Compile& c = compiles[i];
        if (c.arguments.empty()) {
            std::lock_guard<std::mutex> lock(mutex);
            failures.push_back(c.file.generic_string() + ": no compile command of its folder's library");
            return;
        }
        const commands::Run r = commands::run(c.directory, c.arguments);
        if (r.status == 0)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        failures.push_back(c.file.generic_string() + " does not compile on its own:\n" + r.err);
    });
    std::sort(failures.begin(), failures.end());
    for (const std::string& f : failures)
        std::cout << "includes: " << f << "\n";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "includes: compiled " << compiles.size() << " files on their own ("
              << static_cast<int>(seconds * 10) / 10.0 << " s)\n";
    if (!failures.empty()) {
        std::cout << "includes: " << failures.size() << " file(s) include less than they use\n";
        return 1;
    }
    std::cout << "includes: every source and header includes what it uses\n";
    return 0;
}
