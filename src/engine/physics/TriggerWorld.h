#pragma once
// Trigger volumes and their begin-overlap contacts.
//
// Volumes are spheres or oriented boxes on one of 32 layers. Step() finds every pair that
// overlaps now and did not at the previous Step and reports it once. Pairs that keep
// overlapping cost nothing beyond finding them again, and pairs of one group (a crowd's
// members touch each other all the time) are dropped before any pair bookkeeping.
//
// Shape tests: sphere-sphere and sphere-box are exact (the box is oriented); box-box uses
// the overlap of the two boxes' world-space bounding boxes. Touching counts as overlap.
//
// Broadphase: a uniform grid rebuilt every Step. Volumes are keyed by the cell of their
// centre and radix-sorted by key; every cell then scans its forward half-neighbourhood
// with cursors that only move forward, so no hashing and no per-pair allocation happen.
// A cell whose members all share a group skips neighbour cells of that same group whole,
// so the inside of a crowd costs per cell, not per pair. The cell size follows the volumes'
// sizes; the odd large volume (over twice the mean size) stays out of the grid and queries
// the cells it covers instead. Work buffers are kept between Steps: once they have seen
// the busiest Step, Step allocates nothing.
//
// Filters (enabled, layer matrix, group) are read at Step time. Disabling or removing a
// volume forgets its pairs at once, so re-enabling it reports any overlap again.

#include <cstdint>
#include <limits>
#include <vector>

#include "common/Quat.h"
#include "common/Vec.h"

namespace engine {

class TriggerWorld {
public:
    using VolumeId = uint32_t;
    static constexpr uint32_t kLayerCount = 32;

    struct ContactPair {
        VolumeId a;  // the smaller id
        VolumeId b;
        void* userA;
        void* userB;
    };

    TriggerWorld();

    // New volumes are enabled, at the origin, unrotated, in group 0 (no group).
    VolumeId AddSphere(float radius, uint32_t layer, void* user);
    VolumeId AddBox(ca::Vec3 halfExtents, uint32_t layer, void* user);
    // The id may be handed out again by a later Add.
    void Remove(VolumeId id);

    void SetEnabled(VolumeId id, bool enabled);
    bool IsEnabled(VolumeId id) const;
    // True while id names a live volume (never throws).
    bool Contains(VolumeId id) const;

    void SetPose(VolumeId id, ca::Vec3 center, ca::Quat rotation);
    void SetPosition(VolumeId id, ca::Vec3 center);
    // Volumes with the same non-zero group never report a contact with each other.
    void SetGroup(VolumeId id, int32_t group);
    // A sphere's radius; throws std::invalid_argument for a box.
    void SetRadius(VolumeId id, float radius);
    // A box's half extents; throws std::invalid_argument for a sphere.
    void SetHalfExtents(VolumeId id, ca::Vec3 halfExtents);
    void SetLayer(VolumeId id, uint32_t layer);
    void* GetUser(VolumeId id) const;

    // Whether layers a and b report contacts (symmetric; all pairs do by default).
    void SetLayerCollision(uint32_t a, uint32_t b, bool collide);
    bool GetLayerCollision(uint32_t a, uint32_t b) const;

    // Clears beginsOut and fills it with the pairs that began overlapping since the last
    // Step, sorted by (a, b).
    void Step(std::vector<ContactPair>& beginsOut);

    // Number of live volumes.
    size_t Size() const { return m_liveCount; }

private:
    // What the Step reads, one per id, kept current by the setters.
    struct Proxy {
        float cx = 0, cy = 0, cz = 0;  // centre
        float ex = 0, ey = 0, ez = 0;  // world bounding-box half extents
        float radius = 0;              // bounding sphere (a sphere's own radius)
        uint32_t id = 0;
        int32_t group = 0;
        uint8_t layer = 0;
        bool box = false;
        bool alive = false;
        bool active = false;  // alive and enabled
    };

    // The rest of a volume, read only when a box takes part.
    struct Volume {
        ca::Quat rotation;
        ca::Vec3 halfExtents;                        // a sphere keeps its radius in x
        float rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // world = R * local, row-major
        void* user = nullptr;
        bool enabled = false;
        // Set when the volume's old pairs must not count as still overlapping.
        bool fresh = false;
    };

    // A gridded volume as the pair loop reads it, in key order.
    struct Body {
        float x, y, z, radius;
        int32_t group;
        uint32_t layerBit;
        uint32_t collideMask;
        uint32_t id;
    };

    Proxy& Live(VolumeId id);
    const Proxy& Live(VolumeId id) const;
    VolumeId Allocate(bool box, uint32_t layer, void* user);
    void MarkFresh(VolumeId id);
    void UpdateBounds(VolumeId id);
    bool Exact(const Proxy& a, const Proxy& b) const;
    void TestPair(const Proxy& a, const Proxy& b);
    void CollideGrid(size_t n);
    void CollideLarge(size_t gridCount);
    void FilterBoxPairs();
    int64_t CellIndex(double v, double origin, int64_t cells) const;

    std::vector<Proxy> m_proxies;   // by id
    std::vector<Volume> m_volumes;  // by id
    std::vector<VolumeId> m_freeIds;
    std::vector<VolumeId> m_freshIds;
    size_t m_liveCount = 0;
    uint32_t m_layerMask[kLayerCount];

    // Per-Step scratch, kept so that a steady state allocates nothing.
    std::vector<VolumeId> m_active;  // enabled volumes in the grid
    std::vector<VolumeId> m_large;   // and those too large for it
    std::vector<uint64_t> m_keys, m_keysTmp;
    std::vector<uint32_t> m_order, m_orderTmp;
    std::vector<uint32_t> m_histogram;
    std::vector<Body> m_sorted;
    std::vector<uint64_t> m_cellKeys;    // occupied cells in key order
    std::vector<uint32_t> m_cellStarts;  // where their members start in m_sorted
    std::vector<int32_t> m_cellGroups;   // the group all their members share, or 0
    // Overlapping pairs found this Step and at the previous one (sorted), as
    // (min id << 32 | max id). The vectors are buffers; the counts say how much is used.
    std::vector<uint64_t> m_pairs, m_pairsTmp, m_prevPairs;
    size_t m_pairCount = 0, m_prevCount = 0;

    // Volumes above this size (the previous Step's) stay out of the grid.
    double m_largeLimit = std::numeric_limits<double>::infinity();
    // Grid of the current Step: cell (ix, iy, iz) has key ix + iy * strideY + iz * strideZ,
    // with an empty border cell on every side so neighbour keys never alias. An axis the
    // volumes do not spread along (one cell thick) has stride 0.
    double m_originX = 0, m_originY = 0, m_originZ = 0, m_invCell = 1;
    int64_t m_cellsX = 0, m_cellsY = 0, m_cellsZ = 0;
    uint64_t m_strideY = 0, m_strideZ = 0;
};

}  // namespace engine
