#include "engine/physics/TriggerWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Cells are a little larger than the largest gridded volume so that rounding can never put
// two overlapping volumes two cells apart.
constexpr double kCellMargin = 1.01;
constexpr double kMinCell = 1e-4;
// Volumes more than this many times the mean size stay out of the grid.
constexpr double kLargeFactor = 2.0;
// Cells per axis; beyond this the cell grows so that keys fit 64 bits.
constexpr double kMaxCellsPerAxis = double(1 << 20);
// A box's bounding sphere is widened by this much so rounding never makes it reject a
// pair whose bounding boxes touch.
constexpr float kBoxRadiusSlack = 1.0001f;

[[noreturn]] void ThrowUnknown(uint32_t id) {
    throw std::out_of_range("TriggerWorld: unknown or removed volume id " + std::to_string(id));
}

void CheckLayer(uint32_t layer) {
    if (layer >= TriggerWorld::kLayerCount)
        throw std::out_of_range("TriggerWorld: layer " + std::to_string(layer) +
                                " is outside 0..31");
}

void CheckRadius(float r) {
    if (!(r >= 0.f) || !std::isfinite(r))
        throw std::invalid_argument("TriggerWorld: radius must be finite and >= 0, got " +
                                    std::to_string(r));
}

void CheckHalfExtents(ca::Vec3 h) {
    for (float c : {h.x, h.y, h.z}) {
        if (!(c >= 0.f) || !std::isfinite(c))
            throw std::invalid_argument(
                "TriggerWorld: half extents must be finite and >= 0, got (" + std::to_string(h.x) +
                ", " + std::to_string(h.y) + ", " + std::to_string(h.z) + ")");
    }
}

[[noreturn]] void ThrowNonFinite(uint32_t id, const char* what) {
    throw std::invalid_argument("TriggerWorld: volume id " + std::to_string(id) +
                                " got a non-finite " + what);
}

// x - x is 0 for every finite x and NaN otherwise.
inline bool AllFinite(float a, float b, float c) {
    return (a - a) + (b - b) + (c - c) == 0.f;
}

inline uint64_t PairKey(uint32_t a, uint32_t b) {
    return (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
}

inline float MaxExtent(float ex, float ey, float ez) {
    return 2.f * std::max(ex, std::max(ey, ez));
}

int BitWidth(uint64_t v) {
    return int(std::bit_width(v));
}

// LSD radix sort of keys[0, n) on the low `bits` bits of digitOf(key), carrying payload
// along when given; one counting pass when the keys are few bits for n. Sorted data ends up
// back in keys (and payload); the tmp buffers hold at least n entries.
template <class DigitOf>
void RadixSort(std::vector<uint64_t>& keys, std::vector<uint64_t>& keysTmp,
               std::vector<uint32_t>* payload, std::vector<uint32_t>* payloadTmp, size_t n,
               int bits, DigitOf digitOf, std::vector<uint32_t>& histogram) {
    if (bits == 0 || n < 2) return;
    // Each pass costs about two touches per key plus one per bucket.
    int passes = 0;
    double best = std::numeric_limits<double>::max();
    for (int p = (bits + 15) / 16; p <= (bits + 3) / 4; ++p) {
        const double cost = p * (2.0 * double(n) + std::ldexp(1.0, (bits + p - 1) / p));
        if (cost < best) {
            best = cost;
            passes = p;
        }
    }
    const int digitBits = (bits + passes - 1) / passes;
    const size_t buckets = size_t(1) << digitBits;
    const uint64_t mask = buckets - 1;
    histogram.assign(buckets * size_t(passes), 0u);
    uint32_t* hist = histogram.data();
    for (size_t i = 0; i < n; ++i) {
        uint64_t d = digitOf(keys[i]);
        ++hist[d & mask];
        for (int p = 1; p < passes; ++p)
            ++hist[size_t(p) * buckets + ((d >> (p * digitBits)) & mask)];
    }
    for (int p = 0; p < passes; ++p) {
        uint32_t* h = hist + size_t(p) * buckets;
        // A digit every key shares needs no pass.
        if (h[(digitOf(keys[0]) >> (p * digitBits)) & mask] == n) continue;
        uint32_t sum = 0;
        for (size_t b = 0; b < buckets; ++b) {
            uint32_t c = h[b];
            h[b] = sum;
            sum += c;
        }
        const uint64_t* srcK = keys.data();
        uint64_t* dstK = keysTmp.data();
        const int shift = p * digitBits;
        if (payload) {
            const uint32_t* srcP = payload->data();
            uint32_t* dstP = payloadTmp->data();
            for (size_t i = 0; i < n; ++i) {
                uint32_t at = h[(digitOf(srcK[i]) >> shift) & mask]++;
                dstK[at] = srcK[i];
                dstP[at] = srcP[i];
            }
            payload->swap(*payloadTmp);
        } else {
            for (size_t i = 0; i < n; ++i) {
                uint32_t at = h[(digitOf(srcK[i]) >> shift) & mask]++;
                dstK[at] = srcK[i];
            }
        }
        keys.swap(keysTmp);
    }
}

}  // namespace

