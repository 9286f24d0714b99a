/*
 * Checks the command-line parser by handing it vectors of arguments directly, along with the
 * host-and-port check and the version text. Valid lines are judged by the fields of the returned
 * options, wrong ones by a phrase in the returned error. A result has both, so ok() is asserted
 * before the options are read, and the error is printed if that fails. The longer tests are
 * tables, where a new case is one more row for the loop below.
 */
#include "host/options.h"

#include <gtest/gtest.h>

namespace {

using host::parseOptions;

// No --shell is passed here, so shellMode() has to choose: Auto for the window, Manual with
// --headless. An empty seed keeps "none given" apart from a seed of 0.
TEST(Options, DefaultsDependOnTheMode) {
    auto window = parseOptions(std::vector<std::string>{});
    ASSERT_TRUE(window.ok()) << window.error;
    EXPECT_FALSE(window.options.headless);
    EXPECT_EQ(window.options.shellMode(), host::ShellMode::Auto);
    EXPECT_EQ(window.options.screenWidth, 960);
    EXPECT_EQ(window.options.screenHeight, 640);
    EXPECT_FALSE(window.options.seed.has_value());
    EXPECT_EQ(window.options.renderer, host::RendererKind::Software);

    auto headless = parseOptions({"--headless", "--script", "a.script"});
    ASSERT_TRUE(headless.ok()) << headless.error;
    EXPECT_EQ(headless.options.shellMode(), host::ShellMode::Manual);
    EXPECT_EQ(headless.options.script, "a.script");
}

TEST(Options, EveryOptionIsRead) {
    // The script comes as --script=- and the other values as separate arguments, so both spellings
    // are read. --shell auto goes against the Manual that --headless alone gives, which shows that
    // a given mode wins.
    auto p = parseOptions({"--headless", "--script=-", "--assets", "A", "--data", "D", "--trace", "-", "--seed",
                           "18446744073709551615", "--screen", "1280x720", "--promo-host", "promo.example:8080",
                           "--privacy-host", "[::1]:81", "--shell", "auto", "--shots", "S", "--start", "10",
                           "--contact-sheet", "sheet.png", "--audio-backend", "phone", "--audio-file", "w.wav",
                           "--renderer", "gles"});
    ASSERT_TRUE(p.ok()) << p.error;
    const auto& o = p.options;
    EXPECT_EQ(o.script, "-");
    EXPECT_EQ(o.assets, "A");
    EXPECT_EQ(o.data, "D");
    EXPECT_EQ(o.trace, "-");
    // 2 to the power 64 minus 1, the largest 64-bit unsigned value, which a signed type or a
    // double could not hold exactly.
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.screenWidth, 1280);
    EXPECT_EQ(o.screenHeight, 720);
    EXPECT_EQ(o.promoHost, "promo.example:8080");
    EXPECT_EQ(o.privacyHost, "[::1]:81");
    EXPECT_EQ(o.shellMode(), host::ShellMode::Auto);
    EXPECT_EQ(o.shots, "S");
    EXPECT_EQ(o.startLevel, 10);
    EXPECT_EQ(o.contactSheet, "sheet.png");
    EXPECT_EQ(o.audioBackend, host::AudioBackend::Phone);
    EXPECT_EQ(o.audioFile, "w.wav");
    EXPECT_EQ(o.renderer, host::RendererKind::Gles);
    EXPECT_TRUE(o.screenGiven);
}

TEST(Options, WindowSwitchesAndTheOnesThatEndAtOnce) {
    struct Case {
        std::vector<std::string> args;
        // nullopt means that neither switch was given, which a plain bool could not tell from
        // --windowed.
        std::optional<bool> fullscreen;
        bool help, version;
    };
    const Case cases[] = {
        {{}, std::nullopt, false, false},
        {{"--fullscreen"}, true, false, false},
        {{"--windowed"}, false, false, false},
        {{"--fullscreen", "--windowed"}, false, false, false},  // the last one counts
        {{"--windowed", "--fullscreen"}, true, false, false},
        {{"-h"}, std::nullopt, true, false},
        {{"--help"}, std::nullopt, true, false},
        {{"--version"}, std::nullopt, false, true},
        {{"--headless", "--version"}, std::nullopt, false, true},  // no --script needed to ask
    };
    for (const auto& c : cases) {
        auto p = parseOptions(c.args);
        ASSERT_TRUE(p.ok()) << p.error;
        EXPECT_EQ(p.options.fullscreen, c.fullscreen);
        EXPECT_EQ(p.options.help, c.help);
        EXPECT_EQ(p.options.version, c.version);
        EXPECT_FALSE(p.options.screenGiven);
    }
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest open.
    EXPECT_EQ(std::string(host::versionText()).rfind("glimmerbrook ", 0), 0u);
}

