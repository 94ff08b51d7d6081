// Fails when a file under src/ compiles only beside others: the build compiles most sources in unity
// batches, where a file that lacks an include gets it from a file before it in its batch, so the
// mistake shows only when the batches change. Each source of a batch but its first (which nothing
// precedes) is compiled on its own (a syntax check) with its batch's own flags from the build's
// compile_commands.json, precompiled header included; a source's own header is its first include,
// so that checks the header too. A header that heads no source of its own is compiled on its own
// with the flags of its folder's library. The sources the build compiles one by one (the windows)
// need nothing more.
//   zefra-check-includes <src folder> <compile_commands.json> [<part>/<parts>]
//                        [--launcher <program> | --remember <folder>]
// A part takes every parts-th of the compiles, so that the parts can run side by side. A file whose
// compile passed is not compiled again while what the compile would read is the same, in either of
// two ways. Through the build's compiler launcher (ccache): it remembers a compile that passed by
// everything the compile reads, as it does the build's own, in its cache that outlives the build
// folder, and answers it again in a hundredth of the compile; a refusal it never keeps. Or, without
// one, in a folder to remember in: the file after the preprocessor (a tenth of a compile, the
// precompiled header named, not read), the arguments, the compiler and the precompiled header it
// names.
#include "compile_commands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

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

// A file's size and time of its last change, or nothing when there is no such file.
std::string stamp(const fs::path& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    const auto changed = fs::last_write_time(path, error);
    if (error)
        return {};
    return std::to_string(size) + "@" + std::to_string(changed.time_since_epoch().count());
}

// The program a command run in directory runs, found as the shell finds it, symbolic links followed.
fs::path program(const std::string& directory, const std::string& name)
{
    std::error_code error;
    if (name.find('/') != std::string::npos)
        return fs::canonical(fs::path(directory) / name, error);
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path found = fs::canonical(fs::path(folder) / name, error);
        if (!error)
            return found;
    }
    return {};
}

// What a compile reads, told in 128 bits (two unrelated hashes of 64): its arguments, its compiler,
// its file after the preprocessor and the precompiled header that output names. Nothing when the
// preprocessor fails (the compile says why).
std::string fingerprint(const Compile& c)
{
    std::vector<std::string> preprocess;
    for (const std::string& a : c.arguments) {
        if (a != "-fsyntax-only") {
            preprocess.push_back(a);
            continue;
        }
        preprocess.push_back("-E");
        preprocess.push_back("-fpch-preprocess"); // the header's name, not its text
    }
    const commands::Run r = commands::run(c.directory, preprocess);
    if (r.status != 0)
        return {};
    std::string read = stamp(program(c.directory, c.arguments.front()));
    for (const std::string& a : c.arguments)
        read += '\0' + a;
    static const std::string pragma = "#pragma GCC pch_preprocess \"";
    for (size_t at = r.out.find(pragma); at != std::string::npos; at = r.out.find(pragma, at + 1)) {
        const size_t open = at + pragma.size();
        const fs::path header = r.out.substr(open, r.out.find('"', open) - open);
        read += '\0' + stamp(header.is_absolute() ? header : fs::path(c.directory) / header);
    }
    read += '\0' + r.out;
    std::uint64_t fnv = 14695981039346656037ull;
    for (const unsigned char byte : read)
        fnv = (fnv ^ byte) * 1099511628211ull;
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(fnv),
                  static_cast<unsigned long long>(std::hash<std::string>()(read)));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    size_t part = 1;
    size_t parts = 1;
    fs::path remember;
    std::string launcher;
    bool usage = argc < 3 || !fs::is_directory(argv[1]) || !fs::is_regular_file(argv[2]);
    for (int i = 3; !usage && i < argc; ++i) {
        if (std::string_view(argv[i]) == "--remember" && i + 1 < argc)
            remember = fs::absolute(argv[++i]);
        else if (std::string_view(argv[i]) == "--launcher" && i + 1 < argc)
            launcher = argv[++i];
        else if (std::sscanf(argv[i], "%zu/%zu", &part, &parts) != 2)
            usage = true;
    }
    if (usage || part < 1 || part > parts || (!launcher.empty() && !remember.empty())) {
        std::cerr << "usage: zefra-check-includes <src folder> <compile_commands.json> [<part>/<parts>]"
                     " [--launcher <program> | --remember <folder>]\n";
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

    // Through the launcher each compile writes the files it read (-MD), from which ccache, told so
    // (CCACHE_DEPEND), learns them without running the preprocessor before a compile it cannot answer.
    fs::path depFolder;
    if (!launcher.empty()) {
        std::string pattern = (fs::temp_directory_path() / "zefra-includes-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            depFolder = pattern;
    }

    std::mutex mutex;
    std::atomic<size_t> unchanged{0};
    commands::sideBySide(compiles.size(), [&](size_t i) {
        const Compile& c = compiles[i];
        if (c.arguments.empty()) {
            std::lock_guard<std::mutex> lock(mutex);
            failures.push_back(c.file.generic_string() + ": no compile command of its folder's library");
            return;
        }
        // One file of what passed for each file checked: its fingerprint.
        const fs::path passed = remember / (c.file.generic_string() + ".passed");
        const std::string read = remember.empty() ? std::string() : fingerprint(c);
        if (!read.empty() && commands::readFile(passed) == read) {
            ++unchanged;
            return;
        }
        std::vector<std::string> arguments = c.arguments;
        if (!launcher.empty()) {
            arguments.insert(arguments.begin(), launcher);
            if (!depFolder.empty())
                for (const std::string& a : {std::string("-MD"), std::string("-MF"), (depFolder / (std::to_string(i) + ".d")).string()})
                    arguments.push_back(a);
        }
        const commands::Run r = commands::run(c.directory, arguments);
        if (r.status == 0) {
            if (!read.empty()) {
                std::error_code error;
                fs::create_directories(passed.parent_path(), error);
                std::ofstream(passed, std::ios::binary | std::ios::trunc) << read;
            }
            return;
        }
        if (!remember.empty()) {
            std::error_code error;
            fs::remove(passed, error);
        }
        std::lock_guard<std::mutex> lock(mutex);
        failures.push_back(c.file.generic_string() + " does not compile on its own:\n" + r.err);
    });
    if (!depFolder.empty()) {
        std::error_code error;
        fs::remove_all(depFolder, error);
    }
    std::sort(failures.begin(), failures.end());
    for (const std::string& f : failures)
        std::cout << "includes: " << f << "\n";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (launcher.empty())
        std::cout << "includes: compiled " << compiles.size() - unchanged << " files on their own, " << unchanged
                  << " unchanged since they passed (" << static_cast<int>(seconds * 10) / 10.0 << " s)\n";
    else
        std::cout << "includes: compiled " << compiles.size() << " files on their own through " << launcher << " ("
                  << static_cast<int>(seconds * 10) / 10.0 << " s)\n";
    if (!failures.empty()) {
        std::cout << "includes: " << failures.size() << " file(s) include less than they use\n";
        return 1;
    }
    std::cout << "includes: every source and header includes what it uses\n";
    return 0;
}