TriggerWorld::TriggerWorld() {
    std::fill(std::begin(m_layerMask), std::end(m_layerMask), ~0u);
}

TriggerWorld::Proxy& TriggerWorld::Live(VolumeId id) {
    if (id >= m_proxies.size() || !m_proxies[id].alive) ThrowUnknown(id);
    return m_proxies[id];
}

const TriggerWorld::Proxy& TriggerWorld::Live(VolumeId id) const {
    if (id >= m_proxies.size() || !m_proxies[id].alive) ThrowUnknown(id);
    return m_proxies[id];
}

bool TriggerWorld::Contains(VolumeId id) const {
    return id < m_proxies.size() && m_proxies[id].alive;
}

void TriggerWorld::MarkFresh(VolumeId id) {
    Volume& v = m_volumes[id];
    if (!v.fresh) {
        v.fresh = true;
        m_freshIds.push_back(id);
    }
}

TriggerWorld::VolumeId TriggerWorld::Allocate(bool box, uint32_t layer, void* user) {
    CheckLayer(layer);
    VolumeId id;
    if (!m_freeIds.empty()) {
        id = m_freeIds.back();
        m_freeIds.pop_back();
    } else {
        if (m_volumes.size() >= std::numeric_limits<VolumeId>::max())
            throw std::length_error("TriggerWorld: too many volumes");
        id = VolumeId(m_volumes.size());
        m_volumes.emplace_back();
        m_proxies.emplace_back();
    }
    // A reused id keeps its pending "forget old pairs" mark from Remove.
    Volume& v = m_volumes[id];
    bool fresh = v.fresh;
    v = Volume{};
    v.fresh = fresh;
    v.enabled = true;
    v.user = user;

    Proxy& p = m_proxies[id];
    p = Proxy{};
    p.id = id;
    p.layer = uint8_t(layer);
    p.box = box;
    p.alive = true;
    p.active = true;
    ++m_liveCount;
    return id;
}

TriggerWorld::VolumeId TriggerWorld::AddSphere(float radius, uint32_t layer, void* user) {
    CheckRadius(radius);
    VolumeId id = Allocate(false, layer, user);
    m_volumes[id].halfExtents = {radius, radius, radius};
    UpdateBounds(id);
    return id;
}

TriggerWorld::VolumeId TriggerWorld::AddBox(ca::Vec3 halfExtents, uint32_t layer, void* user) {
    CheckHalfExtents(halfExtents);
    VolumeId id = Allocate(true, layer, user);
    m_volumes[id].halfExtents = halfExtents;
    UpdateBounds(id);
    return id;
}

void TriggerWorld::Remove(VolumeId id) {
    Proxy& p = Live(id);
    p.alive = false;
    p.active = false;
    Volume& v = m_volumes[id];
    v.enabled = false;
    v.user = nullptr;
    MarkFresh(id);
    m_freeIds.push_back(id);
    --m_liveCount;
}

void TriggerWorld::SetEnabled(VolumeId id, bool enabled) {
    Proxy& p = Live(id);
    Volume& v = m_volumes[id];
    if (v.enabled == enabled) return;
    v.enabled = enabled;
    p.active = enabled;
    if (!enabled) MarkFresh(id);
}

