#pragma once
// Gates a crowd runs through: number gates (plus or times), formation pickups, and the groups
// that show a few of their gates at a time and refill a triggered one after a wait.

#include <vector>

#include "common/Vec.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace engine {
class TriggerVolume;
}

namespace ca {

class PlusGroup;
class Role;

// Base of both gate kinds. Not a scene type on its own.
class PlusBase : public engine::Component {
    ENGINE_COMPONENT(PlusBase)
public:
    // Set by the group before its first frame.
    engine::Handle<PlusGroup> m_PlusGroup;
    // Follows the shown state; a gate is shown (active) until its group's Init.
    bool m_isEnable = true;

    static void DescribeFields(engine::Fields<PlusBase>& f);
    // A gate must be listed by exactly one group of its level object.
    void ValidateFields(engine::LoadContext& ctx);

    // Virtual operations, in slot order.
    virtual void EnableView(bool isEnable);

protected:
    // Only crowd members trigger gates.
    bool IsRoleContact(const engine::TriggerVolume& other) const;
    PlusGroup& Group() const;
    // The crowd of the member that owns the other volume.
    Role& CrowdOf(const engine::TriggerVolume& other) const;
};

// Number gate: adds m_nCount members, or m_nCount times the crowd's size, and may drift inside
// a rectangle while the round runs.
class DoorItem : public PlusBase {
    ENGINE_COMPONENT(DoorItem)
public:
    bool m_TimesOrPlus = false;
    int m_nCount = 0;
    Vec3 m_v3MoveRange{0, 0, 0};
    float m_nSpeed = 0.f;
    Vec3 m_v3Dir{};
    Vec3 m_v3DefaultPos{};
    // x = left (smallest x), y = top (largest z), z = right (largest x), w = bottom (smallest z).
    Vec4 m_v3Range{};

    static void DescribeFields(engine::Fields<DoorItem>& f);

    void EnableView(bool isEnable) override;

    void Awake() override;
    void Update() override;
    void OnContactBegin(engine::TriggerVolume& other) override;
};

// Formation pickup: switches the touching crowd to formation view m_nViewType.
class ChangeItem : public PlusBase {
    ENGINE_COMPONENT(ChangeItem)
public:
    int m_nViewType = 0;

    static void DescribeFields(engine::Fields<ChangeItem>& f);
    void ValidateFields(engine::LoadContext& ctx);

    // Checks m_nViewType against the level owner's layouts, the first moment both are known.
    void Awake() override;
    void OnContactBegin(engine::TriggerVolume& other) override;
};

class PlusGroup : public engine::Component {
    ENGINE_COMPONENT(PlusGroup)
public:
    std::vector<engine::Handle<PlusBase>> m_arrItem;
    int m_nViewCount = 1;
    float m_nTimeSpace = 0.f;
    float m_nTimeCount = 0.f;
    bool m_isRunTime = false;
    std::vector<engine::Handle<PlusBase>> m_listEmptyItems;

    static void DescribeFields(engine::Fields<PlusGroup>& f);
    void ValidateFields(engine::LoadContext& ctx);

    void Init();
    void BeginWait() { m_isRunTime = true; }
    void ShowOne();

    void Start() override { Init(); }
    void Update() override;
};

// Load-time check of a level template against the level owner's formation views: every
// pickup in the level must name one of the nViewCount views. Meant for the level owner's own
// scene check, the first point at which both the level templates and the layouts are loaded.
void ValidatePickupViews(const engine::GameObject& level, int nViewCount, engine::LoadContext& ctx);

}  // namespace ca
