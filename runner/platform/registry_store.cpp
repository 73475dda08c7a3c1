// The registry over SQLite. Two tables: the keys (a key may exist without values, and games
// ask whether it does) and the values. Both compare paths and names with NOCASE, which folds
// ASCII letters as the registry folds them. The database runs in WAL mode so readers never
// block the one writer; each write is one IMMEDIATE transaction, and a busy timeout makes a
// second writer wait for the first instead of failing.
#include "runner/platform/registry_store.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>

namespace platform {

namespace {

// How long a writer waits for another program's transaction before giving up.
constexpr int kBusyTimeoutMs = 10000;

constexpr const char* kSchema = R"(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=NORMAL;
CREATE TABLE IF NOT EXISTS registry_keys(
  root INTEGER NOT NULL, key TEXT NOT NULL COLLATE NOCASE,
  PRIMARY KEY(root, key));
CREATE TABLE IF NOT EXISTS registry_values(
  root INTEGER NOT NULL, key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,
  kind INTEGER NOT NULL, value,
  PRIMARY KEY(root, key, name));
)";

// A prepared statement, reset after each use.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool valid() const { return m_stmt != nullptr; }
    sqlite3_stmt* bind(RegistryRoot root, std::string_view key) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        sqlite3_bind_int(m_stmt, 1, int(root));
        bind_text(2, key);
        return m_stmt;
    }
    void bind_text(int i, std::string_view text) {
        sqlite3_bind_text(m_stmt, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    // Steps a statement that returns no rows; true when it completed.
    bool run() {
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        return rc == SQLITE_DONE;
    }
    sqlite3_stmt* get() { return m_stmt; }

  private:
    sqlite3_stmt* m_stmt = nullptr;
};

std::string column_text(sqlite3_stmt* stmt, int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt, i))) : std::string();
}

RegistryValue column_value(sqlite3_stmt* stmt, int kind_column) {
    RegistryValue v;
    v.kind = RegistryKind(sqlite3_column_int(stmt, kind_column));
    if (v.kind == RegistryKind::text)
        v.text = column_text(stmt, kind_column + 1);
    else
        v.number = sqlite3_column_double(stmt, kind_column + 1);
    return v;
}

} // namespace

struct RegistryStore::Database {
    sqlite3* db = nullptr;
    std::unique_ptr<Statement> begin, commit, rollback, key_exists, create_key, get, set, list;
    ~Database() {
        begin.reset(), commit.reset(), rollback.reset(), key_exists.reset();
        create_key.reset(), get.reset(), set.reset(), list.reset();
        sqlite3_close(db);
    }
    bool prepare() {
        begin = std::make_unique<Statement>(db, "BEGIN IMMEDIATE");
        commit = std::make_unique<Statement>(db, "COMMIT");
        rollback = std::make_unique<Statement>(db, "ROLLBACK");
        key_exists =
            std::make_unique<Statement>(db, "SELECT 1 FROM registry_keys WHERE root=?1 AND key=?2");
        create_key = std::make_unique<Statement>(
            db, "INSERT OR IGNORE INTO registry_keys(root, key) VALUES(?1, ?2)");
        get = std::make_unique<Statement>(
            db, "SELECT kind, value FROM registry_values WHERE root=?1 AND key=?2 AND name=?3");
        set = std::make_unique<Statement>(
            db, "INSERT INTO registry_values(root, key, name, kind, value) VALUES(?1,?2,?3,?4,?5)"
                " ON CONFLICT(root, key, name) DO UPDATE SET kind=excluded.kind,"
                " value=excluded.value");
        list = std::make_unique<Statement>(
            db, "SELECT key, name, kind, value FROM registry_values WHERE root=?1 AND"
                " (?2='' OR key=?2 OR (substr(key, 1, length(?2)+1) = ?2 || '\\' COLLATE NOCASE))"
                " ORDER BY key COLLATE NOCASE, name COLLATE NOCASE");
        for (auto* s : {&begin, &commit, &rollback, &key_exists, &create_key, &get, &set, &list})
            if (!(*s)->valid()) return false;
        return true;
    }
    // Runs the body inside one write transaction; false (and nothing written) when any step
    // failed.
    template <typename Body> bool write(Body body) {
        if (!begin->run()) return false;
        if (body() && commit->run()) return true;
        rollback->run();
        known_keys.clear(); // keys made in the undone transaction are gone again
        return false;
    }
    // Keys this connection knows to exist. The registry never removes a key, so once seen a
    // key needs no more inserts: a write of a value is then a single statement.
    std::unordered_set<std::string> known_keys;

