/*
 * Hands out slots in the rings of a layout and keeps one used flag per slot, parallel to the
 * layout's point lists. A request grows the layout if needed, copies new rings into the flags, and
 * then picks a random free slot in the innermost ring that has one. A second operation moves a
 * random outer member into such a gap.
 */
#pragma once
// The slot table the plain way: every request scans the flags. It is the yardstick the fast
// PointCtrl is checked and timed against; nothing in the game uses it.

#include <cstddef>
#include <vector>

#include "common/Vec.h"
#include "engine/Errors.h"
#include "engine/Random.h"
#include "formation/PointHelperBase.h"

namespace ca::test {

class PlainPointCtrl {
public:
    PointHelperBase* m_phb = nullptr;
    float m_nAniFromDisPct = 0.f;
    std::vector<std::vector<bool>> m_arrUsing;
    int m_nCount = 0;
    static constexpr Vec2Int V2INULL{-1, -1};
    std::vector<Vec2Int> listIndexs;

    Vec2Int MathNew(Vec3& from, Vec3& target) {
        m_nCount += 1;
        while (m_phb->m_nAllCount < m_nCount) m_phb->AddRound();
        AppendRings();
        Vec2Int key = GetEmptyPos();
        // The count can be lower than the number of set flags, since RemoveCount leaves the flags
        // alone. The layout may then be full although its size covers the count.
        if (key == V2INULL) {
            // Same answer to a full layout as the game's table: one more ring.
            m_phb->AddRound();
            AppendRings();
            key = GetEmptyPos();
        }
        EnablePos(key, true);
        target = Point(key);
        // A share of 0 starts at the slot itself, 1 at the origin.
        from = Vec3::Lerp(target, Vec3{}, m_nAniFromDisPct);
        return key;
    }

    Vec2Int GetEmptyPos() {
        for (size_t r = 0; r < m_arrUsing.size(); ++r) {
            std::vector<int> free;
            for (size_t i = 0; i < m_arrUsing[r].size(); ++i) {
                if (!m_arrUsing[r][i]) free.push_back(static_cast<int>(i));
            }
            if (!free.empty()) {
                // Drawn from the shared generator, so each successful search uses up one number
                // and shifts later draws.
                const int pick = engine::Random::Shared().Range(0, static_cast<int>(free.size()));
                return {static_cast<int>(r), free[static_cast<size_t>(pick)]};
            }
        }
        return V2INULL;
    }

    bool MathEmptyMove(Vec3& v3From, Vec3& v3To, Vec2Int& posFrom, Vec2Int& posTo) {
        const Vec2Int empty = GetEmptyPos();
        if (empty == V2INULL) return false;
        listIndexs.clear();
        // Only rings beyond the gap qualify, so a move always leads inwards: a gap in ring 1 is
        // filled from ring 2 or further out.
        for (size_t r = static_cast<size_t>(empty.x) + 1; r < m_arrUsing.size(); ++r) {
            for (size_t i = 0; i < m_arrUsing[r].size(); ++i) {
                if (m_arrUsing[r][i])
                    listIndexs.emplace_back(static_cast<int>(r), static_cast<int>(i));
            }
        }
        if (listIndexs.empty()) return false;
        const Vec2Int chosen = listIndexs[static_cast<size_t>(
            engine::Random::Shared().Range(0, static_cast<int>(listIndexs.size())))];
        v3From = Point(chosen);
        v3To = Point(empty);
        // One flag is set and one cleared, so the count stays as it is.
        EnablePos(empty, true);
        EnablePos(chosen, false);
        posFrom = chosen;
        posTo = empty;
        return true;
    }

    void EnablePos(Vec2Int v2iKey, bool isEnable) {
        auto& ring = engine::At(m_arrUsing, v2iKey.x, "ring");
        if (v2iKey.y < 0 || static_cast<size_t>(v2iKey.y) >= ring.size())
            engine::ThrowIndexError(v2iKey.y, ring.size(), "point");
        ring[static_cast<size_t>(v2iKey.y)] = isEnable;
    }

    void ClearAll() {
        m_nCount = 0;
        for (auto& ring : m_arrUsing) {
            for (size_t i = 0; i < ring.size(); ++i) ring[i] = false;
        }
    }

    // Frees no slot; the caller clears the flag through EnablePos.
    void RemoveCount() { m_nCount -= 1; }

    float GetRadiusDis(int nLine) const {
        // Ring 0 already lies one spacing out: with 1.5, ring 2 is at 4.5.
        return m_phb->m_nRadiusSpace * static_cast<float>(nLine + 1);
    }

private:
    void AppendRings() {
        // Starts after the rings already known, so their flags survive growth.
        for (size_t r = m_arrUsing.size(); r < m_phb->m_listPoints.size(); ++r) {
            m_arrUsing.emplace_back(m_phb->m_listPoints[r].size(), false);
        }
    }
    Vec3 Point(Vec2Int key) const {
        return engine::At(engine::At(m_phb->m_listPoints, key.x), key.y);
    }
};

}  // namespace ca::test
