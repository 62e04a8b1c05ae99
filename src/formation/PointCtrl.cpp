/*
 * Hands out and frees slots while keeping several views of the same flags in step: the flags
 * themselves, a tree and count per ring, a tree over rings, and two bit sets that find a ring
 * quickly. EnablePos changes a single slot in all of them, and ClearAll resets them in bulk. The
 * layout may grow at any time, so CatchUp has to add the new rings here before their slots can be
 * given out.
 */
#include "formation/PointCtrl.h"

#include <bit>
#include <string>
#include <utility>

#include "engine/Errors.h"
#include "engine/Random.h"

namespace ca {

namespace {

// For i = 70 this is bit 6 of word 1. The word must exist already; CatchUp appends it.
void SetBit(std::vector<uint64_t>& bits, int i, bool on) {
    uint64_t& word = bits[static_cast<size_t>(i) / 64];
    const uint64_t mask = uint64_t{1} << (static_cast<unsigned>(i) % 64);
    word = on ? (word | mask) : (word & ~mask);
}

// Rings number O(sqrt n), so this is a handful of words even for huge crowds.
int FirstBit(const std::vector<uint64_t>& bits) {
    // The lowest set bit is the innermost ring. Zero words are skipped because countr_zero would
    // give 64 for them.
    for (size_t w = 0; w < bits.size(); ++w) {
        if (bits[w] != 0) return static_cast<int>(w * 64) + std::countr_zero(bits[w]);
    }
    return -1;
}

const Vec3& PointOf(const PointHelperBase& phb, Vec2Int key) {
    return engine::At(engine::At(phb.m_listPoints, key.x, "layout ring"), key.y, "layout point");
}

}  // namespace

void PointCtrl::DescribeFields(engine::Fields<PointCtrl>& f) {
    f("m_phb", &PointCtrl::m_phb);
    f("m_nAniFromDisPct", &PointCtrl::m_nAniFromDisPct);
}

// Rings are only appended, so keys already handed out stay valid.
void PointCtrl::CatchUp(const PointHelperBase& phb) {
    // Includes rings that other tables made the shared layout build.
    while (m_using.size() < phb.m_listPoints.size()) {
        const int r = static_cast<int>(m_using.size());
        const int size = static_cast<int>(phb.m_listPoints[static_cast<size_t>(r)].size());
        m_using.emplace_back(static_cast<size_t>(size), false);
        Ring ring;
        ring.taken.Reset(size);
        m_rings.push_back(std::move(ring));
        m_ringUsed.PushBack(0);
        // Both bit sets grow together, so one size test serves for the two: ring 64 needs word 1
        // and adds it to each.
        if (static_cast<size_t>(r) / 64 >= m_holeRings.size()) {
            m_holeRings.push_back(0);
            m_emptyRings.push_back(0);
        }
        UpdateRingBits(r);
    }
}

void PointCtrl::UpdateRingBits(int r) {
    const int used = m_rings[static_cast<size_t>(r)].used;
    SetBit(m_holeRings, r, used < RingSize(r));
    SetBit(m_emptyRings, r, used == 0);
}

Vec2Int PointCtrl::MathNew(Vec3& from, Vec3& target) {
    PointHelperBase& phb = *m_phb;
    // The count goes up only once the layout has grown, so a failing layout leaves it as it was.
    const int count = m_nCount + 1;
    while (phb.m_nAllCount < count) phb.AddRound();
    m_nCount = count;
    CatchUp(phb);

    // With 7 points all taken but m_nCount at 3, the loop above asks for only 4 points, adds no
    // ring, and no hole is found here.
    Vec2Int key = GetEmptyPos();
    if (key == V2INULL) {
        // Full: see the header. One ring is enough, every ring past the centre has points.
        phb.AddRound();
        CatchUp(phb);
        key = GetEmptyPos();
    }
    EnablePos(key, true);
    target = PointOf(phb, key);
    // A share of 0 starts the member on its slot, 1 at the origin.
    from = Vec3::Lerp(target, Vec3{}, m_nAniFromDisPct);
    return key;
}

Vec2Int PointCtrl::GetEmptyPos() {
    const int r = FirstBit(m_holeRings);
    if (r < 0) return V2INULL;
    const Ring& ring = m_rings[static_cast<size_t>(r)];
    // The hole bit guarantees at least one free point. In a ring of 6 with points 0 and 2 taken, k
    // = 1 picks point 3.
    const int k = engine::Random::Shared().Range(0, RingSize(r) - ring.used);
    return {r, ring.taken.FindKthClear(k)};
}

bool PointCtrl::MathEmptyMove(Vec3& v3From, Vec3& v3To, Vec2Int& posFrom, Vec2Int& posTo) {
    const Vec2Int empty = GetEmptyPos();
    if (empty == V2INULL) return false;
    listIndexs.clear();

    // Candidates are the taken slots of rings outside empty's ring, in ring then index order.
    const int before = m_ringUsed.Prefix(empty.x + 1);
    const int candidates = m_usedTotal - before;
    if (candidates == 0) return false;
    const int k = engine::Random::Shared().Range(0, candidates);
    // Example: rings with 1, 4 and 3 taken slots and the hole in ring 1 give before = 5 and 3
    // candidates. With k = 2, unit 7 falls in ring 2 with rest 2, its third taken slot.
    const detail::CountTree::Found ring = m_ringUsed.FindKth(before + k);
    const Vec2Int chosen{ring.index,
                         m_rings[static_cast<size_t>(ring.index)].taken.FindKthSet(ring.rest)};

    const PointHelperBase& phb = *m_phb;
    v3From = PointOf(phb, chosen);
    v3To = PointOf(phb, empty);
    // The two slots lie in different rings, and the total ends up unchanged. Each step moves a
    // member farther in, so repeated calls come to an end.
    EnablePos(empty, true);
    EnablePos(chosen, false);
    posFrom = chosen;
    posTo = empty;
    return true;
}

void PointCtrl::EnablePos(Vec2Int v2iKey, bool isEnable) {
    const int rings = static_cast<int>(m_using.size());
    // The ring index is tested first, since RingSize may only be called for an existing ring.
    if (v2iKey.x < 0 || v2iKey.x >= rings || v2iKey.y < 0 || v2iKey.y >= RingSize(v2iKey.x)) {
        std::string where = v2iKey.x >= 0 && v2iKey.x < rings
                                ? "ring " + std::to_string(v2iKey.x) + " has " +
                                      std::to_string(RingSize(v2iKey.x)) + " points"
                                : "the table has " + std::to_string(rings) + " rings";
        throw engine::IndexError("PointCtrl.EnablePos: key (" + std::to_string(v2iKey.x) + ", " +
                                 std::to_string(v2iKey.y) + ") names no slot; " + where);
    }
    auto& flags = m_using[static_cast<size_t>(v2iKey.x)];
    // Setting a flag to the value it has must change nothing, or the counts would drift from the
    // flags.
    if (flags[static_cast<size_t>(v2iKey.y)] == isEnable) return;
    flags[static_cast<size_t>(v2iKey.y)] = isEnable;

    const int delta = isEnable ? 1 : -1;
    Ring& ring = m_rings[static_cast<size_t>(v2iKey.x)];
    ring.taken.Add(v2iKey.y, delta);
    ring.used += delta;
    m_ringUsed.Add(v2iKey.x, delta);
    m_usedTotal += delta;
    UpdateRingBits(v2iKey.x);
}

void PointCtrl::ClearAll() {
    m_nCount = 0;
    // Rings with nothing taken are clean already.
    for (int r = 0; r < static_cast<int>(m_rings.size()); ++r) {
        Ring& ring = m_rings[static_cast<size_t>(r)];
        if (ring.used == 0) continue;
        m_using[static_cast<size_t>(r)].assign(m_using[static_cast<size_t>(r)].size(), false);
        ring.taken.Reset(RingSize(r));
        // Needs the old count, so it comes before used is zeroed.
        m_ringUsed.Add(r, -ring.used);
        ring.used = 0;
        UpdateRingBits(r);
    }
    m_usedTotal = 0;
}

// Widened before adding 1, so the largest int does not overflow. Ring 0 gives one full spacing.
float PointCtrl::GetRadiusDis(int nLine) const {
    return m_phb->m_nRadiusSpace * static_cast<float>(static_cast<long long>(nLine) + 1);
}

// Rings farther out may still hold members: taken counts 1, 0, 3 give 1.
int PointCtrl::FirstEmptyRing() const {
    const int r = FirstBit(m_emptyRings);
    return r < 0 ? static_cast<int>(m_rings.size()) : r;
}

}  // namespace ca