bool TriggerWorld::IsEnabled(VolumeId id) const {
    Live(id);
    return m_volumes[id].enabled;
}

void* TriggerWorld::GetUser(VolumeId id) const {
    Live(id);
    return m_volumes[id].user;
}

void TriggerWorld::SetPose(VolumeId id, ca::Vec3 center, ca::Quat rotation) {
    Proxy& p = Live(id);
    if (!AllFinite(center.x, center.y, center.z)) ThrowNonFinite(id, "position");
    if (!AllFinite(rotation.x, rotation.y, rotation.z) || !AllFinite(rotation.w, 0.f, 0.f))
        ThrowNonFinite(id, "rotation");
    m_volumes[id].rotation = rotation.Normalized();
    p.cx = center.x;
    p.cy = center.y;
    p.cz = center.z;
    if (p.box) UpdateBounds(id);
}

void TriggerWorld::SetPosition(VolumeId id, ca::Vec3 center) {
    Proxy& p = Live(id);
    if (!AllFinite(center.x, center.y, center.z)) ThrowNonFinite(id, "position");
    p.cx = center.x;
    p.cy = center.y;
    p.cz = center.z;
}

void TriggerWorld::SetGroup(VolumeId id, int32_t group) {
    Live(id).group = group;
}

void TriggerWorld::SetRadius(VolumeId id, float radius) {
    if (Live(id).box)
        throw std::invalid_argument("TriggerWorld: volume id " + std::to_string(id) +
                                    " is a box; it has no radius");
    CheckRadius(radius);
    m_volumes[id].halfExtents = {radius, radius, radius};
    UpdateBounds(id);
}

void TriggerWorld::SetHalfExtents(VolumeId id, ca::Vec3 halfExtents) {
    if (!Live(id).box)
        throw std::invalid_argument("TriggerWorld: volume id " + std::to_string(id) +
                                    " is a sphere; it has no half extents");
    CheckHalfExtents(halfExtents);
    m_volumes[id].halfExtents = halfExtents;
    UpdateBounds(id);
}

void TriggerWorld::SetLayer(VolumeId id, uint32_t layer) {
    Proxy& p = Live(id);
    CheckLayer(layer);
    p.layer = uint8_t(layer);
}

void TriggerWorld::SetLayerCollision(uint32_t a, uint32_t b, bool collide) {
    CheckLayer(a);
    CheckLayer(b);
    if (collide) {
        m_layerMask[a] |= 1u << b;
        m_layerMask[b] |= 1u << a;
    } else {
        m_layerMask[a] &= ~(1u << b);
        m_layerMask[b] &= ~(1u << a);
    }
}

bool TriggerWorld::GetLayerCollision(uint32_t a, uint32_t b) const {
    CheckLayer(a);
    CheckLayer(b);
    return (m_layerMask[a] >> b) & 1u;
}

void TriggerWorld::UpdateBounds(VolumeId id) {
    Volume& v = m_volumes[id];
    Proxy& p = m_proxies[id];
    ca::Vec3 h = v.halfExtents;
    if (!p.box) {
        p.ex = p.ey = p.ez = p.radius = h.x;
        return;
    }
    const ca::Quat& q = v.rotation;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    float* r = v.rot;
    r[0] = 1.f - 2.f * (yy + zz);
    r[1] = 2.f * (xy - wz);
    r[2] = 2.f * (xz + wy);
    r[3] = 2.f * (xy + wz);
    r[4] = 1.f - 2.f * (xx + zz);
    r[5] = 2.f * (yz - wx);
    r[6] = 2.f * (xz - wy);
    r[7] = 2.f * (yz + wx);
    r[8] = 1.f - 2.f * (xx + yy);
    p.ex = std::fabs(r[0]) * h.x + std::fabs(r[1]) * h.y + std::fabs(r[2]) * h.z;
    p.ey = std::fabs(r[3]) * h.x + std::fabs(r[4]) * h.y + std::fabs(r[5]) * h.z;
    p.ez = std::fabs(r[6]) * h.x + std::fabs(r[7]) * h.y + std::fabs(r[8]) * h.z;
    p.radius = std::sqrt(p.ex * p.ex + p.ey * p.ey + p.ez * p.ez) * kBoxRadiusSlack;
}

