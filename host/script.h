#pragma once
// Scripts of the headless host: one command per line (docs/script-and-trace.md). The whole
// script is parsed before anything runs, so a bad line stops the run before it starts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"
#include "host/node_path.h"

namespace host {

// `X Y` in design coordinates, or a node path looked up when the point is used.
struct ScriptPoint {
    std::optional<NodePath> path;
    engine::Vec2 xy;
    std::string text() const;
};

struct Command {
    enum class Kind {
        Wait, Tap, Down, Move, Up, Drag, Rub, KeyBack, Shell, ShellRaw, Background, Foreground,
        Capture, Dump, Quit, Include
    };
    Kind kind = Kind::Wait;
    std::string file;      // the script file the line is in (an included one, or the script's own)
    int line = 0;
    double seconds = 0;    // wait
    ScriptPoint p, q;      // touches; q for drag and rub
    int count = 0;         // drag steps, rub moves
    std::string text;      // shell: the whole message; shell-raw: the text; capture, include: the file
};

struct Script {
    std::string file;  // as named on the command line, for messages
    std::vector<Command> commands;
};

struct ParsedScript {
    Script script;
    std::string error;  // "FILE:LINE: why"; empty when the script is good
    bool ok() const { return error.empty(); }
};

inline constexpr int kDefaultDragSteps = 10;
inline constexpr int kDefaultRubMoves = 100;

// Parses one file's text; its `include` lines stay as they are (loadScript reads them).
ParsedScript parseScript(std::string_view text, const std::string& file);

// Reads FILE ("-": standard input) and parses it, with every `include FILE` line replaced
// by the commands of that file (named relative to the folder of the file that includes
// it). An unreadable file, included or not, and a file that includes itself, directly or
// through others, are errors too.
ParsedScript loadScript(const std::string& file);

} // namespace host
