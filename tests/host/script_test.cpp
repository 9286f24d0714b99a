/*
 * Pins down the script language from text to commands. parseScript takes the text and a name to
 * use in messages, while loadScript reads a file and follows its includes; both give either a flat
 * list of commands, each with its own file and line, or one error and no commands. The first tests
 * cover single lines, comments, shell messages and node paths, followed by a table of bad lines.
 * The last ones write small script files to a temporary folder, because includes are resolved
 * against real files.
 */
#include "host/script.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using host::Command;
using K = host::Command::Kind;

// Parses a line that should hold exactly one command. ASSERT macros cannot be used in a function
// that returns a value, so a failed parse is recorded with EXPECT and a default Command returned,
// which keeps front() from being called on an empty list.
host::Command only(const std::string& line) {
    auto parsed = host::parseScript(line, "t.script");
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.script.commands.size(), 1u) << line;
    return parsed.script.commands.empty() ? host::Command{} : parsed.script.commands.front();
}

TEST(Script, CommandsAndTheirArguments) {
    struct Case {
        const char* line;
        K kind;
        int count;
    };
    // The count is the number of steps for a drag and of moves for a rub, with a default when the
    // line gives none, and 0 for the other commands. A rub may ask for 0 moves, while a drag with
    // 0 steps is refused in the table of bad lines.
    const Case cases[] = {
        {"wait 1.5", K::Wait, 0},          {"tap 10 20", K::Tap, 0},
        {"down @a", K::Down, 0},           {"move -5 +7.5", K::Move, 0},
        {"up @a/b", K::Up, 0},             {"drag 1 2 @b", K::Drag, host::kDefaultDragSteps},
        {"drag @a 3 4 steps 3", K::Drag, 3}, {"rub @tool @face", K::Rub, host::kDefaultRubMoves},
        {"rub 1 1 2 2 moves 0", K::Rub, 0}, {"key back", K::KeyBack, 0},
        {"background", K::Background, 0},  {"foreground", K::Foreground, 0},
        {"capture out.png", K::Capture, 0}, {"dump", K::Dump, 0},
        {"quit", K::Quit, 0},
    };
    for (const auto& c : cases) {
        Command cmd = only(c.line);
        EXPECT_EQ(cmd.kind, c.kind) << c.line;
        EXPECT_EQ(cmd.count, c.count) << c.line;
    }
    EXPECT_DOUBLE_EQ(only("wait 1.5").seconds, 1.5);
    // The two ends of a drag may be written in different forms; a path is present only for the end
    // given as a node.
    Command drag = only("drag @a 3 4 steps 3");
    ASSERT_TRUE(drag.p.path.has_value());
    EXPECT_FALSE(drag.q.path.has_value());
    EXPECT_EQ(drag.q.xy, (engine::Vec2{3, 4}));
    EXPECT_EQ(only("capture out.png").text, "out.png");
}

TEST(Script, CommentsAndBlankLinesAreSkippedButTagsAreNotComments) {
    auto parsed = host::parseScript("# a comment\n\n   \nwait 1 # one second\ntap @panel/#3  # the third\r\n",
                                    "t.script");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    ASSERT_EQ(parsed.script.commands.size(), 2u);
    EXPECT_EQ(parsed.script.commands[0].line, 4);
    EXPECT_EQ(parsed.script.commands[1].line, 5);
    const auto& path = parsed.script.commands[1].p.path;
    ASSERT_TRUE(path.has_value());
    ASSERT_EQ(path->segments.size(), 2u);
    EXPECT_EQ(path->segments[1].kind, host::PathSegment::Kind::Tag);
    EXPECT_EQ(path->segments[1].tag, 3);
}