// The shape test once group and layer have passed: bounding boxes first, then the exact
// sphere or sphere-box test (box against box stops at the bounding boxes).
bool TriggerWorld::Exact(const Proxy& a, const Proxy& b) const {
    float dx = a.cx - b.cx, dy = a.cy - b.cy, dz = a.cz - b.cz;
    if (std::fabs(dx) > a.ex + b.ex || std::fabs(dy) > a.ey + b.ey || std::fabs(dz) > a.ez + b.ez)
        return false;
    if (!a.box && !b.box) {
        float r = a.ex + b.ex;
        return dx * dx + dy * dy + dz * dz <= r * r;
    }
    if (a.box && b.box) return true;
    const Proxy& s = a.box ? b : a;
    const Proxy& bx = a.box ? a : b;
    const Volume& v = m_volumes[bx.id];
    const float* r = v.rot;
    float sx = s.cx - bx.cx, sy = s.cy - bx.cy, sz = s.cz - bx.cz;
    // Sphere centre in the box's frame, then its distance to the box.
    float lx = r[0] * sx + r[3] * sy + r[6] * sz;
    float ly = r[1] * sx + r[4] * sy + r[7] * sz;
    float lz = r[2] * sx + r[5] * sy + r[8] * sz;
    float qx = lx - std::clamp(lx, -v.halfExtents.x, v.halfExtents.x);
    float qy = ly - std::clamp(ly, -v.halfExtents.y, v.halfExtents.y);
    float qz = lz - std::clamp(lz, -v.halfExtents.z, v.halfExtents.z);
    return qx * qx + qy * qy + qz * qz <= s.ex * s.ex;
}

// Everything for one pair; used where pairs are few (large volumes).
void TriggerWorld::TestPair(const Proxy& a, const Proxy& b) {
    if (a.group == b.group && a.group != 0) return;
    if (!((m_layerMask[a.layer] >> b.layer) & 1u)) return;
    if (!Exact(a, b)) return;
    if (m_pairCount == m_pairs.size()) m_pairs.resize(std::max<size_t>(64, m_pairCount * 2));
    m_pairs[m_pairCount++] = PairKey(a.id, b.id);
}

int64_t TriggerWorld::CellIndex(double v, double origin, int64_t cells) const {
    double c = std::floor((v - origin) * m_invCell) + 1.0;
    return int64_t(std::clamp(c, 0.0, double(cells - 1)));
}

