// Fails when a file under src/ compiles only beside others: the build compiles most sources in unity
// batches, where a file that lacks an include gets it from a file before it in its batch, so the
// mistake shows only when the batches change. Each source of a batch but its first (which nothing
// precedes) is compiled on its own (a syntax check) with its batch's own flags from the build's
// compile_commands.json, precompiled header included; a source's own header is its first include,
// so that checks the header too. A header that heads no source of its own is compiled on its own
// with the flags of its folder's library. The sources the build compiles one by one (the windows)
// need nothing more.
//   zefra-check-includes <src folder> <compile_commands.json> [<part>/<parts>]
//                        [--launcher <program> | --remember <folder>] [--clang <clang++> <folder> [--setup]]
// A part takes every parts-th of the compiles, so that the parts can run side by side. A file whose
// compile passed is not compiled again while what the compile would read is the same, in either of
// two ways. Through the build's compiler launcher (ccache): it remembers a compile that passed by
// everything the compile reads, as it does the build's own, in its cache that outlives the build
// folder, and answers it again in a hundredth of the compile; a refusal it never keeps. Or, without
// one, in a folder to remember in: the file after the preprocessor (a tenth of a compile, the
// precompiled header named, not read), the arguments, the compiler and the precompiled header it
// names.
// With --clang the compiles are clang's, the build's arguments for GCC told to it, its own precompiled
// header (built into the folder, by --setup once for all parts) standing for the build's: loading
// GCC's costs half a second a compile, and clang's, its templates instantiated once in it, a fraction.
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
    const commands::Command* from = nullptr; // whose flags it takes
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

// A text's two unrelated hashes of 64 bits, in hex.
std::string hash128(const std::string& text)
{
    std::uint64_t fnv = 14695981039346656037ull;
    for (const unsigned char byte : text)
        fnv = (fnv ^ byte) * 1099511628211ull;
    char out[40];
    std::snprintf(out, sizeof out, "%016llx%016llx", static_cast<unsigned long long>(fnv),
                  static_cast<unsigned long long>(std::hash<std::string>()(text)));
    return out;
}

// GCC's options that clang does not know (an unknown warning option is an error under -Werror).
const std::set<std::string> gccOnly = {"-Wno-subobject-linkage"};
// Clang's warnings that GCC has not, off: the check is about includes, and GCC's build warns as it
// should. A `|` of two bools that must both be evaluated is meant.
const std::vector<std::string> clangOff = {"-Wno-bitwise-instead-of-logical"};

// A batch's flags: its compile's arguments without its output and its file.
std::vector<std::string> batchFlags(const commands::Command& c)
{
    std::vector<std::string> out;
    for (const std::string& a : commands::withoutOutput(c.arguments))
        if (a != c.file && fs::path(a) != c.path())
            out.push_back(a);
    return out;
}

// The header the flags include that the build precompiled for GCC (its .gch beside it), or nothing.
std::string precompiledHeader(const std::vector<std::string>& flags)
{
    for (size_t i = 0; i + 1 < flags.size(); ++i)
        if (flags[i] == "-include" && fs::exists(flags[i + 1] + ".gch"))
            return flags[i + 1];
    return {};
}

// Clang's precompiled header in place of the build's, for the batches whose flags clang's check of a
// precompiled header accepts alike: it refuses another language dialect or code model (-fPIC), or a
// macro the command line defines otherwise, but not other include folders, warnings, or macros the
// header was built without; so it is built with the macros all of them define.
struct ClangPch {
    std::string header; // the build's, for GCC
    std::string directory;
    std::vector<std::string> build;
    fs::path output;
};

// What of the flags clang's check of a precompiled header compares.
std::string pchKey(const std::vector<std::string>& flags, const std::string& header)
{
    std::string key = header;
    for (size_t i = 1; i < flags.size(); ++i) {
        const std::string& a = flags[i];
        if (a == "-isystem" || a == "-include") {
            ++i;
            continue;
        }
        if (a.rfind("-D", 0) == 0 || a.rfind("-I", 0) == 0 || a.rfind("-W", 0) == 0)
            continue;
        key += '\0' + a;
    }
    return key;
}

