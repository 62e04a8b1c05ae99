#pragma once
// Ring layouts: the points a crowd's members stand on, as concentric rings around the crowd's
// centre in its own x-z plane. Ring 0 is the centre; ring k lies around radius
// k * m_nRadiusSpace. One layout is shared by every crowd's slot table of its view, so rings
// are built lazily, once, and never rebuilt.

#include <vector>

#include "common/Vec.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace ca {

class PointHelperBase : public engine::Component {
    ENGINE_COMPONENT(PointHelperBase)
public:
    static void DescribeFields(engine::Fields<PointHelperBase>& f);

    // Scene parameters, read each time a ring is built.
    int m_nBoneCount = 3;
    float m_nRadiusSpace = 0.f;
    int m_nRoundPlusCount = 0;
    float m_nDefaultAngleOffset = 0.f;  // degrees from +x toward +z

    // Built at run time; slot tables and crowds read these directly.
    std::vector<std::vector<Vec3>> m_listPoints;
    int m_nLineCount = 0;
    int m_nAllCount = 0;

    // Key points of the next ring.
    virtual int BoneCount() const { return m_nBoneCount; }
    // Turns the key points of the next ring into its points. The base makes no ring: only the
    // two shapes below are layouts.
    virtual std::vector<Vec3> FillPoints(const std::vector<Vec3>& arrKeyPoint);

    // Builds and appends the next ring. Throws std::invalid_argument when m_nBoneCount < 1 and
    // std::logic_error when the shape makes an empty ring (growth would never end).
    void AddRound();
    // Builds rings until the layout holds at least nAllCount points.
    void SetCount(int nAllCount);
    // The point nRadius away from pos at m_nDefaultAngleOffset + nAngle degrees; y is 0.
    Vec3 MathAnglePoint(Vec3 pos, float nRadius, float nAngle) const;
};

// Circles: ring k holds m_nBoneCount * k evenly spaced points.
class PointHelper_Round : public PointHelperBase {
    ENGINE_COMPONENT(PointHelper_Round)
public:
    static void DescribeFields(engine::Fields<PointHelper_Round>& f);

    int BoneCount() const override;
    std::vector<Vec3> FillPoints(const std::vector<Vec3>& arrKeyPoint) override;
};

// Regular polygons with m_nBoneCount corners; edges of ring k hold
// m_nRoundPlusCount * k - 1 points each (at least the corner).
class PointHelper_Bone : public PointHelperBase {
    ENGINE_COMPONENT(PointHelper_Bone)
public:
    static void DescribeFields(engine::Fields<PointHelper_Bone>& f);

    std::vector<Vec3> FillPoints(const std::vector<Vec3>& arrKeyPoint) override;
};

}  // namespace ca