// Each occupied cell meets its own members, the next cell along x, and the three-cell runs
// of the rows ahead of it in key order: the forward half of its 26 neighbours, so every
// pair of adjacent cells is visited once. The rows' starts only move forward as the cell
// key grows, so a cursor per row replaces any lookup.
//
// A cell whose members all share one group skips, as a whole, every neighbour cell of that
// same group: inside a crowd that is nearly all of them, so pairs that stay overlapping
// within a crowd cost nothing per pair. What is left is tested on bounding spheres plus
// group and layer, without branches (a crowd's members and near misses predict badly):
// every candidate writes its pair and only hits advance the output. Pairs with a box are
// refined afterwards.
void TriggerWorld::CollideGrid(size_t n) {
    // Occupied cells: key, first member, and the group all members share (0 if none),
    // then three sentinels.
    m_cellKeys.resize(n + 3);
    m_cellStarts.resize(n + 4);
    m_cellGroups.resize(n + 3);
    uint64_t* cellKey = m_cellKeys.data();
    uint32_t* cellStart = m_cellStarts.data();
    int32_t* cellGroup = m_cellGroups.data();
    const uint64_t* keys = m_keys.data();
    const Body* body = m_sorted.data();
    size_t cells = 0;
    for (size_t i = 0; i < n; ++i) {
        const bool first = i == 0 || keys[i] != keys[i - 1];
        cells += size_t(first);
        const size_t c = cells - 1;
        const int32_t g = body[i].group;
        cellKey[c] = keys[i];
        cellStart[c] = first ? uint32_t(i) : cellStart[c];
        cellGroup[c] = first ? g : (cellGroup[c] == g ? g : 0);
    }
    for (size_t c = cells; c < cells + 3; ++c) {
        cellKey[c] = std::numeric_limits<uint64_t>::max();
        cellStart[c] = uint32_t(n);
        cellGroup[c] = 0;
    }
    cellStart[cells + 3] = uint32_t(n);

    const bool spreadY = m_strideY != 0, spreadZ = m_strideZ != 0;
    uint64_t rowOffset[4];
    size_t cursor[4] = {0, 0, 0, 0};
    int rows = 0;
    if (spreadY) rowOffset[rows++] = m_strideY;
    if (spreadY && spreadZ) rowOffset[rows++] = m_strideZ - m_strideY;
    if (spreadZ) rowOffset[rows++] = m_strideZ;
    if (spreadY && spreadZ) rowOffset[rows++] = m_strideZ + m_strideY;

    size_t found = m_pairCount;
    for (size_t c = 0; c < cells; ++c) {
        const uint64_t k = cellKey[c];
        const size_t begin = cellStart[c], end = cellStart[c + 1];
        const int32_t shared = cellGroup[c];
        // Ranges of candidates for every member: neighbour cells not all of this cell's
        // group. The cell itself comes first and is handled per member.
        size_t spanBegin[1 + 4 * 3], spanEnd[1 + 4 * 3];
        int spans = 0;
        size_t candidates = shared != 0 ? 0 : end - begin;
        auto addCell = [&](size_t cell) {
            if (shared != 0 && cellGroup[cell] == shared) return;
            spanBegin[spans] = cellStart[cell];
            spanEnd[spans] = cellStart[cell + 1];
            candidates += spanEnd[spans] - spanBegin[spans];
            ++spans;
        };
        if (cellKey[c + 1] == k + 1) addCell(c + 1);
        for (int r = 0; r < rows; ++r) {
            const uint64_t lo = k + rowOffset[r] - 1, hi = k + rowOffset[r] + 1;
            size_t at = cursor[r];
            while (cellKey[at] < lo) ++at;
            cursor[r] = at;
            // Keys are unique and sorted, so the cells in [lo, hi] are the next up to three.
            for (size_t cell = at; cellKey[cell] <= hi; ++cell) addCell(cell);
        }
        if (candidates == 0) continue;

        for (size_t a = begin; a < end; ++a) {
            // Room for every candidate to hit (checked per member: a crowded cell's
            // members times its candidates could be huge).
            if (found + candidates > m_pairs.size())
                m_pairs.resize(std::max(found + candidates, m_pairs.size() * 2));
            uint64_t* out = m_pairs.data();
            const Body self = body[a];
            const bool groupless = self.group == 0;
            const uint64_t aid = uint64_t(self.id) << 32;
            auto test = [&](size_t b0, size_t b1) {
                for (size_t j = b0; j < b1; ++j) {
                    const Body& o = body[j];
                    const float dx = self.x - o.x, dy = self.y - o.y, dz = self.z - o.z;
                    const float rr = self.radius + o.radius;
                    const bool hit = (groupless | (o.group != self.group)) &
                                     ((self.collideMask & o.layerBit) != 0) &
                                     (dx * dx + dy * dy + dz * dz <= rr * rr);
                    out[found] = aid | o.id;  // put in (min, max) order below
                    found += size_t(hit);
                }
            };
            if (shared == 0) test(a + 1, end);
            for (int r = 0; r < spans; ++r) test(spanBegin[r], spanEnd[r]);
        }
    }
    for (size_t i = m_pairCount; i < found; ++i) {
        const uint64_t key = m_pairs[i];
        m_pairs[i] = PairKey(uint32_t(key >> 32), uint32_t(key));
    }
    m_pairCount = found;
}

// Grid pairs with a box passed only the bounding-sphere test; keep those that pass the
// real one.
void TriggerWorld::FilterBoxPairs() {
    size_t keep = 0;
    for (size_t i = 0; i < m_pairCount; ++i) {
        const uint64_t key = m_pairs[i];
        const Proxy& a = m_proxies[key >> 32];
        const Proxy& b = m_proxies[key & 0xffffffffu];
        if ((a.box || b.box) && !Exact(a, b)) continue;
        m_pairs[keep++] = key;
    }
    m_pairCount = keep;
}

