/*
 * Turns script text into a flat list of commands and refuses the script at its first bad line.
 * loadScript reads the text and hands it to a Loader, which has parseScript cut it into lines and
 * parseLine turn each into a Command, then replaces includes by recursion. The reason for a
 * failure goes into a string passed down by reference while false travels up; parseScript puts the
 * file and line in front of it.
 */
#include "host/script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/trace.h"

namespace host {

namespace {

using Json = nlohmann::json;

// No '\n' here, since parseScript has already cut the text at it. '\r' counts as space, so lines
// ending in CRLF parse like the others.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A '#' opens a comment at the start of a word; inside a word it belongs to it ("@a/#3").
std::string_view stripComment(std::string_view s) {
    // The '#' needs a space before it: "10 20 # here" becomes "10 20 ", while "@a/#3" is kept
    // whole.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || isSpace(s[i - 1]))) return s.substr(0, i);
    return s;
}

// The words are views into the text behind `s`, which must outlive them. Runs of spaces give no
// empty word, so callers may read front() of each one.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !isSpace(s[i])) ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// The first word and what follows it, untouched.
std::pair<std::string_view, std::string_view> splitFirst(std::string_view s) {
    s = trim(s);
    size_t end = 0;
    while (end < s.size() && !isSpace(s[end])) ++end;
    return {s.substr(0, end), trim(s.substr(end))};
}

// True when the whole word is one finite number. from_chars takes no leading '+', so it is dropped
// first; comparing `end` with the end of the word refuses "12px", and isfinite refuses "inf" and
// "nan", which from_chars would accept.
bool parseDouble(std::string_view w, double& out) {
    if (w.empty()) return false;
    if (w.front() == '+') w.remove_prefix(1);
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && end == w.data() + w.size() && std::isfinite(out);
}

// Unlike parseDouble it takes no leading '+'. "2.5" stops at the point and is refused; a value too
// large for int shows up in `ec`.
bool parseInt(std::string_view w, int& out) {
    if (w.empty()) return false;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && end == w.data() + w.size();
}

// A cursor over the words of one line. point() and optionalCount() move `at_` past what they read;
// fail() stores the reason in the caller's string and returns false, so a chain with && stops at
// the first failure with that reason kept.
class LineParser {
public:
    LineParser(std::vector<std::string_view> w, std::string& error) : words_(std::move(w)), error_(error) {}

    bool atEnd() const { return at_ >= words_.size(); }
    std::string_view peek() const { return atEnd() ? std::string_view() : words_[at_]; }

    bool point(ScriptPoint& p) {
        if (atEnd()) return fail("expected a point: X Y or @path");
        std::string_view w = words_[at_];
        if (w.front() == '@') {
            p.path = parseNodePath(w, error_);
            ++at_;
            return p.path.has_value();
        }
        double x = 0, y = 0;
        if (!parseDouble(w, x)) return fail("expected a point: X Y or @path, got '" + std::string(w) + "'");
        ++at_;
        if (atEnd() || !parseDouble(words_[at_], y))
            return fail("expected the Y of the point after '" + std::string(w) + "'");
        ++at_;
        p.xy = {float(x), float(y)};
        return true;
    }

    // "[keyword N]" with N at least `min`.
    bool optionalCount(const char* keyword, int min, int& out) {
        // Leaving the words out is fine and keeps `out` as it is, so the caller sets the default
        // before the call.
        if (atEnd()) return true;
        if (peek() != keyword) return fail("expected '" + std::string(keyword) + " N', got '" + std::string(peek()) + "'");
        ++at_;
        if (atEnd() || !parseInt(words_[at_], out) || out < min)
            return fail(std::string(keyword) + " needs a whole number of at least " + std::to_string(min));
        ++at_;
        return true;
    }

    bool end() {
        if (!atEnd()) return fail("unexpected '" + std::string(peek()) + "' at the end of the line");
        return true;
    }

    bool fail(std::string why) {
        error_ = std::move(why);
        return false;
    }

    size_t at_ = 0;

private:
    std::vector<std::string_view> words_;
    std::string& error_;
};

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF), as the trace's
// JSON writer takes it.
bool isUtf8(std::string_view s) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    for (size_t i = 0; i < s.size();) {
        unsigned char c = byte(i);
        // The first byte gives the length; 0 marks a byte that cannot start a character. 0xc0 and
        // 0xc1 could only spell overlong forms, and 0xf5 and up would pass U+10FFFF.
        size_t n = c < 0x80 ? 1 : c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        // The tighter limits are on the second byte: after 0xe0 or 0xf0 a lower one would be
        // overlong, after 0xed a higher one a surrogate (ED A0 80 would be U+D800), after 0xf4 a
        // higher one past U+10FFFF.
        unsigned char lo = c == 0xe0 ? 0xa0 : c == 0xf0 ? 0x90 : 0x80;
        unsigned char hi = c == 0xed ? 0x9f : c == 0xf4 ? 0x8f : 0xbf;
        if (n > 1 && (byte(i + 1) < lo || byte(i + 1) > hi)) return false;
        for (size_t k = 2; k < n; ++k)
            if ((byte(i + k) & 0xc0) != 0x80) return false;
        i += n;
    }
    return true;
}

