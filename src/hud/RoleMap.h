#pragma once
// A small map from crowd to value that keeps insertion order, so every pass over it (rows,
// pointer packs) meets the crowds in the order they were added. Keys are handles: a destroyed
// crowd's entry reads as none and is never found again.

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace ca {

class Role;

template <class V>
class RoleMap {
public:
    struct Entry {
        engine::Handle<Role> key;
        V value;
    };

    V* Find(const Role* role) {
        if (!role) return nullptr;
        for (Entry& e : m_entries)
            if (e.key.Get() == role) return &e.value;
        return nullptr;
    }
    const V* Find(const Role* role) const { return const_cast<RoleMap*>(this)->Find(role); }
    bool Contains(const Role* role) const { return Find(role) != nullptr; }

    // The caller checks that the crowd has no entry yet.
    V& Add(Role* role, V value) {
        m_entries.push_back(Entry{engine::Handle<Role>(role), std::move(value)});
        return m_entries.back().value;
    }
    // False when the crowd had no entry.
    bool Remove(const Role* role) {
        if (!role) return false;
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->key.Get() == role) {
                m_entries.erase(it);
                return true;
            }
        }
        return false;
    }
    void Clear() { m_entries.clear(); }

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
};

}  // namespace ca
