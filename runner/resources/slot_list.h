#pragma once
// The slot list that keeps every kind of resource: one resource and one name per slot, and the
// list's framing in the game data. A slot is never removed, only emptied, so every index a game
// has seen stays meaningful.
//
// A kind of resource (a class with bool read(CStream&) and write(CStream&) const) describes
// itself to the list by specializing ResourceKind beside its list functions:
//   static constexpr int32_t kListVersion;  // the version word of the list in the game data
//   static constexpr const char* kNewName;  // names of resources made at run time: + the index
//   static constexpr bool kKeepsTrailingSlots;  // whether empty slots at the end survive a read
//   static void release(Resource&);         // optional: frees textures or samples it holds
#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

template <typename Resource> struct ResourceKind;

template <typename Resource> class CResourceList {
    using Kind = ResourceKind<Resource>;

  public:
    int count() const { return int(m_items.size()); }
    bool exists(int index) const { return get(index) != nullptr; }
    Resource* get(int index) const {
        return index >= 0 && index < count() ? m_items[size_t(index)].get() : nullptr;
    }
    // The name of the resource in the slot; "<undefined>" for an empty or missing slot.
    const std::string& name(int index) const {
        static const std::string undefined = "<undefined>";
        return exists(index) ? m_names[size_t(index)] : undefined;
    }
    // Counts the changes to which names the list answers to (a slot filled, emptied or renamed),
    // so that code compiled with a name looked up here knows when to look again.
    uint32_t name_changes() const { return m_name_changes; }
    // The first slot holding a resource with exactly this name, or -1.
    int find(std::string_view name) const {
        for (int i = 0; i < count(); ++i)
            if (m_items[size_t(i)] && m_names[size_t(i)] == name) return i;
        return -1;
    }
    // The name a resource made at run time gets in this slot.
    static std::string new_name(int index) { return Kind::kNewName + std::to_string(index); }

    // Puts a resource (or nothing) into the slot, growing the list with empty slots as needed;
    // the resource it replaces is released. A negative index changes nothing.
    void set(int index, std::unique_ptr<Resource> item, std::string name) {
        if (index < 0) return;
        if (index >= count()) resize(index + 1);
        if (exists(index) != (item != nullptr) || (item && m_names[size_t(index)] != name))
            ++m_name_changes;
        release(index);
        m_items[size_t(index)] = std::move(item);
        m_names[size_t(index)] = m_items[size_t(index)] ? std::move(name) : std::string();
    }
    // Appends a resource and gives its index.
    int append(std::unique_ptr<Resource> item, std::string name) {
        const int index = count();
        set(index, std::move(item), std::move(name));
        return index;
    }
    // Appends a resource made at run time, named after its slot, and gives its index.
    int append_new(std::unique_ptr<Resource> item) {
        return append(std::move(item), new_name(count()));
    }
    // Empties the slot, releasing its resource.
    void remove(int index) {
        release(index);
        take(index);
    }
    // Empties the slot and hands its resource over (null for an empty or missing slot); it is
    // not released, since its actions may still be running.
    std::unique_ptr<Resource> take(int index) {
        if (!exists(index)) return nullptr;
        ++m_name_changes;
        m_names[size_t(index)].clear();
        return std::move(m_items[size_t(index)]);
    }
    void resize(int slots) {
        m_items.resize(size_t(slots));
        m_names.resize(size_t(slots));
    }
    // Releases every resource and empties the list.
    void clear() {
        if (count() > 0) ++m_name_changes;
        for (int i = 0; i < count(); ++i)
            release(i);
        m_items.clear();
        m_names.clear();
    }
    // Calls visit(index, resource) for every slot that holds a resource, in index order, and
    // stops at the first visit that answers false; false then.
    template <typename Visit> bool each(Visit visit) const {
        for (int i = 0; i < count(); ++i)
            if (Resource* item = get(i); item && !visit(i, *item)) return false;
        return true;
    }

    // The list as the game data holds it: version, slot count, then per slot a flag and, for a
    // full slot, the name and the record. The reader replaces the whole list; a wrong version
    // or a bad record fails it.
    bool read(CStream& stream) {
        clear();
        int32_t slots = 0;
        if constexpr (Kind::kKeepsTrailingSlots) {
            // The slot count, read ahead: deleted slots at the end still belong to the list.
            const size_t start = stream.position();
            stream.skip(4);
            slots = stream.read_int();
            stream.seek(start);
        }
        const bool ok = read_resource_list(stream, Kind::kListVersion,
                                           [this](CStream& s, int32_t index, std::string name) {
                                               auto item = std::make_unique<Resource>();
                                               if (!item->read(s)) return false;
                                               set(index, std::move(item), std::move(name));
                                               return true;
                                           });
        // Every slot of a list that was read took at least four bytes, so slots is that small.
        if (ok && slots > count()) resize(slots);
        return ok;
    }
    void write(CStream& stream) const {
        stream.write_int(Kind::kListVersion);
        stream.write_int(count());
        for (int i = 0; i < count(); ++i) {
            const Resource* item = get(i);
            stream.write_bool(item != nullptr);
            if (!item) continue;
            stream.write_string(m_names[size_t(i)]);
            item->write(stream);
        }
    }

  private:
    void release(int index) {
        if constexpr (requires(Resource & r) { Kind::release(r); })
            if (Resource* item = get(index)) Kind::release(*item);
    }

    std::vector<std::unique_ptr<Resource>> m_items;
    std::vector<std::string> m_names;
    uint32_t m_name_changes = 0;
};
