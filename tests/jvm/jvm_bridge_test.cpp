// The phone's native library inside a real JVM: the game runs from launch into the first
// activity, its messages reach Java as the bridge's JSON text, the shell's answers reach
// the game (also from a Java thread other than the game's), the URLs it opens and the hosts
// it starts with reach the shell, and the JVM exits cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "host/run_host.h"

namespace {

using Json = nlohmann::json;

// Nothing listens there: the requests fail at once, and the game goes on without promotions.
constexpr const char* kPromoHost = "127.0.0.1:9";

// Reads one JSON value per line and skips empty lines. A line that does not parse throws.
std::vector<Json> traceOf(const std::filesystem::path& file) {
    std::vector<Json> events;
    std::istringstream in(test::readFile(file));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) events.push_back(Json::parse(line));
    return events;
}

// Unlike traceOf this keeps empty lines, so an empty message would show up in the comparison with
// the trace.
std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(test::readFile(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class JvmBridge : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempFolder;
        run_ = new test::HostRun(test::runProgram(
            {GB_JAVA_EXE, "-Djava.library.path=" GB_JNI_DIR, "-Xcheck:jni", "-cp", GB_JAVA_CLASSPATH, "ShellCheck",
             (*dir_ / "data").string(), "", (*dir_ / "trace.jsonl").string(), (*dir_ / "messages.txt").string(),
             (*dir_ / "urls.txt").string(), kPromoHost},
            "", *dir_));
        trace_ = new std::vector<Json>(traceOf(*dir_ / "trace.jsonl"));
    }
    static void TearDownTestSuite() {
        delete trace_;
        delete run_;
        delete dir_;
    }
    static std::vector<Json> events(const std::string& kind) {
        std::vector<Json> out;
        for (const Json& e : *trace_)
            if (e["ev"] == kind) out.push_back(e);
        return out;
    }
    // Index of the first event matching `pred` at or after `from`; the trace's size if none.
    template <class P>
    static size_t find(P pred, size_t from = 0) {
        for (size_t i = from; i < trace_->size(); ++i)
            if (pred((*trace_)[i])) return i;
        return trace_->size();
    }

    static test::TempFolder* dir_;
    static test::HostRun* run_;
    static std::vector<Json>* trace_;
};

// Plain pointers, so that nothing is created or run before SetUpTestSuite, even when the tests are
// merely listed.
test::TempFolder* JvmBridge::dir_ = nullptr;
test::HostRun* JvmBridge::run_ = nullptr;
std::vector<Json>* JvmBridge::trace_ = nullptr;

TEST_F(JvmBridge, TheJvmRunsTheGameIntoTheFirstActivityAndExitsCleanly) {
    // A failed run would make the checks below meaningless, so the test stops here and prints both
    // outputs.
    ASSERT_EQ(run_->status, 0) << run_->out << run_->err;
    EXPECT_NE(run_->out.find("running scene: GamePlaySceneInvitation"), std::string::npos) << run_->out;
    std::vector<std::string> scenes;
    for (const Json& e : events("scene")) scenes.push_back(e["name"]);
    // The whole list is compared, so a scene that is missing, repeated or out of order fails the
    // test.
    EXPECT_EQ(scenes, (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlaySceneSelection",
                                                "GamePlaySceneInvitation"}));
    EXPECT_EQ(events("quit").size(), 1u);
    // This is how the JVM words its JNI check findings.
    EXPECT_EQ(run_->err.find("WARNING in native method"), std::string::npos) << run_->err;
}

