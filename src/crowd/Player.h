#pragma once
// The player's crowd: reset at every level, steered from the stick, held at the walls,
// and losing the round when its last member is gone.

#include "camera/CameraFade.h"
#include "crowd/Role.h"

namespace ca {

class Player : public Role {
    ENGINE_COMPONENT(Player)
public:
    static Player* Instance() { return s_instance; }

    CameraFade m_CameraFade;
    bool m_isMouseDown = false;

    static void DescribeFields(engine::Fields<Player>& f);
    void ValidateFields(engine::LoadContext& ctx);

    void ResetRole();

    // The debug key Q (ten members): on in development builds, off for players unless a
    // program's development option turns it on.
    static void SetDebugKeysEnabled(bool enabled);
    static bool DebugKeysEnabled();

    void OnStart() override {}
    void AddItem(int nCount) override;
    void RemoveOne(RoleItem* ri) override;
    void OnNormalUpdate() override;
    void OnUpdateMove() override;
    bool CheckWall(bool isReflectDir) override;
    void OnUpdateMouseDrag();

    void Awake() override;
    void OnDestroy() override;

private:
    static inline Player* s_instance = nullptr;
};

}  // namespace ca
