#pragma once
// A crowd's slot table for one formation view: which points of the shared ring layout its
// members stand on. New members fill from the centre outward, a random free point of the
// innermost ring with a hole; compaction moves one member at a time from farther out into
// such a hole.
//
// Besides the flags, every ring keeps its taken count and a counting tree of its free flags,
// and a tree over rings keeps the taken counts, so each request is a few O(log n) descents
// instead of a scan of every slot. The outcome, including every draw from the shared random
// generator, is the same as scanning the flags.

#include <cstdint>
#include <vector>

#include "common/Vec.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "formation/CountTree.h"
#include "formation/PointHelperBase.h"

namespace ca {

class PointCtrl : public engine::Component {
    ENGINE_COMPONENT(PointCtrl)

private:
    // Declared first: m_arrUsing below refers to it.
    std::vector<std::vector<bool>> m_using;

public:
    static void DescribeFields(engine::Fields<PointCtrl>& f);

    engine::Handle<PointHelperBase> m_phb;
    float m_nAniFromDisPct = 0.f;
    // m_arrUsing[r][i]: point i of ring r is taken. Read-only for callers: flags change only
    // through the operations below, which keep the counting trees in step.
    const std::vector<std::vector<bool>>& m_arrUsing = m_using;
    int m_nCount = 0;
    static constexpr Vec2Int V2INULL{-1, -1};
    // Cleared at the start of every MathEmptyMove. The counting trees pick the member to move
    // without listing the candidates, so it stays empty.
    std::vector<Vec2Int> listIndexs;

    // Takes a slot for a new member: its key, where it starts (from) and its slot (target).
    // If callers let m_nCount fall below the number of taken slots, the rings the count asks
    // for can be full: the layout then builds one more ring, so the member still gets a slot
    // and the game goes on (the layout only ever grows anyway).
    Vec2Int MathNew(Vec3& from, Vec3& target);
    // A random free slot of the innermost ring that has one, or V2INULL. Takes nothing.
    Vec2Int GetEmptyPos();
    // One compaction step: the member at posFrom (v3From) is to move into the hole posTo
    // (v3To); the table already records it. False, with the outputs untouched, when no member
    // stands outside the innermost ring with a hole.
    bool MathEmptyMove(Vec3& v3From, Vec3& v3To, Vec2Int& posFrom, Vec2Int& posTo);
    // Throws engine::IndexError for a key that names no slot of the table.
    void EnablePos(Vec2Int v2iKey, bool isEnable);
    void ClearAll();
    void RemoveCount() { m_nCount -= 1; }
    // Radius of the ring just outside ring nLine.
    float GetRadiusDis(int nLine) const;

    // Index of the first ring with no taken slot, or the number of rings if every ring has one.
    int FirstEmptyRing() const;
    // Taken slots over all rings.
    int UsedCount() const { return m_usedTotal; }

private:
    struct Ring {
        int used = 0;
        detail::FlagTree taken;
    };

    void CatchUp(const PointHelperBase& phb);
    void UpdateRingBits(int r);
    int RingSize(int r) const { return static_cast<int>(m_using[static_cast<size_t>(r)].size()); }

    std::vector<Ring> m_rings;
    detail::CountTree m_ringUsed;        // taken slots per ring
    std::vector<uint64_t> m_holeRings;   // bit r: ring r has a free point
    std::vector<uint64_t> m_emptyRings;  // bit r: ring r has no taken point
    int m_usedTotal = 0;
};

}  // namespace ca