// Large volumes look up the runs of cells their bounds cover (plus one cell, since a
// gridded volume is filed by its centre), then meet each other directly.
void TriggerWorld::CollideLarge(size_t gridCount) {
    const uint64_t* keys = m_keys.data();
    const Body* body = m_sorted.data();
    for (VolumeId id : m_large) {
        const Proxy& big = m_proxies[id];
        const int64_t x0 = std::max<int64_t>(
            CellIndex(double(big.cx) - double(big.ex), m_originX, m_cellsX) - 1, 0);
        const int64_t x1 = std::min<int64_t>(
            CellIndex(double(big.cx) + double(big.ex), m_originX, m_cellsX) + 1, m_cellsX - 1);
        int64_t y0 = 0, y1 = 0, z0 = 0, z1 = 0;  // one row along an axis without spread
        if (m_strideY != 0) {
            y0 = std::max<int64_t>(
                CellIndex(double(big.cy) - double(big.ey), m_originY, m_cellsY) - 1, 0);
            y1 = std::min<int64_t>(
                CellIndex(double(big.cy) + double(big.ey), m_originY, m_cellsY) + 1, m_cellsY - 1);
        }
        if (m_strideZ != 0) {
            z0 = std::max<int64_t>(
                CellIndex(double(big.cz) - double(big.ez), m_originZ, m_cellsZ) - 1, 0);
            z1 = std::min<int64_t>(
                CellIndex(double(big.cz) + double(big.ez), m_originZ, m_cellsZ) + 1, m_cellsZ - 1);
        }
        for (int64_t z = z0; z <= z1; ++z) {
            for (int64_t y = y0; y <= y1; ++y) {
                const uint64_t row = uint64_t(y) * m_strideY + uint64_t(z) * m_strideZ;
                const uint64_t lo = row + uint64_t(x0), hi = row + uint64_t(x1);
                size_t j = size_t(std::lower_bound(keys, keys + gridCount, lo) - keys);
                for (; j < gridCount && keys[j] <= hi; ++j) TestPair(big, m_proxies[body[j].id]);
            }
        }
    }
    for (size_t i = 0; i < m_large.size(); ++i)
        for (size_t j = i + 1; j < m_large.size(); ++j)
            TestPair(m_proxies[m_large[i]], m_proxies[m_large[j]]);
}

