#pragma once
// The slot list that keeps the sprites and the backgrounds: one resource and one name per slot.
// A slot is never removed, only emptied, so every index a game has seen stays meaningful.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

template <typename T> class CResourceList {
  public:
    int count() const { return int(m_items.size()); }
    bool exists(int index) const { return get(index) != nullptr; }
    T* get(int index) const {
        return index >= 0 && index < count() ? m_items[size_t(index)].get() : nullptr;
    }
    // The name of the resource in the slot; "<undefined>" for an empty or missing slot.
    const std::string& name(int index) const {
        static const std::string undefined = "<undefined>";
        return exists(index) ? m_names[size_t(index)] : undefined;
    }
    // The first slot holding a resource with exactly this name, or -1.
    int find(std::string_view name) const {
        for (int i = 0; i < count(); ++i)
            if (m_items[size_t(i)] && m_names[size_t(i)] == name) return i;
        return -1;
    }
    // Puts a resource (or nothing) into the slot, growing the list with empty slots as needed.
    void set(int index, std::unique_ptr<T> item, std::string name) {
        if (index >= count()) resize(index + 1);
        m_items[size_t(index)] = std::move(item);
        m_names[size_t(index)] = item_name(index, std::move(name));
    }
    // Appends a resource and gives its index.
    int append(std::unique_ptr<T> item, std::string name) {
        int index = count();
        set(index, std::move(item), std::move(name));
        return index;
    }
    void remove(int index) { take(index); }
    // Empties the slot and hands its resource over (null for an empty or missing slot).
    std::unique_ptr<T> take(int index) {
        if (!exists(index)) return nullptr;
        m_names[size_t(index)].clear();
        return std::move(m_items[size_t(index)]);
    }
    void resize(int slots) {
        m_items.resize(size_t(slots));
        m_names.resize(size_t(slots));
    }
    void clear() {
        m_items.clear();
        m_names.clear();
    }

  private:
    // An empty slot keeps an empty name.
    std::string item_name(int index, std::string name) const {
        return m_items[size_t(index)] ? std::move(name) : std::string();
    }

    std::vector<std::unique_ptr<T>> m_items;
    std::vector<std::string> m_names;
};
