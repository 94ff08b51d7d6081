// The build's compile commands (compile_commands.json), for the checkers that read or compile the
// sources with the build's own flags: the commands, the files a unity batch holds, a command run
// with what it writes collected, and work shared out among the jobs ZEFRA_JOBS allows.
#pragma once

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace commands {

namespace fs = std::filesystem;

// One entry of the file. After Json::object() an entry that gives a command line instead of a list
// has it split into arguments, so users need to read just this field.
struct Command {
    std::string directory;
    std::vector<std::string> arguments;
    std::string file;

    // A relative file is resolved against directory, not against the checker's own working
    // directory: directory /b and file src/a.cpp give /b/src/a.cpp.
    fs::path path() const { return fs::path(file).is_absolute() ? fs::path(file) : fs::path(directory) / file; }
};

// Enough of JSON for compile_commands.json: objects, arrays, strings and the plain values.
class Json {
public:
    explicit Json(std::string text) : s_(std::move(text)) {}

    // Gives the whole list or nothing: the first thing out of place ends the parse with nullopt,
    // as does empty text, while "[]" is a valid empty list. The cursor isn't rewound, so a Json
    // object is good for one call.
    std::optional<std::vector<Command>> commands()
    {
        std::vector<Command> out;
        space();
        if (!take('['))
            return std::nullopt;
        space();
        if (take(']'))
            return out;
        do {
            space();
            Command c;
            if (!object(c))
                return std::nullopt;
            out.push_back(std::move(c));
            space();
        } while (take(','));
        if (!take(']'))
            return std::nullopt;
        return out;
    }

private:
    void space()
    {
        // The cast matters: isspace is undefined for a negative char, which a byte of UTF-8 text
        // can be.
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])))
            ++i_;
    }
    // Moves the cursor only on a match, so after a failed take the caller can try another
    // alternative at the same place.
    bool take(char c)
    {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // Appends the decoded text to out without clearing it first. A string whose closing quote is
    // missing fails at the final take.
    bool string(std::string& out)
    {
        if (!take('"'))
            return false;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (c == '\\' && i_ < s_.size()) {
                c = s_[i_++];
                switch (c) {
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                case 'r': c = '\r'; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case 'u': {
                    const unsigned code = static_cast<unsigned>(std::stoul(s_.substr(i_, 4), nullptr, 16));
                    i_ += 4;
                    c = code < 0x80 ? static_cast<char>(code) : '?';
                    break;
                }
                // An escaped quote, backslash or slash stands for itself.
                default: break;
                }
            }
            out += c;
        }
        return take('"');
    }
    // Any value, skipped.
    bool skip()
    {
        space();
        std::string ignored;
        if (i_ < s_.size() && s_[i_] == '"')
            return string(ignored);
        if (take('[') || take('{')) {
            // take() has already moved past the bracket, so the one that was opened is the
            // character before the cursor.
            const char close = s_[i_ - 1] == '[' ? ']' : '}';
            space();
            if (take(close))
                return true;
            do {
                space();
                // In an object a key and a colon come before each value; the comma operator lets
                // spaces pass between the two. An array goes straight to the value.
                if (close == '}' && (!string(ignored) || (space(), !take(':'))))
                    return false;
                if (!skip())
                    return false;
                space();
            } while (take(','));
            return take(close);
        }
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || std::strchr("+-.", s_[i_])))
            ++i_;
        return true;
    }
    bool object(Command& c)
    {
        if (!take('{'))
            return false;
        space();
        if (take('}'))
            return true;
        // Held back until the object ends, because keys may come in any order and a list of
        // arguments has precedence over it.
        std::string command;
        do {
            space();
            std::string key;
            if (!string(key))
                return false;
            space();
            if (!take(':'))
                return false;
            space();
            bool ok = true;
            if (key == "directory")
                ok = string(c.directory);
            else if (key == "file")
                ok = string(c.file);
            else if (key == "command")
                ok = string(command);
            else if (key == "arguments") {
                ok = take('[');
                space();
                if (ok && !take(']')) {
                    do {
                        space();
                        std::string a;
                        ok = string(a);
                        c.arguments.push_back(std::move(a));
                        space();
                    } while (ok && take(','));
                    ok = ok && take(']');
                }
            } else
                ok = skip();
            if (!ok)
                return false;
            space();
        } while (take(','));
        if (c.arguments.empty())
            c.arguments = words(command);
        return take('}');
    }
    // A command line split as the shell splits it.
    static std::vector<std::string> words(const std::string& line)
    {
        std::vector<std::string> out;
        std::string word;
        // Tells an empty quoted word from no word at all: a '' gives two words, the second empty.
        bool inWord = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                if (inWord)
                    out.push_back(word);
                word.clear();
                inWord = false;
            } else if (c == '\'') {
                inWord = true;
                for (++i; i < line.size() && line[i] != '\''; ++i)
                    word += line[i];
            } else if (c == '"') {
                inWord = true;
                for (++i; i < line.size() && line[i] != '"'; ++i) {
                    // Inside double quotes a backslash escapes only these four characters; before
                    // any other it stays, so "a\d" keeps its backslash.
                    if (line[i] == '\\' && i + 1 < line.size() && std::strchr("\"\\$`", line[i + 1]))
                        ++i;
                    word += line[i];
                }
            } else if (c == '\\' && i + 1 < line.size()) {
                inWord = true;
                word += line[++i];
            } else {
                inWord = true;
                // Quoted and plain pieces that touch build one word: -DX="a b" becomes the single
                // argument -DX=a b.
                word += c;
            }
        }
        if (inWord)
            out.push_back(word);
        return out;
    }

    std::string s_;
    // Index of the next character to read, shared by all the parsing methods.
    size_t i_ = 0;
};