void TriggerWorld::Step(std::vector<ContactPair>& beginsOut) {
    beginsOut.clear();
    m_pairCount = 0;
    m_active.clear();
    m_large.clear();

    // One pass files volumes into grid and large ones (by the previous Step's mean size)
    // and finds the grid's bounds.
    const double limit = m_largeLimit;
    double extentSum = 0;
    size_t activeCount = 0;
    bool anyBox = false;
    float maxExt = 0.f;
    float minX = std::numeric_limits<float>::max(), maxX = -minX;
    float minY = minX, maxY = maxX, minZ = minX, maxZ = maxX;
    auto addToGrid = [&](const Proxy& p, float ext) {
        m_active.push_back(p.id);
        maxExt = std::max(maxExt, ext);
        minX = std::min(minX, p.cx);
        maxX = std::max(maxX, p.cx);
        minY = std::min(minY, p.cy);
        maxY = std::max(maxY, p.cy);
        minZ = std::min(minZ, p.cz);
        maxZ = std::max(maxZ, p.cz);
    };
    for (const Proxy& p : m_proxies) {
        if (!p.active) continue;
        ++activeCount;
        anyBox |= p.box;
        const float ext = MaxExtent(p.ex, p.ey, p.ez);
        extentSum += double(ext);
        if (double(ext) > limit) {
            m_large.push_back(p.id);
        } else {
            addToGrid(p, ext);
        }
    }
    if (activeCount > 0) {
        m_largeLimit = kLargeFactor * extentSum / double(activeCount);
        if (m_active.empty()) {
            // Sizes changed a lot since the last Step and everything looked large. The
            // smallest volume is never above the new limit, so this fills the grid.
            size_t keep = 0;
            for (size_t i = 0; i < m_large.size(); ++i) {
                const Proxy& p = m_proxies[m_large[i]];
                const float ext = MaxExtent(p.ex, p.ey, p.ez);
                if (double(ext) <= m_largeLimit) {
                    addToGrid(p, ext);
                } else {
                    m_large[keep++] = p.id;
                }
            }
            m_large.resize(keep);
        }
    }

    const size_t g = m_active.size();
    if (g > 0) {
        double cell = std::max(double(maxExt) * kCellMargin, kMinCell);
        const double spanX = double(maxX) - double(minX);
        const double spanY = double(maxY) - double(minY);
        const double spanZ = double(maxZ) - double(minZ);
        while (std::max(spanX, std::max(spanY, spanZ)) / cell > kMaxCellsPerAxis) cell *= 2.0;
        m_invCell = 1.0 / cell;
        m_originX = double(minX);
        m_originY = double(minY);
        m_originZ = double(minZ);
        m_cellsX = int64_t(spanX * m_invCell) + 3;
        m_cellsY = int64_t(spanY * m_invCell) + 3;
        m_cellsZ = int64_t(spanZ * m_invCell) + 3;
        // Three cells (one plus the borders) means every volume is in the middle one.
        m_strideY = m_cellsY > 3 ? uint64_t(m_cellsX) : 0;
        m_strideZ = m_cellsZ > 3 ? uint64_t(m_cellsX) * uint64_t(m_cellsY > 3 ? m_cellsY : 1) : 0;

        m_keys.resize(g);
        m_keysTmp.resize(g);
        m_order.resize(g);
        m_orderTmp.resize(g);
        uint64_t maxKey = 0;
        for (size_t i = 0; i < g; ++i) {
            const Proxy& p = m_proxies[m_active[i]];
            const uint64_t ix = uint64_t((double(p.cx) - m_originX) * m_invCell) + 1;
            const uint64_t iy = uint64_t((double(p.cy) - m_originY) * m_invCell) + 1;
            const uint64_t iz = uint64_t((double(p.cz) - m_originZ) * m_invCell) + 1;
            const uint64_t key = ix + iy * m_strideY + iz * m_strideZ;
            m_keys[i] = key;
            m_order[i] = m_active[i];
            maxKey = std::max(maxKey, key);
        }
        RadixSort(
            m_keys, m_keysTmp, &m_order, &m_orderTmp, g, BitWidth(maxKey),
            [](uint64_t k) { return k; }, m_histogram);
        m_sorted.resize(g);
        for (size_t i = 0; i < g; ++i) {
            const Proxy& p = m_proxies[m_order[i]];
            m_sorted[i] = {p.cx, p.cy, p.cz, p.radius, p.group, 1u << p.layer, m_layerMask[p.layer],
                           p.id};
        }

        CollideGrid(g);
        if (anyBox) FilterBoxPairs();
        CollideLarge(g);
    }

    // Pair keys hold (min id, max id) in their high and low halves; sort on just the bits
    // ids use.
    const size_t pairCount = m_pairCount;
    const int idBits = BitWidth(m_volumes.size());
    if (m_pairsTmp.size() < pairCount) m_pairsTmp.resize(m_pairs.size());
    RadixSort(
        m_pairs, m_pairsTmp, nullptr, nullptr, pairCount, 2 * idBits,
        [idBits](uint64_t k) { return ((k >> 32) << idBits) | (k & 0xffffffffu); }, m_histogram);

    // Begins are the pairs not overlapping last Step, or whose volume was disabled since.
    const bool anyFresh = !m_freshIds.empty();
    size_t j = 0;
    const size_t prevCount = m_prevCount;
    for (size_t i = 0; i < pairCount; ++i) {
        const uint64_t key = m_pairs[i];
        while (j < prevCount && m_prevPairs[j] < key) ++j;
        const VolumeId a = VolumeId(key >> 32), b = VolumeId(key & 0xffffffffu);
        const bool stayed = j < prevCount && m_prevPairs[j] == key &&
                            !(anyFresh && (m_volumes[a].fresh || m_volumes[b].fresh));
        if (!stayed) beginsOut.push_back({a, b, m_volumes[a].user, m_volumes[b].user});
    }
    m_prevPairs.swap(m_pairs);
    m_prevCount = pairCount;
    for (VolumeId id : m_freshIds) m_volumes[id].fresh = false;
    m_freshIds.clear();
}

}  // namespace engine
