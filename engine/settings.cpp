/*
 * Keeps typed settings in a one-table SQLite file and mirrors each row in a map. Reads are
 * answered from the map alone, and a write goes to the database first and then to the map, so a
 * failed write still holds for the run. Opening sorts failures by cause: a damaged or foreign file
 * is moved aside and replaced, while a locked, unreadable or read-only one is left in place and a
 * store in memory is used. Whichever database is opened, prepare() must succeed on it before
 * writes reach it, as it fills the map and makes the statement store() needs. The free functions
 * at the end hand out the installed store, or one in memory.
 */
#include "engine/settings.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include <sqlite3.h>
#include <stdlib.h>

#include "engine/trace.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The value column has no declared type, so SQLite keeps integers and text as they were bound;
// prepare() compares that storage with the type word.
constexpr const char* createTable =
    "CREATE TABLE IF NOT EXISTS settings ("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";
// The type is updated along with the value, so a key can change from, say, int to string.
constexpr const char* upsertSql =
    "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";

bool isBusy(int rc) {
    // Extended codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and
    // 517 & 0xff is 5, SQLITE_BUSY.
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The disk or the system failed us (full, unreadable, out of memory): nothing says the
// file is damaged, so it must be kept for the next start.
bool isIoError(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_NOMEM || primary == SQLITE_PERM || primary == SQLITE_NOLFS;
}

// First column of the first row, for pragmas that answer with one word.
int queryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            out = text ? text : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out.clear();
            rc = SQLITE_OK;
        }
    }
    // Reached on failure as well; finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    return rc;
}

// Runs a query and hands each row to onRow; SQLITE_OK when every row was read.
template <typename OnRow>
int eachRow(sqlite3* db, const char* sql, OnRow onRow) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(stmt);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

std::string columnText(sqlite3_stmt* stmt, int col) {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    // The length is asked for after the text, so it counts the bytes of the converted UTF-8, and
    // zero bytes inside the text are kept.
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt, col))) : std::string();
}

// Ours is exactly one table (key, type, value) keyed by key; anything else in the file
// means it belongs to something else or was damaged, and is not written into.
bool schemaIsOurs(sqlite3* db, std::string& why, int& rc) {
    // False has two meanings: with rc other than SQLITE_OK a query failed, otherwise the contents
    // are not ours and why says so. An empty database passes, since prepare() creates the table
    // afterwards.
    bool hasTable = false, foreign = false;
    // The underscore is a wildcard in LIKE, hence the escape. SQLite's own objects must be
    // skipped: the text primary key brings an index named sqlite_autoindex_settings_1, which would
    // otherwise count as foreign.
    constexpr const char* objects =
        "SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
    rc = eachRow(db, objects, [&](sqlite3_stmt* row) {
        if (columnText(row, 0) == "table" && columnText(row, 1) == "settings")
            hasTable = true;
        else
            foreign = true;
    });
    if (rc != SQLITE_OK) return false;
    if (foreign) {
        why = "it holds tables of another program";
        return false;
    }
    if (!hasTable) return true;

    std::string columns;
    bool keyIsPrimary = false;
    rc = eachRow(db, "PRAGMA table_info(settings)", [&](sqlite3_stmt* row) {
        std::string name = columnText(row, 1);
        columns += name + ",";
        // Column 5 of table_info is the column's place in the primary key, counted from 1, with 0
        // for a column outside it.
        if (name == "key" && sqlite3_column_int(row, 5) == 1) keyIsPrimary = true;
    });
    if (rc != SQLITE_OK) return false;
    if (columns != "key,type,value," || !keyIsPrimary) {
        why = "its settings table has the wrong columns";
        return false;
    }
    return true;
}

} // namespace

Settings::Settings(const std::string& folder) {
    if (folder == ":memory:")
        openMemory();
    else
        openFile(folder);
}

Settings::~Settings() { closeDb(); }

std::unique_ptr<Settings> Settings::inMemory() { return std::make_unique<Settings>(":memory:"); }

