// `make fuzz` keeps its logs small however much a target prints: tools/fuzz.sh runs a real
// libFuzzer program that prints a line for each input, as the bridge target does with the
// game's error lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr const char* kNoisyTarget = R"(#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
static size_t printed;
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)data;
    if (printed < ((size_t)20 << 20))
        printed += (size_t)fprintf(stderr, "error: on line 1: %zu bytes that are no message of the shell\n", size);
    return 0;
}
)";

TEST(FuzzRun, ItsLogsStaySmallWhateverTheTargetsPrint) {
    const fs::path repo = fs::path(GB_SOURCE_ASSETS).parent_path();
    char pattern[] = "/tmp/gb-fuzz-logs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path dir = pattern, build = dir / "build";
    fs::create_directories(build / "fuzz");
    std::ofstream(dir / "noisy.c") << kNoisyTarget;
    const std::string compile = "clang -fsanitize=fuzzer -O1 " + (dir / "noisy.c").string() + " -o " +
                                (build / "fuzz" / "noisy").string() + " >/dev/null 2>&1";
    if (std::system(compile.c_str()) != 0) {
        fs::remove_all(dir);
        GTEST_SKIP() << "needs clang with libFuzzer (tools/setup.sh installs it)";
    }
    // The script as it stands, in a copy of the repository's layout with one target.
    fs::create_directories(dir / "repo" / "tools");
    fs::create_directories(dir / "repo" / "tests" / "fuzz");
    fs::copy_file(repo / "tools" / "fuzz.sh", dir / "repo" / "tools" / "fuzz.sh");
    std::ofstream(dir / "repo" / "tests" / "fuzz" / "corpora.txt") << "fuzz_noisy\n";
    fs::create_symlink(build / "fuzz" / "noisy", build / "fuzz" / "fuzz_noisy");
    const std::vector<std::string> targets = {"fuzz_noisy"};

    const std::string run = (dir / "repo" / "tools" / "fuzz.sh").string() + " " + build.string() + " 1 >" +
                            (dir / "out.txt").string() + " 2>&1";
    EXPECT_EQ(std::system(run.c_str()), 0);
    for (const std::string& name : targets) {
        const fs::path log = build / "fuzz" / (name + ".log");
        ASSERT_TRUE(fs::exists(log)) << name;
        EXPECT_LT(fs::file_size(log), uintmax_t(1) << 20) << name;
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("stat::number_of_executed_units"), std::string::npos) << "libFuzzer's own lines stay";
    }
    fs::remove_all(dir);
}

} // namespace
