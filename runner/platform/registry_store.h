#pragma once
// The registry: a store of named values under keys, kept in an SQLite database file so that
// values written by one game are read back by another and after a restart. Keys are paths
// below one of four roots; key paths and value names compare without regard to case. Every
// write is its own transaction and waits for other writers, so two programs writing into the
// same database at once both succeed. The game functions, the secure-mode preference and the
// high-score table all use it; `tamberlo registry` inspects and sets values.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The roots a key lies below.
enum class RegistryRoot { current_user = 0, local_machine = 1, classes_root = 2, users = 3 };

// What a value holds: text, a binary floating-point number or a 32-bit integer (booleans).
enum class RegistryKind { text = 1, real = 3, integer = 4 };

struct RegistryValue {
    RegistryKind kind = RegistryKind::text;
    std::string text;  // for text
    double number = 0; // for real and integer
};

struct RegistryEntry {
    std::string key; // normalised path
    std::string name;
    RegistryValue value;
};

class RegistryStore {
  public:
    // Opens (creating when missing) the database at path, and its folder. Null on failure,
    // with the reason in *error when given.
    static std::unique_ptr<RegistryStore> open(const std::string& path,
                                               std::string* error = nullptr);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    bool key_exists(RegistryRoot root, std::string_view key);
    // Makes the key when it is missing; false when the database refused.
    bool create_key(RegistryRoot root, std::string_view key);
    // The value, or nothing when the key or the value is missing.
    std::optional<RegistryValue> get(RegistryRoot root, std::string_view key,
                                     std::string_view name);
    // Writes the value, making its key when missing; false when the database refused.
    bool set(RegistryRoot root, std::string_view key, std::string_view name,
             const RegistryValue& value);
    // Every value of the root whose key is key_prefix or lies below it, ordered by key and name.
    std::vector<RegistryEntry> list(RegistryRoot root, std::string_view key_prefix);

  private:
    struct Database;
    explicit RegistryStore(std::unique_ptr<Database> db);
    std::unique_ptr<Database> m_db;
};

// A key path in the stored form: "/" read as "\", no leading, trailing or doubled "\".
std::string normalise_registry_key(std::string_view key);

// $XDG_DATA_HOME/tamberlo/registry.sqlite, with $HOME/.local/share when XDG_DATA_HOME is unset.
std::string default_registry_path();

} // namespace platform