void Settings::openFile(const std::string& folder) {
    // The folder's error has its own variable because ec is overwritten by later calls, and the
    // message for CannotCreate needs it. A failure here does not stop the attempt; it shows when
    // the file cannot be opened.
    std::error_code ec, made;
    fs::create_directories(folder, made);
    // Absolute, so that SQLite never reads a folder named "file:..." as a URI.
    path_ = (fs::absolute(folder, ec) / fileName).lexically_normal().string();
    // Asked before tryOpen(), which may create the file. symlink_status does not follow links, so
    // a link pointing nowhere counts as something in the way.
    bool existed = fs::symlink_status(path_, ec).type() != fs::file_type::not_found;

    std::string why;
    OpenResult result = tryOpen(path_, why);
    // Something that is not a file in the way is moved aside; a file that cannot be opened
    // is the system's trouble, not the file's.
    if (result == OpenResult::CannotCreate && existed)
        result = fs::is_regular_file(path_, ec) ? OpenResult::IoError : OpenResult::Broken;

    // By now CannotCreate means that nothing stood at the path. A folder with the file's name has
    // become Broken and is moved aside; a regular file that will not open has become IoError and
    // stays.
    switch (result) {
    case OpenResult::Ok:
        persistent_ = true;
        return;
    case OpenResult::ReadOnly:
        log("settings: %s is read-only; changes are kept only until the game closes",
            path_.c_str());
        copyReadOnlyIntoMemory();
        return;
    case OpenResult::Busy:
        log("settings: %s is locked by another program (%s); using a store in memory",
            path_.c_str(), why.c_str());
        notKept_ = "it is locked by another program";
        openMemory();
        return;
    case OpenResult::CannotCreate:
        log("settings: cannot create %s (%s); using a store in memory", path_.c_str(),
            why.c_str());
        // Put together before openMemory(), which clears path_.
        notKept_ = made ? "the folder " + folder + " cannot be made (" + made.message() + ")"
                        : "cannot create " + path_ + " (" + why + ")";
        openMemory();
        return;
    case OpenResult::IoError:
        log("settings: %s cannot be read or written now (%s); it is kept as it is and this run uses a store "
            "in memory",
            path_.c_str(), why.c_str());
        notKept_ = path_ + " cannot be read or written now (" + why + ")";
        openMemory();
        return;
    case OpenResult::Broken:
        break;
    }

    closeDb();
    std::string outcome = moveAside();
    // If the old file could be neither renamed nor removed, opening the path would just meet it
    // again, so the fresh attempt is skipped.
    bool stillThere = fs::symlink_status(path_, ec).type() != fs::file_type::not_found;
    log("settings: %s was unusable (%s); %s, starting a fresh store", path_.c_str(),
        why.c_str(), outcome.c_str());
    std::string freshWhy;
    if (!stillThere && tryOpen(path_, freshWhy) == OpenResult::Ok) {
        persistent_ = true;
        return;
    }
    log("settings: cannot make a fresh %s (%s); using a store in memory", path_.c_str(),
        freshWhy.empty() ? "the old file is in the way" : freshWhy.c_str());
    notKept_ = "cannot make a fresh " + path_;
    openMemory();
}

void Settings::openMemory() {
    closeDb();
    path_.clear();
    persistent_ = false;
    std::string why;
    // A failed sqlite3_open usually still gives a handle holding the message; a null one means
    // there was no memory even for that. After closeDb() there is no statement, and store() then
    // writes to the map alone.
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK || prepare(why) != OpenResult::Ok) {
        // Only an exhausted machine gets here; values then live in the cache alone.
        log("settings: no in-memory database either (%s); values are not stored",
            db_ ? sqlite3_errmsg(db_) : "out of memory");
        closeDb();
    }
}

// Leaves the connection open for Ok and ReadOnly and closed for every other result.
Settings::OpenResult Settings::tryOpen(const std::string& file, std::string& why) {
    closeDb();
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) {
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        closeDb();
        return OpenResult::CannotCreate;
    }
    // Another connection mid-write (the Java shell's) is waited for, not treated as damage.
    sqlite3_busy_timeout(db_, 2000);
    // Returned before prepare(), whose steps write to the file. copyReadOnlyIntoMemory() closes
    // this connection.
    if (sqlite3_db_readonly(db_, "main") == 1) return OpenResult::ReadOnly;
    OpenResult result = prepare(why);
    if (result != OpenResult::Ok) closeDb();
    return result;
}