TEST(Options, WrongCommandLinesAreRefusedWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        // A part of the expected message. Rows with just the option's name pin which option is
        // blamed and leave the wording open.
        const char* says;
    };
    // Rows for options that clash with --headless carry --script a, so the refusal cannot be the
    // one for a missing script. Levels 0 and 11 sit just outside the range of 1 to 10.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--headless"}, "--headless needs --script"},
        {{"--script", "a", "--record", "b"}, "--record writes what is played by hand"},
        {{"--headless", "--script"}, "--script needs a value"},
        {{"--headless=yes", "--script", "a"}, "--headless takes no value"},
        {{"--seed", "-1"}, "--seed: expected a whole number"},
        {{"--seed", "12x"}, "--seed"},
        {{"--screen", "960"}, "--screen: expected WxH"},
        {{"--screen", "0x640"}, "--screen"},
        {{"--screen", "99999x640"}, "--screen"},
        {{"--start", "0"}, "--start: expected a level from 1 to 10"},
        {{"--start", "11"}, "--start"},
        {{"--shell", "loud"}, "--shell: expected auto or manual"},
        {{"--headless", "--script", "a", "--renderer", "vulkan"}, "--renderer: expected software or gles"},
        {{"--renderer", "gles"}, "--renderer gles draws only with --headless"},
        {{"--promo-host", "http://x/"}, "--promo-host: expected HOST"},
        {{"--promo-host", "x:0"}, "--promo-host"},
        {{"--promo-host", "x:"}, "--promo-host"},
        {{"--privacy-host", "a b"}, "--privacy-host"},
        {{"--shots", "S"}, "--shots works only with --headless"},
        {{"--headless", "--script", "a", "--contact-sheet", "x.png"}, "--contact-sheet needs --shots"},
        {{"--headless", "--script", "a", "--quit-after", "2"}, "--quit-after works only in the window"},
        {{"--headless", "--script", "a", "--windowed"}, "--windowed works only in the window"},
        {{"--headless", "--script", "a", "--fullscreen"}, "--fullscreen works only in the window"},
        {{"-v"}, "unknown option '-v'"},
        {{"--version=2"}, "--version takes no value"},
        {{"--audio-backend", "sdl"}, "--audio-backend: expected mixer or phone"},
        {{"--headless", "--script", "a", "--audio-file", "x.wav"}, "--audio-file needs --audio-backend phone"},
        {{"--audio-file", "x.wav"}, "--audio-file needs --audio-backend phone"},
    };
    for (const auto& c : cases) {
        auto p = parseOptions(c.args);
        EXPECT_FALSE(p.ok()) << c.args.front();
        EXPECT_NE(p.error.find(c.says), std::string::npos) << "got: " << p.error;
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
    }
}

TEST(Options, HostsAreNamesOrAddressesWithAnOptionalPort) {
    // 65535 is the largest port that fits 16 bits, so 65536 is refused below. Brackets keep the
    // colons of an IPv6 address apart from the port's.
    for (const char* good : {"localhost", "promo.example.com", "127.0.0.1:8080", "[::1]", "[::1]:65535", "a-b_c"})
        EXPECT_TRUE(host::isHostAndPort(good)) << good;
    // A missing host is refused in three forms: an empty string, :80 and []:80. After a closing
    // bracket only a port may follow.
    for (const char* bad : {"", ":80", "host:65536", "host:port", "ho/st", "[::1", "[]:80", "host?x", "a@b", "[::1]x"})
        EXPECT_FALSE(host::isHostAndPort(bad)) << bad;
}

} // namespace
