/*
 * Mirrors a component's shape, pose, layer and group into the world's TriggerWorld under a single
 * id. Awake creates the volume switched off, OnEnable and OnDisable list it with the world and
 * toggle it, and Release removes it. SyncToPhysics copies the transform across, and does nothing
 * unless the volume exists and the component is active and enabled.
 */
#include "engine/Physics.h"

#include "engine/World.h"
#include "engine/physics/TriggerWorld.h"

namespace engine {

TriggerVolume::~TriggerVolume() { Release(); }

void TriggerVolume::DescribeFields(Fields<TriggerVolume>& f) {
    f("shape", &TriggerVolume::shape);
    f("radius", &TriggerVolume::radius);
    f("halfExtents", &TriggerVolume::halfExtents);
    f("center", &TriggerVolume::center);
}

void TriggerVolume::Awake() {
    m_world = &GetWorld();
    TriggerWorld& pw = m_world->Physics();
    auto layer = static_cast<uint32_t>(gameObject().Layer());
    m_id = shape == Shape::Sphere ? pw.AddSphere(radius, layer, this) : pw.AddBox(halfExtents, layer, this);
    m_hasVolume = true;
    pw.SetEnabled(m_id, false);
    // SetGroup may run before there is an id; the group it stored is applied here.
    if (m_group != 0) pw.SetGroup(m_id, m_group);
}

void TriggerVolume::OnEnable() {
    if (!m_hasVolume) return;
    m_world->RegisterVolume(this);
    // The pose goes over before the volume is switched on, so it cannot report contacts at a stale
    // place.
    SyncToPhysics();
    m_world->Physics().SetEnabled(m_id, true);
}

void TriggerVolume::OnDisable() {
    if (!m_hasVolume) return;
    m_world->UnregisterVolume(this);
    m_world->Physics().SetEnabled(m_id, false);
}

void TriggerVolume::OnDestroy() { Release(); }

// Reached from both OnDestroy and the destructor; clearing m_hasVolume turns the second call into
// a no-op.
void TriggerVolume::Release() {
    if (!m_hasVolume || !m_world) return;
    m_world->Physics().Remove(m_id);
    m_world->UnregisterVolume(this);
    m_hasVolume = false;
}

void TriggerVolume::SetGroup(int32_t group) {
    m_group = group;
    if (m_hasVolume) m_world->Physics().SetGroup(m_id, group);
}

void TriggerVolume::SyncToPhysics() {
    if (!m_hasVolume || !IsActiveAndEnabled()) return;
    TriggerWorld& pw = m_world->Physics();
    GameObject& o = gameObject();
    // Layer and size rarely change: only tell the physics world when they do.
    if (o.Layer() != m_sentLayer) {
        pw.SetLayer(m_id, static_cast<uint32_t>(o.Layer()));
        m_sentLayer = o.Layer();
    }
    if (shape == Shape::Sphere) {
        ca::Vec3 s = o.LossyScale();
        // A sphere cannot stretch, so the largest absolute axis wins: radius 0.5 under scale (1,
        // -3, 2) becomes 1.5.
        float r = radius * std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
        if (r != m_sentRadius) {
            pw.SetRadius(m_id, r);
            m_sentRadius = r;
        }
        pw.SetPosition(m_id, o.TransformPoint(center));
    } else {
        ca::Vec3 s = o.LossyScale();
        pw.SetHalfExtents(m_id, {halfExtents.x * std::fabs(s.x), halfExtents.y * std::fabs(s.y),
                                 halfExtents.z * std::fabs(s.z)});
        pw.SetPose(m_id, o.TransformPoint(center), o.Rotation());
    }
}

}  // namespace engine
