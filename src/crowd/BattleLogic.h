#pragma once
// Fights between members of different crowds: both leave their crowds at once, attack, the
// touched one dies, and both go back to the pools after the two phase times.

#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"

namespace ca {

class RoleItem;

class BattleLogic : public engine::Component {
    ENGINE_COMPONENT(BattleLogic)
public:
    class BattlePack {
    public:
        engine::Handle<RoleItem> m_ri1;
        engine::Handle<RoleItem> m_ri2;
        bool m_isRunLogic = false;
        float m_nAttackTime = 0.f;
        float m_nDeadTime = 0.f;
        float m_nTimeCount = 0.f;
        int m_nState = 0;

        BattlePack(RoleItem* ri1, RoleItem* ri2, float nAttackTime, float nDeadTime);
        // One frame of the fight; true when it has just ended.
        bool OnUpdate(float deltaTime);
    };

    static BattleLogic* Instance() { return s_instance; }

    float m_nAttackTime = 0.f;
    float m_nDeadTime = 0.f;
    std::vector<BattlePack> m_listPacks;
    std::vector<size_t> listRemove;  // indexes into m_listPacks of fights ended this frame
    long long m_nBattleCount = 0;    // fights started since the scene loaded (for traces)

    static void DescribeFields(engine::Fields<BattleLogic>& f);
    void ValidateFields(engine::LoadContext& ctx);

    void StartBattle(RoleItem* ri1, RoleItem* ri2);
    // Ends every running fight without touching its members (the level is being cleared and
    // the pools have already taken the members back).
    void ClearAll();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline BattleLogic* s_instance = nullptr;
};

}  // namespace ca
