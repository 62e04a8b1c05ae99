#pragma once
// One member of a crowd: glides to its slot, plays its animation states, and starts a fight
// when it touches a member of another crowd.

#include "common/Types.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace engine {
class Animator;
class TriggerVolume;
}  // namespace engine

namespace ca {

class Role;

class RoleItem : public engine::Component {
    ENGINE_COMPONENT(RoleItem)
public:
    int m_nGUID = 0;
    bool debugDestiry = false;
    int m_nType = 0;
    float m_nMoveSmoothTime = 1.f;
    engine::Handle<engine::Animator> m_animator;
    engine::Handle<engine::TriggerVolume> m_Collider;
    Vec2Int m_v2iKey{0, 0};
    engine::Handle<Role> m_Role;
    bool m_isInBattle = false;
    bool m_isPlaying = false;
    float m_nTimeCount = 0.f;
    Vec3 m_v3To{};
    Vec3 m_v3From{};
    bool m_hasDie = false;

    static void DescribeFields(engine::Fields<RoleItem>& f);

    void Init(Vec2Int v2iKey, Role* role);
    void SetPos(Vec3 from, Vec3 to);
    void PlayRun();
    void PlayIdle();
    void PlayWin();
    void PlayBattle();
    void PlayDie();
    void StopMove();

    void Awake() override;
    void Update() override;
    void OnContactBegin(engine::TriggerVolume& other) override;

private:
    int m_roleLayer = -1;
};

}  // namespace ca
