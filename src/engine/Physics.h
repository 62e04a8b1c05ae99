#pragma once
// Trigger volumes: spheres and boxes that report the beginning of an overlap to every
// component on both objects (OnContactBegin). Their layer is their object's layer.

#include <cstdint>

#include "engine/Fields.h"
#include "engine/Object.h"

namespace engine {

class TriggerVolume : public Component {
    ENGINE_COMPONENT(TriggerVolume)
public:
    enum class Shape { Sphere, Box };

    Shape shape = Shape::Sphere;
    float radius = 0.5f;
    ca::Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    ca::Vec3 center{};  // offset in the object's own space

    ~TriggerVolume() override;

    // Volumes with the same non-zero group never touch (members of one crowd).
    void SetGroup(int32_t group);
    int32_t Group() const { return m_group; }
    uint32_t VolumeId() const { return m_id; }
    // Enabled component on an active object.
    bool ReceivesContacts() const { return m_hasVolume && IsActiveAndEnabled(); }

    // Pushes the world pose into the physics world (called by the world each frame).
    void SyncToPhysics();

    static void DescribeFields(Fields<TriggerVolume>& f);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Release();
    uint32_t m_id = 0;
    bool m_hasVolume = false;
    friend class World;
    int m_volumeSlot = -1;  // in the world's list of enabled volumes
    int m_sentLayer = -1;
    float m_sentRadius = -1.f;
    int32_t m_group = 0;
    World* m_world = nullptr;
};

template <>
struct EnumNames<TriggerVolume::Shape> {
    static constexpr std::pair<const char*, TriggerVolume::Shape> kValues[] = {
        {"sphere", TriggerVolume::Shape::Sphere}, {"box", TriggerVolume::Shape::Box}};
};

}  // namespace engine