// A file that can't be opened gives an empty string, which load() then turns into nullopt.
inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The text's lines, without their line breaks.
inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // A final line break adds no empty line, and a last line without one still counts.
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The compile's arguments without its output (-o, -c) and its dependency files.
inline std::vector<std::string> withoutOutput(const std::vector<std::string>& compile)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < compile.size(); ++i) {
        const std::string& a = compile[i];
        // These options have their value in the next argument, so both go. For example, g++ -c
        // a.cpp -o a.o -MD -MF a.d leaves g++ a.cpp.
        if (a == "-o" || a == "-MF" || a == "-MT" || a == "-MQ")
            ++i;
        else if (a != "-c" && a != "-MD" && a != "-MMD" && a.rfind("-o", 0) != 0)
            out.push_back(a);
    }
    return out;
}

inline std::optional<std::vector<Command>> load(const fs::path& json) { return Json(readFile(json)).commands(); }

// The files a unity batch (CMake's unity_N_cxx.cxx) holds, as it includes them by their absolute
// paths; none for any other file.
inline std::vector<fs::path> unityMembers(const fs::path& file)
{
    std::vector<fs::path> out;
    if (file.filename().string().rfind("unity_", 0) != 0)
        return out;
    const std::string unity = readFile(file);
    for (size_t at = unity.find("#include \""); at != std::string::npos; at = unity.find("#include \"", at + 1)) {
        // Ten characters are the length of the searched text up to and including its opening
        // quote, so open is where the path starts.
        const size_t open = at + 10;
        out.emplace_back(unity.substr(open, unity.find('"', open) - open));
    }
    return out;
}

// A status of -1 means no process was started, with the reason in err; 127 also stands for a
// directory or program that couldn't be entered or started, and 128 for an end by signal.
struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs arguments in directory and collects what it writes.
inline Run run(const std::string& directory, const std::vector<std::string>& arguments)
{
    Run r;
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        r.err = std::strerror(errno);
        return r;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // The originals are closed once duplicated, so that the command holds no spare pipe ends.
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        if (chdir(directory.c_str()) != 0)
            _exit(127);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Returns only on failure. _exit then ends the child without flushing the stream buffers
        // it copied from the parent, which would otherwise be written twice.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent must give up its write ends, or the reads below would never see the end of the
    // output.
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        r.err = std::strerror(errno);
        return r;
    }
    // Both pipes are watched together: reading one to its end first could hang once the command
    // fills the other and blocks.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&r.out, &r.err};
    int open = 2;
    char buffer[1 << 16];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // poll skips a negative descriptor, which marks a finished pipe. A hang-up still leads
            // to a read, so data left in the pipe is collected before read gives 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0)
            close(f.fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return r;
}

// ZEFRA_JOBS when it is a whole number, else every core.
inline unsigned jobs()
{
    if (const char* setting = std::getenv("ZEFRA_JOBS")) {
        char* end = nullptr;
        const long n = std::strtol(setting, &end, 10);
        // The whole text must be a positive number: "4" is taken, while "4x", "0" and "-2" fall
        // through to the core count.
        if (end != setting && *end == '\0' && n > 0)
            return static_cast<unsigned>(n);
    }
    // hardware_concurrency may give 0 when it can't tell, hence the floor of one.
    return std::max(1u, std::thread::hardware_concurrency());
}


// Calls work(0) … work(count - 1) on as many threads as jobs() allows.
inline void sideBySide(size_t count, const std::function<void(size_t)>& work)
{
    // The shared counter hands out each index once, whichever thread asks. Calls overlap and
    // finish in no fixed order, so work must guard what it shares.
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        for (size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> threads;
    // No more threads than items: 3 items with 8 jobs start 3 threads, and a count of 0 starts
    // none.
    for (size_t n = std::min<size_t>(jobs(), count); n > 0; --n)
        threads.emplace_back(worker);
    for (std::thread& t : threads)
        t.join();
}

} // namespace commands