TEST_F(JvmBridge, EveryMessageArrivesInJavaAsTheBridgesJsonText) {
    // The expected text is rebuilt from the trace. dump writes no spaces and sorts the keys, so
    // calling_method_name comes before calling_method_params and the lines can be compared byte
    // for byte.
    std::vector<std::string> expected;
    for (const Json& e : events("send"))
        expected.push_back(Json{{"calling_method_name", e["name"]}, {"calling_method_params", e["params"]}}.dump());
    std::vector<std::string> received = linesOf(*dir_ / "messages.txt");
    // Comparing whole vectors also catches a message that was lost, doubled or delivered out of
    // turn.
    EXPECT_EQ(received, expected);
    // The exact text of a message with parameters, as the shell's code parses it.
    EXPECT_NE(std::find(received.begin(), received.end(),
                        R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})"),
              received.end());
    EXPECT_NE(std::find(received.begin(), received.end(),
                        R"({"calling_method_name":"loadAdMobInterstitial","calling_method_params":{"bundleid":"loadADMob"}})"),
              received.end());
}

TEST_F(JvmBridge, TheShellsAnswersReachTheGame) {
    // The banner report is stored.
    size_t banner = find([](const Json& e) { return e["ev"] == "receive" && e["name"] == "returnFromBanner"; });
    ASSERT_LT(banner, trace_->size());
    EXPECT_EQ((*trace_)[banner]["params"], (Json{{"bundleid", "100"}}));
    // Searched from the banner report on, so a value stored earlier does not count. The report
    // carries the string "100", and the setting holds the number 100.
    size_t stored = find([](const Json& e) { return e["ev"] == "setting" && e["key"] == "adData"; }, banner);
    ASSERT_LT(stored, trace_->size());
    EXPECT_EQ((*trace_)[stored]["value"], 100);

    // The interstitial closed from another Java thread: the activity's loading screen leaves.
    size_t activity = find([](const Json& e) { return e["ev"] == "scene" && e["name"] == "GamePlaySceneInvitation"; });
    // Only a close that follows the activity's scene counts here.
    size_t close = find([](const Json& e) { return e["ev"] == "receive" && e["name"] == "onCloseReturn"; }, activity);
    ASSERT_LT(close, trace_->size());
    // The loading screen has two traces of leaving, the showAd message and isOnLoading turning
    // false, and both must come after the close.
    size_t shown = find([](const Json& e) { return e["ev"] == "send" && e["name"] == "showAd"; }, close);
    EXPECT_LT(shown, trace_->size()) << "the loading screen did not leave after the interstitial closed";
    size_t offLoading = find(
        [](const Json& e) { return e["ev"] == "setting" && e["key"] == "isOnLoading" && e["value"] == false; }, close);
    EXPECT_LT(offLoading, trace_->size());
}

TEST_F(JvmBridge, TheOpenedUrlAndTheStartsPromotionHostReachTheShell) {
    std::vector<std::string> opened;
    for (const Json& e : events("url")) opened.push_back(e["url"]);
    ASSERT_FALSE(opened.empty()) << "the more-games button opened nothing";
    EXPECT_EQ(linesOf(*dir_ / "urls.txt"), opened);

    std::vector<Json> requests = events("http");
    ASSERT_FALSE(requests.empty()) << "no promotion request was sent";
    for (const Json& e : requests) EXPECT_EQ(e["url"].get<std::string>().rfind("http://127.0.0.1:9/", 0), 0u) << e;
}

// A game that ended took its shell link down; the next start in the same process (an
// activity made again) must connect it again.
TEST_F(JvmBridge, ASecondStartInTheSameProcessStillReachesJava) {
    ASSERT_EQ(run_->status, 0) << run_->err;
    const std::string key = "messages after the second start: ";
    size_t at = run_->out.find(key);
    ASSERT_NE(at, std::string::npos) << run_->out;
    EXPECT_GT(std::stoi(run_->out.substr(at + key.size())), 0) << run_->out;
}

TEST_F(JvmBridge, TextThatIsNotJsonIsReportedAndDropped) {
    // The rejected text may show in the error output, but no receive event may carry it as its
    // name.
    EXPECT_NE(run_->err.find("error: on line 1:"), std::string::npos) << run_->err;
    for (const Json& e : events("receive")) EXPECT_NE(e["name"], "this is not json");
}

} // namespace