// The flags for clang++: the program, without GCC's own options, the build's precompiled header
// replaced by clang's.
std::vector<std::string> clangFlags(const std::vector<std::string>& flags, const std::string& clang, const ClangPch* pch)
{
    std::vector<std::string> out{clang};
    for (size_t i = 1; i < flags.size(); ++i) {
        if (gccOnly.count(flags[i]))
            continue;
        if (pch && flags[i] == "-include" && i + 1 < flags.size() && flags[i + 1] == pch->header) {
            out.push_back("-include-pch");
            out.push_back(pch->output.string());
            ++i;
            continue;
        }
        out.push_back(flags[i]);
    }
    out.insert(out.end(), clangOff.begin(), clangOff.end()); // after the build's, which turn it on
    return out;
}

// Builds clang's precompiled header unless it is newer than the build's (rebuilt by the build when
// anything it reads changes); its name tells its arguments and compiler. The error, or nothing.
std::string makePch(const ClangPch& pch, const std::string& launcher)
{
    std::error_code error;
    const auto built = fs::last_write_time(pch.output, error);
    if (!error && built >= fs::last_write_time(pch.header + ".gch", error) && !error)
        return {};
    fs::create_directories(pch.output.parent_path(), error);
    // The header included, not compiled itself, so that its own pragmas hold as they do for GCC.
    fs::path wrapper = pch.output;
    wrapper.replace_extension(".hxx");
    std::ofstream(wrapper, std::ios::trunc) << "#include \"" << pch.header << "\"\n";
    const fs::path partial = pch.output.string() + "." + std::to_string(::getpid());
    std::vector<std::string> arguments;
    if (!launcher.empty())
        arguments.push_back(launcher);
    arguments.insert(arguments.end(), pch.build.begin(), pch.build.end());
    // Templates instantiated once here, not in every compile; no time stamp, so that ccache keeps it.
    for (const std::string& a : {std::string("-x"), std::string("c++-header"), wrapper.string(), std::string("-fpch-instantiate-templates"),
                                 std::string("-Xclang"), std::string("-fno-pch-timestamp"), std::string("-o"), partial.string()})
        arguments.push_back(a);
    const commands::Run r = commands::run(pch.directory, arguments);
    if (r.status != 0) {
        fs::remove(partial, error);
        return pch.output.string() + " does not build:\n" + r.err;
    }
    fs::rename(partial, pch.output, error);
    return error ? pch.output.string() + ": " + error.message() : std::string();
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
    for (size_t i = 0; i < c.arguments.size(); ++i) {
        read += '\0' + c.arguments[i];
        if (c.arguments[i] == "-include-pch" && i + 1 < c.arguments.size())
            read += '\0' + stamp(fs::path(c.directory) / c.arguments[i + 1]);
    }
    static const std::string pragma = "#pragma GCC pch_preprocess \"";
    for (size_t at = r.out.find(pragma); at != std::string::npos; at = r.out.find(pragma, at + 1)) {
        const size_t open = at + pragma.size();
        const fs::path header = r.out.substr(open, r.out.find('"', open) - open);
        read += '\0' + stamp(header.is_absolute() ? header : fs::path(c.directory) / header);
    }
    read += '\0' + r.out;
    return hash128(read);
}

} // namespace