// Checks and sets up the open database and loads every value into the cache.
Settings::OpenResult Settings::prepare(std::string& why) {
    // prepare() can run more than once while one object is being opened, so values from an earlier
    // attempt are dropped.
    values_.clear();
    auto failed = [&](int rc) {
        // A reason already given, such as a foreign table, is more telling than SQLite's last
        // message and is kept.
        if (why.empty()) why = sqlite3_errmsg(db_);
        if (isBusy(rc)) return OpenResult::Busy;
        return isIoError(rc) ? OpenResult::IoError : OpenResult::Broken;
    };

    std::string answer;
    // First of the checks, before anything is written. Opening does not read the file, so one that
    // is no database at all is found out here and ends up as Broken.
    int rc = queryText(db_, "PRAGMA quick_check", answer);
    if (rc != SQLITE_OK) return failed(rc);
    if (answer != "ok") {
        std::replace(answer.begin(), answer.end(), '\n', ' '); // keep the log to one line
        why = "integrity check: " + answer;
        return OpenResult::Broken;
    }
    // For foreign contents rc is SQLITE_OK, which is neither a busy nor an I/O code, so failed()
    // answers Broken.
    if (!schemaIsOurs(db_, why, rc)) return failed(rc);

    // An in-memory database answers "memory"; that is fine too.
    if ((rc = queryText(db_, "PRAGMA journal_mode=WAL", answer)) != SQLITE_OK) return failed(rc);
    // With a write-ahead log this does not sync at each commit, which keeps single writes cheap; a
    // power cut may lose the latest ones but leaves the database whole.
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) !=
        SQLITE_OK)
        return failed(rc);
    if ((rc = sqlite3_exec(db_, createTable, nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failed(rc);
    // Needs the table to exist, so it follows createTable. The statement is reused by each store()
    // and released in closeDb().
    if ((rc = sqlite3_prepare_v3(db_, upsertSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_,
                                 nullptr)) != SQLITE_OK)
        return failed(rc);

    rc = eachRow(db_, "SELECT key, type, value FROM settings", [&](sqlite3_stmt* row) {
        std::string type = columnText(row, 1);
        // Asked before the value is read, because reading a column as another type may convert it.
        int storage = sqlite3_column_type(row, 2);
        sqlite3_int64 number = sqlite3_column_int64(row, 2);
        // A row counts when its type word, storage and range agree; otherwise it is kept without a
        // value. An "int" of 3000000000 is above INT_MAX (2147483647), so getInt() logs a mismatch
        // and returns the default.
        Value value;
        if (type == "bool" && storage == SQLITE_INTEGER && (number == 0 || number == 1))
            value = number == 1;
        else if (type == "int" && storage == SQLITE_INTEGER && number >= INT_MIN &&
                 number <= INT_MAX)
            value = int(number);
        else if (type == "string" && storage == SQLITE_TEXT)
            value = columnText(row, 2);
        values_.insert_or_assign(columnText(row, 0), std::move(value));
    });
    if (rc != SQLITE_OK) return failed(rc);
    return OpenResult::Ok;
}

namespace {

// Copies one database into another connection's "main".
bool backUp(sqlite3* from, sqlite3* into) {
    sqlite3_backup* backup = sqlite3_backup_init(into, "main", from, "main");
    if (!backup) return false;
    // A count of -1 copies all pages in one step. Finish is called whatever the step gave, as it
    // releases the backup; that is why done is tested last below.
    bool done = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    return sqlite3_backup_finish(backup) == SQLITE_OK && done;
}

// A read-only WAL store cannot be read where it is: SQLite needs to write its index beside
// it. A copy of the file and its log in a scratch folder reads in full, the writes still in
// the log too. False when no scratch folder can be had.
bool readThroughCopy(const std::string& path, sqlite3* into, std::string& why) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "gb-settings-XXXXXX").string();
    // mkdtemp writes the real name over the X's, so pattern names the new folder afterwards. ec is
    // tested first: without a temp folder the pattern would be relative to the working directory.
    if (ec || !::mkdtemp(pattern.data())) {
        why = "no scratch folder to read a copy in";
        return false;
    }
    const fs::path scratch = pattern;
    const fs::path copy = scratch / Settings::fileName;
    bool ok = fs::copy_file(path, copy, ec);
    // The log must carry the copy's name plus "-wal" for SQLite to find it. If it cannot be copied
    // the whole read fails, rather than going on without the writes in it.
    if (ok && fs::exists(path + "-wal", ec)) ok = fs::copy_file(path + "-wal", copy.string() + "-wal", ec);
    if (!ok) why = "cannot copy it: " + ec.message();
    sqlite3* file = nullptr;
    if (ok) {
        // Opened for writing so the index can be built, but without the create flag, so a missing
        // copy is an error and not an empty store.
        ok = sqlite3_open_v2(copy.c_str(), &file, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK && backUp(file, into);
        if (!ok) why = file ? sqlite3_errmsg(file) : "cannot open the copy";
    }
    // A failed open can leave a handle too, so this depends on the handle and not on ok. It comes
    // before the folder is removed.
    if (file) sqlite3_close_v2(file);
    fs::remove_all(scratch, ec);
    return ok;
}

} // namespace

void Settings::copyReadOnlyIntoMemory() {
    closeDb();
    // Kept aside because path_ is cleared; an empty path_ makes store() name "memory" in its
    // message.
    const std::string file = path_;
    path_.clear();
    persistent_ = false;
    notKept_ = "the folder is read-only";
    std::string why;
    bool copied = sqlite3_open(":memory:", &db_) == SQLITE_OK && readThroughCopy(file, db_, why);
    // The copy goes through the same checks as a file, which also fills the map and readies writes
    // to the copy in memory.
    if (!copied || prepare(why) != OpenResult::Ok) {
        log("settings: could not read the read-only store (%s); starting empty",
            why.empty() ? "copy failed" : why.c_str());
        openMemory();
    }
}

void Settings::closeDb() {
    // The statement goes before its connection, which could not be fully released while the
    // statement lived. Both pointers end up null, so calling this again does no harm.
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string Settings::moveAside() {
    std::error_code ec;
    std::string aside = path_ + ".corrupt";
    // A journal left by the broken file must go with it, or SQLite would replay it into
    // the fresh one; the shared-memory index is rebuilt from nothing.
    for (const char* sidecar : {"-wal", "-journal"}) {
        // With no such journal the rename fails and the removal finds nothing, which is fine.
        fs::rename(path_ + sidecar, aside + sidecar, ec);
        if (ec) fs::remove(path_ + sidecar, ec);
    }
    fs::remove(path_ + "-shm", ec);
    // A file left at that name by an earlier damage is replaced, so the latest one is kept.
    fs::rename(path_, aside, ec);
    if (!ec) return "moved it to " + aside;
    return fs::remove(path_, ec) ? "removed it" : "could not remove it";
}

// Null both for a missing key, silently, and for a value of another type, logged once per key.
// Reading a stored bool with getInt() gives the default, without conversion. The pointer leads
// into values_ and must not be held across a store().
template <typename T>
const T* Settings::find(std::string_view key, const char* typeName) const {
    auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    if (auto value = std::get_if<T>(&it->second)) return value;
    if (mismatchLogged_.find(key) == mismatchLogged_.end()) {
        mismatchLogged_.emplace(key);
        log("settings: \"%.*s\" is not stored as a %s; reading the default", int(key.size()),
            key.data(), typeName);
    }
    return nullptr;
}

bool Settings::getBool(std::string_view key, bool def) const {
    auto value = find<bool>(key, "bool");
    return value ? *value : def;
}

int Settings::getInt(std::string_view key, int def) const {
    auto value = find<int>(key, "int");
    return value ? *value : def;
}

std::string Settings::getString(std::string_view key, std::string_view def) const {
    auto value = find<std::string>(key, "string");
    return value ? *value : std::string(def);
}

void Settings::setBool(std::string_view key, bool value) { store(key, value); }
void Settings::setInt(std::string_view key, int value) { store(key, value); }
void Settings::setString(std::string_view key, std::string_view value) {
    // A string_view does not turn into a std::string by itself, so the variant needs one made
    // here.
    store(key, std::string(value));
}

void Settings::store(std::string_view key, Value value) {
    if (upsert_) {
        // SQLITE_STATIC means SQLite makes no copy: the key and the value must stay unchanged
        // until the bindings are cleared below. That is why value is moved into the map at the
        // very end.
        sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (auto b = std::get_if<bool>(&value)) {
            sqlite3_bind_text(upsert_, 2, "bool", -1, SQLITE_STATIC);
            sqlite3_bind_int(upsert_, 3, *b ? 1 : 0);
        } else if (auto i = std::get_if<int>(&value)) {
            sqlite3_bind_text(upsert_, 2, "int", -1, SQLITE_STATIC);
            sqlite3_bind_int(upsert_, 3, *i);
        } else if (auto s = std::get_if<std::string>(&value)) {
            sqlite3_bind_text(upsert_, 2, "string", -1, SQLITE_STATIC);
            sqlite3_bind_text(upsert_, 3, s->data(), int(s->size()), SQLITE_STATIC);
        }
        int rc = sqlite3_step(upsert_);
        if (rc != SQLITE_DONE && !writeFailureLogged_) {
            // Kept for this run from the cache; logged once so a full disk does not flood.
            writeFailureLogged_ = true;
            log("settings: could not store \"%.*s\" in %s (%s)", int(key.size()), key.data(),
                path_.empty() ? "memory" : path_.c_str(), sqlite3_errmsg(db_));
        }
        // Comes after the error message is read. The reset lets the statement run again, and
        // clearing drops the pointers to the caller's key, which may be gone after this call.
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
    }

    // Emitted even when the database write failed, since the new value still holds for this run.
    if (trace().enabled()) {
        Json json;
        std::visit(
            [&](const auto& v) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                    json = v;
            },
            value);
        trace().emit("setting", {{"key", key}, {"value", json}});
    }

    // The lookup works on the view; a string for the key is built just for a new entry.
    auto it = values_.find(key);
    if (it != values_.end())
        it->second = std::move(value);
    else
        values_.emplace(std::string(key), std::move(value));
}

namespace {
// Not owned: whoever installs a store must install another or null before destroying it.
Settings* installedSettings = nullptr;
}

Settings& settings() {
    if (installedSettings) return *installedSettings;
    // Made on the first call with nothing installed and kept until the process ends. Values
    // written to it are not carried over to a store installed later.
    static std::unique_ptr<Settings> fallback = Settings::inMemory();
    return *fallback;
}

void setSettings(Settings* store) { installedSettings = store; }

} // namespace engine
