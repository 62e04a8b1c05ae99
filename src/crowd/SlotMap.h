#pragma once
// A crowd's members by slot key (ring, index in ring). Laid out per ring so that re-keying,
// adding and removing never allocate once the rings exist, and enumeration runs in key order
// (ring, then index), the same on every platform.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/Vec.h"

namespace ca {

template <class V>
class SlotMap {
public:
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    size_t count(Vec2Int k) const { return Has(k) ? 1 : 0; }

    V& at(Vec2Int k) {
        if (!Has(k)) throw std::out_of_range("no member on slot (" + std::to_string(k.x) + ", " + std::to_string(k.y) + ")");
        return m_rings[static_cast<size_t>(k.x)][static_cast<size_t>(k.y)].second;
    }
    // Adds or replaces.
    void set(Vec2Int k, V v) {
        if (k.x < 0 || k.y < 0) throw std::out_of_range("bad slot key");
        auto rx = static_cast<size_t>(k.x), ry = static_cast<size_t>(k.y);
        if (m_rings.size() <= rx) m_rings.resize(rx + 1);
        auto& ring = m_rings[rx];
        if (ring.size() <= ry) ring.resize(ry + 1);
        if (!ring[ry].first) ++m_count;
        ring[ry] = {true, std::move(v)};
    }
    bool erase(Vec2Int k) {
        if (!Has(k)) return false;
        m_rings[static_cast<size_t>(k.x)][static_cast<size_t>(k.y)] = {false, V{}};
        --m_count;
        return true;
    }
    // Empties every slot, keeping the storage.
    void clear() {
        for (auto& ring : m_rings)
            for (auto& slot : ring) slot = {false, V{}};
        m_count = 0;
    }

    // Visits (key, value) in key order.
    template <class F>
    void ForEach(F&& f) {
        for (size_t r = 0; r < m_rings.size(); ++r)
            for (size_t i = 0; i < m_rings[r].size(); ++i)
                if (m_rings[r][i].first) f(Vec2Int{static_cast<int>(r), static_cast<int>(i)}, m_rings[r][i].second);
    }

private:
    bool Has(Vec2Int k) const {
        return k.x >= 0 && k.y >= 0 && static_cast<size_t>(k.x) < m_rings.size() &&
               static_cast<size_t>(k.y) < m_rings[static_cast<size_t>(k.x)].size() &&
               m_rings[static_cast<size_t>(k.x)][static_cast<size_t>(k.y)].first;
    }
    std::vector<std::vector<std::pair<bool, V>>> m_rings;
    size_t m_count = 0;
};

}  // namespace ca
