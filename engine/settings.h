#pragma once
// Stored settings: the persistent key-value store (bools, ints, strings under text keys)
// that every scene shares. Backed by one SQLite table in the app's writable folder.
//
// Reads come from a cache loaded when the store opens, so they cost a hash lookup and
// can be called from touch handlers. Every write goes to SQLite before the call returns
// (WAL journal, synchronous=NORMAL: a killed process keeps every finished write).
// A database that cannot be used is moved aside and replaced, and when no file can be
// made at all the store lives in memory for the run: the game never stops over settings.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Settings {
public:
    // Opens (or creates) "settings.db" in folder; the folder is created if missing.
    // ":memory:" as the folder gives a store that is not kept on disk.
    explicit Settings(const std::string& folder);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    ~Settings();

    static std::unique_ptr<Settings> inMemory();

    // A key that was never written, or that holds a value of another type, reads as def.
    bool getBool(std::string_view key, bool def) const;
    int getInt(std::string_view key, int def) const;
    std::string getString(std::string_view key, std::string_view def) const;

    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int value);
    void setString(std::string_view key, std::string_view value);

    // False when the values are kept only in memory (asked for, or the file was unusable).
    bool persistent() const { return persistent_; }
    // Why a store that was asked to keep its values on disk cannot; empty otherwise.
    const std::string& whyNotKept() const { return notKept_; }
    // Full path of the database file; empty for an in-memory store.
    const std::string& path() const { return path_; }

    static constexpr const char* fileName = "settings.db";

private:
    // A value read from the file whose stored type is not one of ours reads as absent.
    using Value = std::variant<std::monostate, bool, int, std::string>;

    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    enum class OpenResult { Ok, Busy, Broken, CannotCreate, ReadOnly, IoError };

    void openFile(const std::string& folder);
    void openMemory();
    OpenResult tryOpen(const std::string& file, std::string& why);
    OpenResult prepare(std::string& why);
    void copyReadOnlyIntoMemory();
    void closeDb();
    std::string moveAside(); // says what became of the old file

    template <typename T>
    const T* find(std::string_view key, const char* typeName) const;
    void store(std::string_view key, Value value);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::string path_;
    bool persistent_ = false;
    bool writeFailureLogged_ = false;
    std::string notKept_;
    Map values_;
    mutable std::unordered_set<std::string, KeyHash, std::equal_to<>> mismatchLogged_;
};

// The store of the running game. The host (or a test fixture) installs one; without one,
// an in-memory store is made on first use. The pointer is not owned.
Settings& settings();
void setSettings(Settings* store);

} // namespace engine