int main(int argc, char** argv)
{
    size_t part = 1;
    size_t parts = 1;
    fs::path remember;
    std::string launcher;
    std::string clang;
    fs::path pchFolder;
    bool setup = false;
    bool usage = argc < 3 || !fs::is_directory(argv[1]) || !fs::is_regular_file(argv[2]);
    for (int i = 3; !usage && i < argc; ++i) {
        if (std::string_view(argv[i]) == "--remember" && i + 1 < argc)
            remember = fs::absolute(argv[++i]);
        else if (std::string_view(argv[i]) == "--launcher" && i + 1 < argc)
            launcher = argv[++i];
        else if (std::string_view(argv[i]) == "--clang" && i + 2 < argc) {
            clang = argv[++i];
            pchFolder = fs::absolute(argv[++i]);
        } else if (std::string_view(argv[i]) == "--setup")
            setup = true;
        else if (std::sscanf(argv[i], "%zu/%zu", &part, &parts) != 2)
            usage = true;
    }
    if (usage || part < 1 || part > parts || (!launcher.empty() && !remember.empty()) || (setup && clang.empty())) {
        std::cerr << "usage: zefra-check-includes <src folder> <compile_commands.json> [<part>/<parts>]"
                     " [--launcher <program> | --remember <folder>] [--clang <clang++> <folder> [--setup]]\n";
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
            Compile alone{*relative, c.directory, {}, &c};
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
        Compile alone{relative, c.directory, batchFlags(c), &c};
        for (const char* a : {"-fsyntax-only", "-include"})
            alone.arguments.push_back(a);
        alone.arguments.push_back(entry.path().string());
        for (const char* a : {"-x", "c++", "/dev/null"})
            alone.arguments.push_back(a);
        compiles.push_back(std::move(alone));
    }
    std::sort(compiles.begin(), compiles.end(), [](const Compile& a, const Compile& b) { return a.file < b.file; });

    // Clang's precompiled headers, one for each set of batches whose flags its check accepts alike
    // (chosen from all the compiles, so that every part names the same), then each compile told to
    // clang.
    std::vector<ClangPch> pchs;
    if (!clang.empty()) {
        std::map<std::string, size_t> pchByKey;
        std::map<const commands::Command*, size_t> pchOf;
        std::vector<std::vector<const commands::Command*>> sharing;
        for (const Compile& c : compiles) {
            if (!c.from || pchOf.count(c.from))
                continue;
            const std::vector<std::string> flags = batchFlags(*c.from);
            const std::string header = precompiledHeader(flags);
            if (header.empty())
                continue;
            const auto [at, added] = pchByKey.emplace(pchKey(flags, header), pchs.size());
            if (added) {
                pchs.push_back({header, c.from->directory, {}, {}});
                sharing.emplace_back();
            }
            pchOf[c.from] = at->second;
            sharing[at->second].push_back(c.from);
        }
        for (size_t p = 0; p < pchs.size(); ++p) {
            // The macros every batch sharing it defines alike; the rest each compile adds after it.
            std::set<std::string> common;
            for (const std::string& a : batchFlags(*sharing[p].front()))
                if (a.rfind("-D", 0) == 0)
                    common.insert(a);
            for (const commands::Command* c : sharing[p]) {
                const std::vector<std::string> flags = batchFlags(*c);
                const std::set<std::string> mine(flags.begin(), flags.end());
                for (auto it = common.begin(); it != common.end();)
                    it = mine.count(*it) ? std::next(it) : common.erase(it);
            }
            const std::vector<std::string> flags = clangFlags(batchFlags(*sharing[p].front()), clang, nullptr);
            for (size_t i = 0; i < flags.size(); ++i) {
                if (flags[i] == "-include" && i + 1 < flags.size() && flags[i + 1] == pchs[p].header)
                    ++i;
                else if (flags[i].rfind("-D", 0) != 0 || common.count(flags[i]))
                    pchs[p].build.push_back(flags[i]);
            }
            std::string named = stamp(program({}, clang)) + '\0' + pchs[p].header;
            for (const std::string& a : pchs[p].build)
                named += '\0' + a;
            pchs[p].output = pchFolder / (hash128(named) + ".pch");
        }
        for (Compile& c : compiles) {
            if (c.arguments.empty())
                continue;
            const auto p = c.from ? pchOf.find(c.from) : pchOf.end();
            c.arguments = clangFlags(c.arguments, clang, p == pchOf.end() ? nullptr : &pchs[p->second]);
        }
    }
    // Built here unless the setup did (or the build's changed since).
    for (const ClangPch& pch : pchs)
        if (const std::string error = makePch(pch, launcher); !error.empty()) {
            std::cout << "includes: " << error << "\n";
            return 1;
        }
    if (setup) {
        // Those of other flags or another compiler go.
        std::error_code error;
        std::set<fs::path> current;
        for (const ClangPch& pch : pchs)
            current.insert(pch.output.stem());
        for (const auto& entry : fs::directory_iterator(pchFolder, error))
            if (!current.count(entry.path().stem()))
                fs::remove(entry.path(), error);
        std::cout << "includes: " << pchs.size() << " precompiled header(s) for " << clang << " in " << pchFolder.string() << "\n";
        return 0;
    }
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