TEST(Script, ShellMessagesAreBuiltAndRawTextIsKeptAsItStands) {
    // A name without parameters still produces both keys, with null for the parameters.
    auto message = nlohmann::json::parse(only("shell onCloseReturn").text);
    EXPECT_EQ(message["calling_method_name"], "onCloseReturn");
    EXPECT_TRUE(message["calling_method_params"].is_null());

    // A '#' inside the JSON stays; one after it starts a comment.
    message = nlohmann::json::parse(only(R"(shell returnFromBanner {"bundleid": "5 #x"}  # banner)").text);
    EXPECT_EQ(message["calling_method_params"]["bundleid"], "5 #x");

    // The raw form takes the rest of the line, '#' included, so no comment can follow it. It is
    // not checked as JSON, and only the blanks around it are dropped.
    EXPECT_EQ(only("shell-raw {not json # at all").text, "{not json # at all");
    EXPECT_EQ(only("shell-raw   text  ").text, "text");
}

TEST(Script, NodePathsParseIntoSegments) {
    std::string error;
    auto path = host::parseNodePath("@girl/MainBone/../#-2", error);
    ASSERT_TRUE(path.has_value()) << error;
    using S = host::PathSegment;
    // Each segment is a kind, a name and a tag; the fields a kind does not use stay empty or 0.
    // Tags may be negative.
    std::vector<S> expected = {{S::Kind::Name, "girl", 0}, {S::Kind::Name, "MainBone", 0}, {S::Kind::Parent, "", 0},
                               {S::Kind::Tag, "", -2}};
    EXPECT_EQ(path->segments, expected);
    EXPECT_EQ(path->text, "@girl/MainBone/../#-2");
}

TEST(Script, BadLinesNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* says;
    };
    // A hundred thousand nested arrays, far beyond the limit of 64, must end in an ordinary error.
    // The text has a name of its own because the table keeps only a pointer into it, which must
    // stay valid through the loop.
    const std::string deep = "shell x " + std::string(100000, '[') + std::string(100000, ']');
    // The 'wait nan' row is needed besides 'wait -1', because NaN is not less than zero and would
    // pass a plain test for negative numbers. The last row shows that blank and comment lines
    // count towards the reported line.
    const Case cases[] = {
        {"shell \xa0", "t.script:1: shell: the message name is not UTF-8"},
        {"shell onClose\xe0\x8d\xac", "t.script:1: shell: the message name is not UTF-8"},  // overlong
        {deep.c_str(), "t.script:1: shell x: the parameters nest deeper than 64 levels"},
        {"wait 1\ntapp 1 2", "t.script:2: unknown command 'tapp'"},
        {"wait", "t.script:1: wait needs seconds"},
        {"wait -1", "t.script:1: wait needs seconds"},
        {"wait nan", "t.script:1: wait needs seconds"},
        {"wait 1 2", "t.script:1: unexpected '2'"},
        {"tap 1", "t.script:1: expected the Y"},
        {"tap", "t.script:1: expected a point"},
        {"tap x y", "t.script:1: expected a point"},
        {"tap @", "t.script:1: empty node path"},
        {"tap @a//b", "t.script:1: empty segment"},
        {"tap @../a", "t.script:1: node path '@../a' starts with '..'"},
        {"tap @a/#x", "t.script:1: bad tag '#x'"},
        {"drag 1 2 3 4 steps 0", "t.script:1: steps needs"},
        {"drag 1 2 3 4 moves 3", "t.script:1: expected 'steps N'"},
        {"rub @a @b moves -1", "t.script:1: moves needs"},
        {"key home", "t.script:1: key knows only 'back'"},
        {"shell", "t.script:1: shell needs a message name"},
        {"shell x {broken", "t.script:1: shell x: the parameters are not JSON"},
        {"shell-raw", "t.script:1: shell-raw needs"},
        {"capture", "t.script:1: capture needs a file name"},
        {"include", "t.script:1: include needs a file name"},
        {"include a.script b.script", "t.script:1: unexpected 'b.script'"},
        {"dump now", "t.script:1: unexpected 'now'"},
        {"\n\n# c\nquit please", "t.script:4: unexpected 'please'"},
    };
    for (const auto& c : cases) {
        auto parsed = host::parseScript(c.text, "t.script");
        EXPECT_FALSE(parsed.ok()) << c.text;
        // The text must stand at the very start of the message, which fixes the file and line as
        // well as the reason.
        EXPECT_EQ(parsed.error.rfind(c.says, 0), 0u) << "got: " << parsed.error;
        // An error leaves no commands behind, so the 'wait 1' before a bad second line cannot be
        // played by mistake.
        EXPECT_TRUE(parsed.script.commands.empty());
    }
}

TEST(Script, AFileThatCannotBeReadIsAnErrorAtLineZero) {
    auto parsed = host::loadScript("/nonexistent/x.script");
    EXPECT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error.rfind("/nonexistent/x.script:0: cannot read the script", 0), 0u) << parsed.error;
    // A folder is a path that exists but holds no script text, and it must be refused too.
    EXPECT_FALSE(host::loadScript("/").ok());
}

