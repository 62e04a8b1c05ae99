/*
 * Grows a layout one whole ring at a time. AddRound puts a single point at the origin for ring 0;
 * for ring r it spaces BoneCount() key points on a circle of radius r times m_nRadiusSpace and
 * lets FillPoints turn them into the ring. The round layout keeps the key points as they are,
 * while the polygon layout also fills the edges between them.
 */
#include "formation/PointHelperBase.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace ca {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Ring sizes come from scene numbers; a product past int range is bad data, not overflow.
int CheckedRingSize(long long n, const PointHelperBase& layout) {
    // Subtracting from INT_MAX keeps the test itself from overflowing and bounds the layout's
    // total, not just this ring.
    if (n > INT_MAX - layout.m_nAllCount) {
        throw std::length_error(std::string(layout.TypeName()) + ": ring " +
                                std::to_string(layout.m_nLineCount) + " would hold " +
                                std::to_string(n) + " points, too many for one layout");
    }
    return static_cast<int>(n);
}

}  // namespace

void PointHelperBase::DescribeFields(engine::Fields<PointHelperBase>& f) {
    f("m_nBoneCount", &PointHelperBase::m_nBoneCount);
    f("m_nRadiusSpace", &PointHelperBase::m_nRadiusSpace);
    f("m_nRoundPlusCount", &PointHelperBase::m_nRoundPlusCount);
    f("m_nDefaultAngleOffset", &PointHelperBase::m_nDefaultAngleOffset);
}

// The empty result makes AddRound throw, so a layout has to override this.
std::vector<Vec3> PointHelperBase::FillPoints(const std::vector<Vec3>& /*arrKeyPoint*/) {
    return {};
}

Vec3 PointHelperBase::MathAnglePoint(Vec3 pos, float nRadius, float nAngle) const {
    // Angles are in degrees. With no offset, 90 puts the point at +z; y is always 0, whatever
    // pos.y holds.
    const float theta = (m_nDefaultAngleOffset + nAngle) * kPi / 180.f;
    return {pos.x + nRadius * std::cos(theta), 0.f, pos.z + nRadius * std::sin(theta)};
}

void PointHelperBase::AddRound() {
    std::vector<Vec3> ring;
    if (m_nLineCount == 0) {
        ring.push_back(MathAnglePoint({}, 0.f, 0.f));
    } else {
        if (m_nBoneCount < 1) {
            throw std::invalid_argument(std::string(TypeName()) +
                                        ".m_nBoneCount must be at least 1 (is " +
                                        std::to_string(m_nBoneCount) + ")");
        }
        // A shape that asks for no key points ends up with an empty ring, reported below.
        const int n = std::max(BoneCount(), 0);
        std::vector<Vec3> keys;
        keys.reserve(static_cast<size_t>(n));
        const float radius = m_nRadiusSpace * static_cast<float>(m_nLineCount);
        // Six key points give 60 degrees, so they stand at 0 to 300 and the start is not repeated.
        const float stepAngle = n > 0 ? 360.f / static_cast<float>(n) : 0.f;
        // Accumulated, not i * step: the points are defined by this float sum.
        float a = 0.f;
        for (int i = 0; i < n; ++i) {
            keys.push_back(MathAnglePoint({}, radius, a));
            a = a + stepAngle;
        }
        ring = FillPoints(keys);
        if (ring.empty()) {
            throw std::logic_error(std::string(TypeName()) + " built an empty ring " +
                                   std::to_string(m_nLineCount) +
                                   ": only PointHelper_Round and PointHelper_Bone are layouts");
        }
    }
    // Checked before anything is stored, so a throw leaves the layout as it was.
    const int size = CheckedRingSize(static_cast<long long>(ring.size()), *this);
    m_listPoints.push_back(std::move(ring));
    m_nLineCount += 1;
    m_nAllCount += size;
}

// Overshoots to whole rings and never shrinks: with rings of 1, 6 and 12 points, asking for 8
// gives 19.
void PointHelperBase::SetCount(int nAllCount) {
    while (m_nAllCount < nAllCount) AddRound();
}

// ---- round ----

void PointHelper_Round::DescribeFields(engine::Fields<PointHelper_Round>& f) {
    f.Inherit<PointHelperBase>();
}

int PointHelper_Round::BoneCount() const {
    // Multiplied as long long so the range check sees the true product. A bone count of 6 gives 6,
    // 12, 18 points for rings 1 to 3.
    return CheckedRingSize(static_cast<long long>(m_nBoneCount) * m_nLineCount, *this);
}

std::vector<Vec3> PointHelper_Round::FillPoints(const std::vector<Vec3>& arrKeyPoint) {
    return arrKeyPoint;
}

// ---- polygon ----

void PointHelper_Bone::DescribeFields(engine::Fields<PointHelper_Bone>& f) {
    f.Inherit<PointHelperBase>();
}

std::vector<Vec3> PointHelper_Bone::FillPoints(const std::vector<Vec3>& arrKeyPoint) {
    // With m_nRoundPlusCount = 2, ring 3 gets m = 5: each edge holds its corner and 4 inner points
    // at steps of 0.2. When m is 1 or less, only the corners remain.
    const long long m = static_cast<long long>(m_nRoundPlusCount) * m_nLineCount - 1;
    const long long perEdge = std::max(1LL, m);
    const auto n = static_cast<long long>(arrKeyPoint.size());
    // Called only for its throw, ahead of the reserve, so an oversized ring is never allocated.
    CheckedRingSize(n * perEdge, *this);

    std::vector<Vec3> ring;
    ring.reserve(static_cast<size_t>(n * perEdge));
    // Only used when an edge has inner points (m >= 2), so never a division by zero.
    const float step = m > 1 ? 1.f / static_cast<float>(m) : 0.f;
    for (size_t i = 0; i < arrKeyPoint.size(); ++i) {
        const Vec3 from = arrKeyPoint[i];
        // The modulo joins the last corner to the first, closing the polygon.
        const Vec3 to = arrKeyPoint[(i + 1) % arrKeyPoint.size()];
        ring.push_back(from);
        // Stops short of the far corner, which the next edge adds as its own start.
        for (long long j = 1; j < m; ++j) {
            ring.push_back(Vec3::Lerp(from, to, step * static_cast<float>(j)));
        }
    }
    return ring;
}

}  // namespace ca