// `shell NAME [JSON]`: JSON may itself hold " #", so a trailing comment is cut only where
// what comes before it is whole JSON.
bool parseShell(std::string_view rest, Command& cmd, std::string& error) {
    auto [name, json] = splitFirst(rest);
    if (name.empty() || name.front() == '#') {
        error = "shell needs a message name";
        return false;
    }
    // dump() below throws on text that is not UTF-8, so a bad name has to be turned into a script
    // error here.
    if (!isUtf8(name)) {
        error = "shell: the message name is not UTF-8 text";
        return false;
    }
    Json params = nullptr;
    std::string_view body = trim(json);
    if (engine::jsonNestsDeeper(body)) {
        error = "shell " + std::string(name) + ": the parameters nest deeper than " +
                std::to_string(engine::kMaxJsonNesting) + " levels";
        return false;
    }
    if (!body.empty() && body.front() != '#') {
        Json parsed = Json::parse(body, nullptr, false);
        // Tries each possible comment start from the left until what precedes it parses. For
        // `{"a": "x #1"} # note` the first cut leaves an open string and fails; the second leaves
        // the whole object.
        for (size_t i = 0; parsed.is_discarded() && i < body.size(); ++i)
            if (body[i] == '#' && i > 0 && isSpace(body[i - 1])) parsed = Json::parse(body.substr(0, i), nullptr, false);
        if (parsed.is_discarded()) {
            error = "shell " + std::string(name) + ": the parameters are not JSON: " + std::string(body);
            return false;
        }
        params = std::move(parsed);
    }
    Json message = {{"calling_method_name", std::string(name)}, {"calling_method_params", params}};
    cmd.text = message.dump();
    return true;
}

// Fills `cmd` from one line that is neither blank nor a comment. The two shell verbs come first
// because they treat '#' by rules of their own; for the others the comment is cut before the line
// is split into words.
bool parseLine(std::string_view raw, Command& cmd, std::string& error) {
    auto [verb, rest] = splitFirst(raw);
    if (verb == "shell-raw") {
        // The rest of the line goes to the handler as it stands, '#' and all.
        cmd.kind = Command::Kind::ShellRaw;
        cmd.text = std::string(rest);
        if (cmd.text.empty()) return (error = "shell-raw needs the text to hand over", false);
        return true;
    }
    if (verb == "shell") {
        cmd.kind = Command::Kind::Shell;
        return parseShell(rest, cmd, error);
    }

    LineParser in(words(stripComment(rest)), error);
    using K = Command::Kind;
    struct Simple {
        const char* verb;
        K kind;
    };
    static const Simple simple[] = {{"background", K::Background}, {"foreground", K::Foreground},
                                    {"dump", K::Dump},             {"quit", K::Quit}};
    for (const auto& s : simple)
        if (verb == s.verb) {
            cmd.kind = s.kind;
            return in.end();
        }
    static const Simple touches[] = {{"tap", K::Tap}, {"down", K::Down}, {"move", K::Move}, {"up", K::Up}};
    for (const auto& s : touches)
        if (verb == s.verb) {
            cmd.kind = s.kind;
            return in.point(cmd.p) && in.end();
        }
    if (verb == "wait") {
        cmd.kind = K::Wait;
        if (in.atEnd() || !parseDouble(in.peek(), cmd.seconds) || cmd.seconds < 0)
            return in.fail("wait needs seconds (0 or more)");
        ++in.at_;
        return in.end();
    }
    if (verb == "drag" || verb == "rub") {
        bool drag = verb == "drag";
        cmd.kind = drag ? K::Drag : K::Rub;
        // The default goes in first, as optionalCount leaves it alone when the line has no count:
        // "drag 1 2 3 4" gets kDefaultDragSteps. "steps 0" is refused for a drag, while a rub may
        // have "moves 0".
        cmd.count = drag ? kDefaultDragSteps : kDefaultRubMoves;
        return in.point(cmd.p) && in.point(cmd.q) && in.optionalCount(drag ? "steps" : "moves", drag ? 1 : 0, cmd.count) &&
               in.end();
    }
    if (verb == "key") {
        cmd.kind = K::KeyBack;
        // peek() gives an empty word at the end of the line, so a bare "key" gets this message
        // too.
        if (in.peek() != "back") return in.fail("key knows only 'back'");
        ++in.at_;
        return in.end();
    }
    if (verb == "capture" || verb == "include") {
        cmd.kind = verb == "capture" ? K::Capture : K::Include;
        if (in.atEnd()) return in.fail(std::string(verb) + " needs a file name");
        cmd.text = std::string(in.peek());
        ++in.at_;
        return in.end();
    }
    return in.fail("unknown command '" + std::string(verb) + "'");
}

} // namespace

