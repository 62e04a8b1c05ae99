/*
 * Builds formation layouts and slot tables as components of objects in one engine world, so a test
 * needs only a few parameters to get a working pair. The references handed out point into that
 * world and are of use only while the scene exists.
 */
#pragma once
// Layouts and slot tables on objects of a test world.

#include <string>

#include "engine/World.h"
#include "formation/PointCtrl.h"
#include "formation/PointHelperBase.h"

namespace ca::test {

struct LayoutParams {
    bool polygon = false;
    int bone = 3;
    float radius = 1.f;
    int plus = 0;
    float offset = 0.f;
};

inline void Apply(PointHelperBase& layout, const LayoutParams& p) {
    layout.m_nBoneCount = p.bone;
    layout.m_nRadiusSpace = p.radius;
    layout.m_nRoundPlusCount = p.plus;
    layout.m_nDefaultAngleOffset = p.offset;
}

class FormationScene {
public:
    template <class T>
    T& Add(const std::string& name) {
        return *world.CreateObject(name).AddComponent<T>();
    }

    PointHelperBase& Layout(const LayoutParams& p) {
        // The cast gives both branches a common type, as pointers to two different layout classes
        // would not convert to each other.
        PointHelperBase* layout =
            p.polygon ? static_cast<PointHelperBase*>(&Add<PointHelper_Bone>("bone"))
                      : &Add<PointHelper_Round>("round");
        Apply(*layout, p);
        return *layout;
    }

    PointCtrl& Table(PointHelperBase& layout, float aniFromDisPct = 0.f) {
        PointCtrl& table = Add<PointCtrl>("table");
        // The table keeps only the layout's address, so the layout must outlive its use.
        table.m_phb = &layout;
        table.m_nAniFromDisPct = aniFromDisPct;
        return table;
    }

    engine::World world;
};

}  // namespace ca::test
