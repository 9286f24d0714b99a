// A child hammering the screen: random taps, drags, rubs, back keys and shell answers,
// from the normal start and from each built level, must never crash or stall the game.
// The sanitizer build runs the same scripts.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "run_host.h"

namespace {

std::string monkeyScript(unsigned seed, int commands) {
    std::mt19937 r(seed);
    auto x = [&] { return std::uniform_int_distribution<int>(0, 959)(r); };
    auto y = [&] { return std::uniform_int_distribution<int>(0, 639)(r); };
    std::ostringstream s;
    for (int i = 0; i < commands; ++i) {
        int k = std::uniform_int_distribution<int>(0, 99)(r);
        if (k < 50) s << "tap " << x() << ' ' << y() << '\n';
        else if (k < 78) s << "drag " << x() << ' ' << y() << ' ' << x() << ' ' << y() << " steps 8\n";
        else if (k < 88) s << "rub " << x() << ' ' << y() << ' ' << x() << ' ' << y() << " moves 30\n";
        else if (k < 94) s << "wait 0.5\n";
        else if (k < 97) s << "key back\n";
        else s << "shell onCloseReturn\n";
    }
    return s.str();
}

} // namespace

TEST(Monkey, RandomInputNeverCrashesTheGame) {
    struct Case {
        const char* name;
        std::vector<std::string> start;
    };
    for (const Case& c : {Case{"normal start", {}}, Case{"invitation", {"--start", "1"}},
                          Case{"spa", {"--start", "2"}}, Case{"make-up", {"--start", "4"}}}) {
        SCOPED_TRACE(c.name);
        for (unsigned seed : {1u, 2u}) {
            test::TempFolder dir;
            auto run = test::playScript(monkeyScript(seed, 300), dir, c.start);
            ASSERT_EQ(run.status, 0) << "seed " << seed << ": " << run.err;
            auto events = test::traceEvents(run.out);
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.back()["ev"], "quit");
            EXPECT_GE(test::eventsOf(events, "scene").size(), 2u);
        }
    }
}