std::string ScriptPoint::text() const {
    if (path) return path->text;
    std::ostringstream s;
    s << xy.x << ' ' << xy.y;
    return s.str();
}

ParsedScript parseScript(std::string_view text, const std::string& file) {
    ParsedScript result;
    result.script.file = file;
    int lineNo = 0;
    size_t pos = 0;
    // `<=` lets the text after the last newline be seen as a line even when it is empty; size() +
    // 1 is then the value that ends the loop.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        std::string_view body = trim(line);
        if (body.empty() || body.front() == '#') continue;
        Command cmd;
        cmd.file = file;
        cmd.line = lineNo;
        std::string why;
        if (!parseLine(body, cmd, why)) {
            result.error = file + ":" + std::to_string(lineNo) + ": " + why;
            // A failed parse hands back no commands, not even those of the good lines before it.
            result.script.commands.clear();
            return result;
        }
        result.script.commands.push_back(std::move(cmd));
    }
    return result;
}

namespace {

namespace fs = std::filesystem;

// The whole of FILE ("-": standard input); false with the reason it cannot be read.
bool readText(const std::string& file, std::string& text, std::string& why) {
    if (file == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::error_code ec;
    // Opening a folder for reading can succeed on Linux and fail only at the first read, so it is
    // caught here with a clear reason.
    if (fs::is_directory(file, ec)) return (why = "it is a folder", false);
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) return (why = std::strerror(errno), false);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return (why = "a read failed", false);
    return true;
}

// Far more than any story needs; it also stops a chain of files that keeps growing.
constexpr size_t kMaxIncludeDepth = 16;

// Parses one file into `out`, each `include` line replaced by its file's commands.
class Loader {
public:
    std::vector<Command> out;
    std::string error;

    // Depth first: for a tap, an include of B and a quit, `out` gets the tap, the commands of B,
    // then the quit. After a failure `out` and `chain_` are left half done, so the Loader is
    // finished with.
    bool load(const std::string& named, const std::string& text) {
        ParsedScript parsed = parseScript(text, named);
        if (!parsed.ok()) return (error = parsed.error, false);
        // Standard input has no folder, so its relative includes are looked up from the working
        // directory.
        const fs::path folder = named == "<stdin>" ? fs::path() : fs::path(named).parent_path();
        for (auto& cmd : parsed.script.commands) {
            if (cmd.kind != Command::Kind::Include) {
                out.push_back(std::move(cmd));
                continue;
            }
            fs::path target = cmd.text;
            if (target.is_relative()) target = (folder / target).lexically_normal();
            const std::string where = named + ":" + std::to_string(cmd.line) + ": include " + cmd.text + ": ";
            std::string body, why;
            if (!readText(target.string(), body, why)) return (error = where + "cannot read " + target.string() + ": " + why, false);
            const fs::path id = identity(target);
            // `chain_` holds just the files open at this moment, so one file may be included twice
            // in a row, but not from within itself.
            if (std::find(chain_.begin(), chain_.end(), id) != chain_.end())
                return (error = where + target.string() + " is already being read: the includes go round in a loop", false);
            // A script named by file is in the chain too and takes one of the 16 places, leaving
            // 15 levels of includes; one from standard input is not, and has 16.
            if (chain_.size() >= kMaxIncludeDepth)
                return (error = where + "includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " files", false);
            chain_.push_back(id);
            if (!load(target.string(), body)) return false;
            chain_.pop_back();
        }
        return true;
    }

    // Call before load() for the outermost file; otherwise an include of that file would not be
    // seen as a loop until it had been read a second time.
    void enter(const std::string& file) { chain_.push_back(identity(file)); }

private:
    // Resolves links and ".." so that two spellings of one file compare equal; if that fails, the
    // absolute path is compared instead.
    static fs::path identity(const fs::path& file) {
        std::error_code ec;
        fs::path p = fs::weakly_canonical(file, ec);
        return ec ? fs::absolute(file, ec).lexically_normal() : p;
    }
    std::vector<fs::path> chain_;  // the files being read, outermost first
};

} // namespace

ParsedScript loadScript(const std::string& file) {
    ParsedScript result;
    const std::string named = file == "-" ? std::string("<stdin>") : file;
    result.script.file = named;
    std::string text, why;
    if (!readText(file, text, why)) {
        result.error = file + ":0: cannot read the script: " + why;
        return result;
    }
    Loader loader;
    if (file != "-") loader.enter(file);
    if (!loader.load(named, text)) {
        result.error = loader.error;
        return result;
    }
    result.script.commands = std::move(loader.out);
    return result;
}

} // namespace host