// Scripts in a folder of their own; `include` names files relative to the includer's folder.
class ScriptFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders. Anything left under the same name is removed first, so a test starts with an
        // empty folder.
        root = std::filesystem::temp_directory_path() / ("gb-include-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        // Made here because write() creates files but no folders.
        std::filesystem::create_directories(root / "parts");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::string write(const std::string& name, const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned.
        std::ofstream(root / name) << text;
        return (root / name).string();
    }
    std::filesystem::path root;
};

TEST_F(ScriptFiles, IncludedLinesTakeThePlaceOfTheIncludeAndKeepTheirOwnFileAndLine) {
    write("level.script", "# a level\ntap 1 1\nwait 2\n");
    // The same file is included twice in a row, which is allowed: only a file still being read may
    // not be included again. The '..' starts from parts, the folder of this script, not from that
    // of story.script.
    write("parts/round.script", "wait 1\ninclude ../level.script\ninclude ../level.script\n");
    const std::string top = write("story.script", "capture a.png\ninclude parts/round.script\ndump\n");
    auto parsed = host::loadScript(top);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    struct Line {
        K kind;
        const char* file;
        int line;
    };
    const Line expected[] = {{K::Capture, "story.script", 1}, {K::Wait, "parts/round.script", 1},
                             {K::Tap, "level.script", 2},     {K::Wait, "level.script", 3},
                             {K::Tap, "level.script", 2},     {K::Wait, "level.script", 3},
                             {K::Dump, "story.script", 3}};
    ASSERT_EQ(parsed.script.commands.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Command& c = parsed.script.commands[i];
        EXPECT_EQ(c.kind, expected[i].kind) << i;
        EXPECT_EQ(c.line, expected[i].line) << i;
        // level.script was reached as parts/../level.script, yet the command must carry the
        // shortened path, without the '..'.
        EXPECT_EQ(std::filesystem::path(c.file), (root / expected[i].file).lexically_normal()) << i;
    }
    // An absolute name is taken as it stands.
    auto absolute = host::loadScript(write("abs.script", "include " + (root / "level.script").string() + "\n"));
    ASSERT_TRUE(absolute.ok()) << absolute.error;
    EXPECT_EQ(absolute.script.commands.size(), 2u);
}

TEST_F(ScriptFiles, ABadIncludeStopsTheWholeScriptNamingWhereItWent) {
    write("bad.script", "wait 1\ntapp 1 2\n");
    // Three kinds of loop: a file that includes itself, two files that include each other, and a
    // file that reaches itself through another spelling of its path. The last is caught only if
    // paths are compared after the '..' is resolved.
    write("self.script", "include self.script\n");
    write("ping.script", "wait 1\ninclude pong.script\n");
    write("pong.script", "include ping.script\n");
    write("deep.script", "include parts/../deep.script\n");
    struct Case {
        const char* text;
        std::string says;
    };
    const std::string r = root.string() + "/";
    const Case cases[] = {
        {"wait 1\ninclude missing.script\n",
         r + "t.script:2: include missing.script: cannot read " + r + "missing.script: No such file"},
        {"include parts\n", r + "t.script:1: include parts: cannot read " + r + "parts: it is a folder"},
        {"include bad.script\n", r + "bad.script:2: unknown command 'tapp'"},
        {"include self.script\n", r + "self.script:1: include self.script: " + r + "self.script is already being read"},
        {"include ping.script\n", r + "pong.script:1: include ping.script: " + r + "ping.script is already being read"},
        {"include deep.script\n", r + "deep.script:1: include parts/../deep.script: " + r + "deep.script is already"},
    };
    for (const auto& c : cases) {
        // Each row overwrites t.script, while the helper files written above stay the same for the
        // whole table.
        auto parsed = host::loadScript(write("t.script", c.text));
        EXPECT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.error.rfind(c.says, 0), 0u) << "got: " << parsed.error;
        EXPECT_TRUE(parsed.script.commands.empty());
    }
}

} // namespace
