/*
 * Exercises a settings store that keeps typed key-value pairs in an SQLite file named settings.db,
 * or in memory when that file cannot be used. Most tests write through one store, end it by
 * closing, exiting or killing, then open a second store on the same folder and compare what it
 * reads. A trace sink collects the events meanwhile: "log" events show what the store complained
 * about, "setting" events show its writes. To observe an opening, the capture has to be created
 * before the store is.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <sqlite3.h>

#include "engine/settings.h"
#include "engine/trace.h"
#include "support/small_disk.h"

namespace fs = std::filesystem;
using engine::Json;
using engine::Settings;

namespace {

// A fresh folder for one test, removed with its contents at the end. Declare it before the stores
// that use it: locals are destroyed in reverse order, so those stores close their files before the
// folder goes.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X's in place, so it needs a writable buffer and not a literal.
        std::string pattern = (fs::temp_directory_path() / "gb_settings_XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The overload with an error code does not throw; an exception leaving a destructor would
        // end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string db() const { return path_ + "/settings.db"; }

private:
    std::string path_;
};

// Collects the trace while a test runs.
class TraceCapture {
public:
    TraceCapture() {
        // The sink holds a pointer to this object, so the capture must stay where it is while the
        // sink is installed.
        engine::trace().setSink([this](const Json& e) { events_.push_back(e); });
    }
    // The sink goes before events_ is destroyed, as a later event would otherwise be pushed into a
    // dead vector.
    ~TraceCapture() { engine::trace().setSink(nullptr); }
    std::vector<std::string> logs() const {
        std::vector<std::string> lines;
        for (auto& e : events_)
            if (e["ev"] == "log") lines.push_back(e["text"]);
        return lines;
    }
    std::vector<Json> writes() const {
        std::vector<Json> found;
        for (auto& e : events_)
            if (e["ev"] == "setting") found.push_back(e);
        return found;
    }
    void clear() { events_.clear(); }

private:
    std::vector<Json> events_;
};

// A missing file reads as an empty string, the same as an empty one.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs SQL on the file directly, past the store; sqlite3_open creates the file if it is missing. A
// failed ASSERT leaves this helper, not the test that called it.
void runSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

} // namespace

TEST(Settings, ValuesOfEachTypeSurviveReopening) {
    TempDir dir;
    // The length is given because the plain constructor would stop at the NUL and leave just "a".
    const std::string withNul("a\0b", 3);
    {
        // The inner block closes this store before the second one opens, so the values read below
        // come from the file.
        Settings store(dir.path());
        ASSERT_TRUE(store.persistent());
        store.setBool("on", true);
        store.setBool("off", false);
        store.setInt("zero", 0);
        store.setInt("negative", -7);
        store.setInt("max", INT_MAX);
        store.setInt("min", INT_MIN);
        store.setString("empty", "");
        store.setString("text", "Prinzessin ✨ \"Glimmer\"");
        store.setString("nul", withNul);
        store.setString("long", std::string(100000, 'x'));
        // The last write wins, also when it changes the type.
        store.setInt("changes", 1);
        store.setString("changes", "now text");
    }
    Settings store(dir.path());
    EXPECT_TRUE(store.getBool("on", false));
    // The defaults passed here differ from the stored values, so a lost value cannot pass
    // unnoticed: "off" would come back as true, "zero" as 5.
    EXPECT_FALSE(store.getBool("off", true));
    EXPECT_EQ(store.getInt("zero", 5), 0);
    EXPECT_EQ(store.getInt("negative", 5), -7);
    EXPECT_EQ(store.getInt("max", 5), INT_MAX);
    EXPECT_EQ(store.getInt("min", 5), INT_MIN);
    EXPECT_EQ(store.getString("empty", "def"), "");
    EXPECT_EQ(store.getString("text", ""), "Prinzessin ✨ \"Glimmer\"");
    EXPECT_EQ(store.getString("nul", ""), withNul);
    EXPECT_EQ(store.getString("long", ""), std::string(100000, 'x'));
    EXPECT_EQ(store.getString("changes", ""), "now text");
    // The string replaced the number 1 under the same key, so an integer read finds another type
    // and gives the default 9.
    EXPECT_EQ(store.getInt("changes", 9), 9);
}

TEST(Settings, KeysNeverWrittenReadAsTheDefault) {
    TraceCapture trace;
    auto store = Settings::inMemory();
    EXPECT_TRUE(store->getBool("soundState", true));
    // The same key asked again with the opposite default: a read must not store the default it was
    // given.
    EXPECT_FALSE(store->getBool("soundState", false));
    EXPECT_EQ(store->getInt("HandPointerPosition", 4), 4);
    EXPECT_EQ(store->getString("rulesMetaResponce", "NULL"), "NULL");
    // An absent key is an ordinary case and is not logged, unlike a value of the wrong type in the
    // next test.
    EXPECT_TRUE(trace.logs().empty());
}

TEST(Settings, AValueOfAnotherTypeReadsAsTheDefaultAndIsLoggedOncePerKey) {
    TraceCapture trace;
    auto store = Settings::inMemory();
    store->setInt("adData", 90);
    store->setString("%s%n", "format characters in a key must not reach printf");
    // Nine mismatched reads on two keys leave two log lines. "adData" is misread both as a bool
    // and as a string and still counts once, since the limit is per key and not per type asked
    // for.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(store->getBool("adData", true));
        EXPECT_EQ(store->getString("adData", "d"), "d");
        EXPECT_EQ(store->getInt("%s%n", 3), 3);
    }
    // The failed reads left the stored number as it was.
    EXPECT_EQ(store->getInt("adData", 0), 90);
    auto logs = trace.logs();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("adData"), std::string::npos);
    // The key appears in the log literally; used as a format string, %s and %n would make printf
    // access arguments that do not exist.
    EXPECT_NE(logs[1].find("%s%n"), std::string::npos);
}

TEST(Settings, EveryWriteIsTracedAlsoWhenTheValueDoesNotChange) {
    TraceCapture trace;
    auto store = Settings::inMemory();
    store->setBool("touchState", true);
    store->setBool("touchState", true);
    store->setInt("load", 5);
    store->setInt("load", 5);
    store->setString("exitImagePath", "NULL");

    auto writes = trace.writes();
    // Five calls give five events. Entries 1 and 3 are the repeated writes of the same value,
    // which a store that skips unchanged values would not trace. The type checks show that values
    // go out as JSON booleans, numbers and strings, not as text.
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes[1]["key"], "touchState");
    EXPECT_TRUE(writes[1]["value"].is_boolean());
    EXPECT_EQ(writes[1]["value"], true);
    EXPECT_TRUE(writes[3]["value"].is_number_integer());
    EXPECT_EQ(writes[3]["value"], 5);
    EXPECT_TRUE(writes[4]["value"].is_string());
    EXPECT_EQ(writes[4]["value"], "NULL");
}

TEST(Settings, KeysAndValuesWithSqlCharactersAreStoredAsGiven) {
    TempDir dir;
    const std::vector<std::string> keys = {
        "it's", "\"quoted\"", "x'); DROP TABLE settings; --", "a%b_c*", "?1", ""};
    // The values carry quotes and a statement too, and the index makes each one different, so a
    // mix-up of keys shows.
    auto valueOf = [](size_t i) { return "v'" + std::to_string(i) + "\"; DELETE FROM settings;"; };
    {
        Settings store(dir.path());
        store.setInt("before", 1);
        for (size_t i = 0; i < keys.size(); ++i) store.setString(keys[i], valueOf(i));
    }
    Settings store(dir.path());
    EXPECT_EQ(store.getInt("before", 0), 1);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(store.getString(keys[i], "?"), valueOf(i)) << keys[i];
    // "x" is what remains of the DROP TABLE key if it is cut at its quote; nothing may have been
    // stored under it.
    EXPECT_EQ(store.getString("x", "absent"), "absent");
}

TEST(Settings, AWriteIsInTheWalDatabaseBeforeTheCallReturns) {
    TempDir dir;
    Settings store(dir.path());
    store.setInt("adData", 90);

    // A second connection (as the Java shell would have) sees it while the store is open.
    sqlite3* db = nullptr;
    // Opened read-only, so this connection cannot create or repair the file it inspects.
    ASSERT_EQ(sqlite3_open_v2(dir.db().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = 'adData'", -1, &stmt,
                                 nullptr),
              SQLITE_OK);
    // The row is visible from here once it is committed; a write still pending in the store's own
    // connection would give SQLITE_DONE.
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 90);
    sqlite3_finalize(stmt);
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(SettingsDeathTest, WritesSurviveTheProcessEndingWithoutClosing) {
    TempDir dir;
    // The block runs in a child process, and _Exit skips destructors and exit handlers, so what
    // the parent finds afterwards got to the file through the set calls alone.
    EXPECT_EXIT(
        {
            auto* store = new Settings(dir.path()); // never closed: the process just ends
            store->setString("rulesMetaResponce", "{\"apps\": []}");
            store->setInt("HandPointerPosition", 6);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    // Started after the child has ended, so it sees just the reopening, which must pass without a
    // complaint.
    TraceCapture trace;
    Settings store(dir.path());
    EXPECT_TRUE(trace.logs().empty());
    EXPECT_EQ(store.getString("rulesMetaResponce", "NULL"), "{\"apps\": []}");
    EXPECT_EQ(store.getInt("HandPointerPosition", 0), 6);
}

TEST(Settings, AnUnusableDatabaseIsMovedAsideAndAFreshOneIsUsed) {
    struct Case {
        const char* name;
        std::function<void(const std::string& db)> spoil;
    };
    // Two files that are no usable database, three valid databases with the wrong tables, and a
    // folder where the file should be. All must end the same way.
    const std::vector<Case> cases = {
        {"garbage bytes", [](auto& db) { writeBytes(db, std::string(4096, '\x5a')); }},
        {"database header, garbage pages",
         [](auto& db) {
             // The explicit length 16 keeps the NUL that ends SQLite's header string, so the file
             // passes for a database until its pages are read.
             writeBytes(db, std::string("SQLite format 3\0", 16) + std::string(8000, '\x7f'));
         }},
        {"settings table with other columns",
         [](auto& db) { runSql(db, "CREATE TABLE settings (name TEXT, data BLOB)"); }},
        {"key that is not the primary key",
         [](auto& db) { runSql(db, "CREATE TABLE settings (key TEXT, type TEXT, value)"); }},
        {"another program's database",
         [](auto& db) { runSql(db, "CREATE TABLE photos (id INTEGER PRIMARY KEY, file TEXT)"); }},
        {"a folder in the way", [](auto& db) { fs::create_directory(db); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.spoil(dir.db());
        // Created after the file is spoiled and before the store opens, so the one line expected
        // below comes from the opening.
        TraceCapture trace;
        {
            Settings store(dir.path());
            EXPECT_TRUE(store.persistent());
            auto logs = trace.logs();
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_NE(logs[0].find("settings.db"), std::string::npos) << logs[0];
            EXPECT_TRUE(fs::exists(dir.db() + ".corrupt"));
            store.setBool("firstStart", true);
        }
        // Forgets the complaint of the first opening. The second must be silent, which shows that
        // the replacement file is itself accepted and keeps its values.
        trace.clear();
        Settings reopened(dir.path());
        EXPECT_TRUE(trace.logs().empty());
        EXPECT_TRUE(reopened.getBool("firstStart", false));
    }
}

// A disk that fails while the store opens says nothing about the file: it stays where it
// is, untouched, the run keeps its values in memory, and the next start finds them all.
// (A closed store in WAL mode reads its log file first; a folder in its place fails.)
TEST(Settings, AnIoErrorAtOpeningKeepsTheFile) {
    TempDir dir;
    // The temporary store is closed at the end of this statement. Closing the last connection
    // folds the WAL log into the main file and removes it, which frees the "-wal" name for the
    // folder made below.
    Settings(dir.path()).setInt("HandPointerPosition", 7);
    const std::string before = readBytes(dir.db());
    fs::create_directory(dir.db() + "-wal");
    TraceCapture trace;
    {
        Settings store(dir.path());
        EXPECT_FALSE(store.persistent());
        auto logs = trace.logs();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find("kept as it is"), std::string::npos) << logs[0];
        // This 3 lives in memory for the run. The byte comparison below and the 7 read at the end
        // show that it did not reach the file.
        store.setInt("HandPointerPosition", 3);
        EXPECT_EQ(store.getInt("HandPointerPosition", 0), 3);
    }
    EXPECT_FALSE(fs::exists(dir.db() + ".corrupt"));
    fs::remove(dir.db() + "-wal");
    EXPECT_EQ(readBytes(dir.db()), before);
    EXPECT_EQ(Settings(dir.path()).getInt("HandPointerPosition", 0), 7);
}

// A process killed outright at any moment while it writes: every restart opens the same
// file, unharmed, with the last value whose write had returned (or the one after it, when
// the kill fell between the commit and the report of it).
TEST(Settings, AKillDuringWritesKeepsTheLastCommittedValue) {
    TempDir dir;
    // A fixed seed repeats the same number of reports per round, though the exact moment of each
    // kill still varies.
    std::mt19937 random(20261224);
    // The highest value known to be stored; each round counts on from it in the same file.
    int last = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            Settings store(dir.path());
            // The child leaves this loop by being killed or through _Exit, so it does not go on
            // into the parent's part of the test.
            for (int value = last + 1;; ++value) {
                store.setInt("HandPointerPosition", value);
                // Varies the size of a second record from 0 to 3840 bytes, so that kills also fall
                // into larger writes: value 100 gives 3 * 40 = 120 bytes.
                store.setString("rulesMetaResponce", std::string(size_t(value % 97) * 40, 'x'));
                // Sent after setInt has returned, so a number in the pipe stands for a finished
                // write.
                if (::write(pipeEnds[1], &value, sizeof value) != sizeof value) std::_Exit(1);
            }
        }
        ::close(pipeEnds[1]);
        const int writes = std::uniform_int_distribution<int>(1, 300)(random);
        int reported = last;
        for (int i = 0; i < writes; ++i)
            if (::read(pipeEnds[0], &reported, sizeof reported) != sizeof reported) break;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child may have run ahead of the reader, so the reports left in the pipe are read as
        // well. The loop ends because the parent closed its own write end earlier; with that still
        // open, read would wait forever.
        while (::read(pipeEnds[0], &reported, sizeof reported) == sizeof reported) {}
        ::close(pipeEnds[0]);

        TraceCapture trace;
        Settings reopened(dir.path());
        EXPECT_TRUE(reopened.persistent());
        // The message after << is evaluated just when the check fails, so logs()[0] is not touched
        // while the list is empty.
        EXPECT_TRUE(trace.logs().empty()) << trace.logs()[0];
        EXPECT_FALSE(fs::exists(dir.db() + ".corrupt"));
        int stored = reopened.getInt("HandPointerPosition", -1);
        // If 41 was the last report, 42 may already be committed when the kill comes before its
        // report, but 43 cannot be: the child reports 42 before it starts on 43.
        EXPECT_TRUE(stored == reported || stored == reported + 1) << stored << " after " << reported;
        last = std::max(stored, last);
    }
}

TEST(Settings, ABrokenFileThatCannotBeMovedAsideIsRemoved) {
    TempDir dir;
    writeBytes(dir.db(), "not a database at all, just words");
    // A folder with something in it holds the ".corrupt" name, so a rename onto it fails and the
    // store has to clear the broken file another way.
    fs::create_directories(dir.db() + ".corrupt/older");
    TraceCapture trace;
    Settings store(dir.path());
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(trace.logs().size(), 1u);
    store.setInt("totalCoins", 20);
    // A second store reads the file while the first is still open, so the value must be on disk
    // and not just in the first store.
    EXPECT_EQ(Settings(dir.path()).getInt("totalCoins", 0), 20);
}

TEST(Settings, AnEmptyFileIsAFreshStoreNotADamagedOne) {
    TempDir dir;
    // SQLite itself treats a file of zero bytes as an empty database.
    writeBytes(dir.db(), "");
    TraceCapture trace;
    Settings store(dir.path());
    EXPECT_TRUE(store.persistent());
    EXPECT_TRUE(trace.logs().empty());
    EXPECT_FALSE(fs::exists(dir.db() + ".corrupt"));
}

TEST(Settings, AFolderThatCannotBeMadeFallsBackToMemory) {
    TempDir dir;
    // A plain file where a folder should be: cannot be created, even by root.
    writeBytes(dir.path() + "/blocker", "x");
    TraceCapture trace;
    Settings store(dir.path() + "/blocker/data");
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(trace.logs().size(), 1u);
    store.setString("adImagePath", "NULL");
    EXPECT_EQ(store.getString("adImagePath", ""), "NULL");
    // Writes are traced the same way when the store has fallen back to memory.
    EXPECT_EQ(trace.writes().size(), 1u);
}

// A data folder on a disk that became read-only: what was stored is read, the last writes
// of a killed run still in the WAL log too, and the store says that nothing new is kept.
TEST(Settings, AReadOnlyFolderIsReadInFull) {
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed: the last writes are still in the log" : "closed");
        TempDir dir;
        const fs::path disk = fs::path(dir.path()) / "disk";
        // The lambda reports by number, one per step, and the result is empty when no disk could
        // be mounted.
        auto result = test::onSmallDisk(disk, "size=1m", [&] {
            pid_t writer = ::fork();
            if (writer == 0) {
                // Held by pointer so that the "closed" case can close it with reset(); _Exit runs
                // no destructors and would leave the store open in both cases.
                auto store = std::make_unique<Settings>(disk.string());
                store->setInt("HandPointerPosition", 7);
                store->setString("rulesMetaResponce", "cached");
                if (killed) std::_Exit(0);  // no checkpoint, no close
                store.reset();
                std::_Exit(0);
            }
            if (writer < 0 || ::waitpid(writer, nullptr, 0) != writer) return 10;
            // Checks the setup itself: the log file must be there after a kill and gone after a
            // clean close, or the two rounds would test the same thing.
            if (killed != fs::exists(disk / "settings.db-wal")) return 11;
            if (!test::makeReadOnly(disk)) return 12;
            Settings store(disk.string());
            if (store.persistent() || store.whyNotKept().empty()) return 13;
            if (store.getInt("HandPointerPosition", 0) != 7) return 14;
            if (store.getString("rulesMetaResponce", "") != "cached") return 15;
            store.setInt("HandPointerPosition", 8);  // kept for the run, in memory
            return store.getInt("HandPointerPosition", 0) == 8 ? 0 : 16;
        });
        if (!result) GTEST_SKIP() << "this machine lets no test mount a small disk";
        EXPECT_EQ(*result, 0) << "10 fork, 11 log file, 12 remount, 13 not said, 14-15 not read, 16 not kept";
    }
}

TEST(Settings, TheProcessWideStoreIsTheInstalledOneOrAStandIn) {
    engine::setSettings(nullptr);
    engine::settings().setInt("stand-in", 1);
    EXPECT_EQ(engine::settings().getInt("stand-in", 0), 1);

    auto installed = Settings::inMemory();
    engine::setSettings(installed.get());
    EXPECT_EQ(&engine::settings(), installed.get());
    EXPECT_EQ(engine::settings().getInt("stand-in", 0), 0);
    // The test still owns the installed store, so it must be taken out before the pointer's scope
    // ends, or later calls would reach a destroyed object.
    engine::setSettings(nullptr);
    EXPECT_NE(&engine::settings(), installed.get());
}