    // Adds the key and its parents, as the registry has every parent of a key.
    bool create_key_path(RegistryRoot root, const std::string& key) {
        std::string known = std::to_string(int(root)) + '\\' + key;
        for (char& c : known)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (known_keys.count(known)) return true;
        if (!insert_key_path(root, key)) return false;
        known_keys.insert(std::move(known));
        return true;
    }
    bool insert_key_path(RegistryRoot root, const std::string& key) {
        size_t end = 0;
        do {
            end = key.find('\\', end + 1);
            create_key->bind(root, key.substr(0, end));
            if (!create_key->run()) return false;
        } while (end != std::string::npos);
        return true;
    }
};

RegistryStore::RegistryStore(std::unique_ptr<Database> db) : m_db(std::move(db)) {}
RegistryStore::~RegistryStore() = default;

std::unique_ptr<RegistryStore> RegistryStore::open(const std::string& path, std::string* error) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    auto db = std::make_unique<Database>();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    bool ok = sqlite3_open_v2(path.c_str(), &db->db, flags, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(db->db, kBusyTimeoutMs);
        ok = sqlite3_exec(db->db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK && db->prepare();
    }
    if (!ok) {
        if (error) *error = db->db ? sqlite3_errmsg(db->db) : "out of memory";
        return nullptr;
    }
    return std::unique_ptr<RegistryStore>(new RegistryStore(std::move(db)));
}

bool RegistryStore::key_exists(RegistryRoot root, std::string_view key) {
    sqlite3_stmt* stmt = m_db->key_exists->bind(root, normalise_registry_key(key));
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_reset(stmt);
    return found;
}

bool RegistryStore::create_key(RegistryRoot root, std::string_view key) {
    const std::string path = normalise_registry_key(key);
    return m_db->write([&] { return m_db->create_key_path(root, path); });
}

std::optional<RegistryValue> RegistryStore::get(RegistryRoot root, std::string_view key,
                                                std::string_view name) {
    sqlite3_stmt* stmt = m_db->get->bind(root, normalise_registry_key(key));
    m_db->get->bind_text(3, name);
    std::optional<RegistryValue> value;
    if (sqlite3_step(stmt) == SQLITE_ROW) value = column_value(stmt, 0);
    sqlite3_reset(stmt);
    return value;
}

bool RegistryStore::set(RegistryRoot root, std::string_view key, std::string_view name,
                        const RegistryValue& value) {
    const std::string path = normalise_registry_key(key);
    return m_db->write([&] {
        if (!m_db->create_key_path(root, path)) return false;
        sqlite3_stmt* stmt = m_db->set->bind(root, path);
        m_db->set->bind_text(3, name);
        sqlite3_bind_int(stmt, 4, int(value.kind));
        if (value.kind == RegistryKind::text)
            m_db->set->bind_text(5, value.text);
        else
            sqlite3_bind_double(stmt, 5, value.number);
        return m_db->set->run();
    });
}

std::vector<RegistryEntry> RegistryStore::list(RegistryRoot root, std::string_view key_prefix) {
    std::vector<RegistryEntry> entries;
    sqlite3_stmt* stmt = m_db->list->bind(root, normalise_registry_key(key_prefix));
    while (sqlite3_step(stmt) == SQLITE_ROW)
        entries.push_back({column_text(stmt, 0), column_text(stmt, 1), column_value(stmt, 2)});
    sqlite3_reset(stmt);
    return entries;
}

std::string normalise_registry_key(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '/') c = '\\';
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    if (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

std::string default_registry_path() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data_home && *data_home) {
        base = data_home;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return base + "/tamberlo/registry.sqlite";
}

} // namespace platform
