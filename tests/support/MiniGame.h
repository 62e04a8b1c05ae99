#pragma once
// A small game scene built in code, for tests that need crowds with real members:
//
//   - GameMain with kViews formation layouts, wide walls and m_isReady2Play false. Its
//     component is disabled, so its first frame never starts the level cycle (which needs the
//     screens); everything other parts read from it is there.
//   - RoleManage with one member template per member type (RoleItem, a TriggerVolume sphere,
//     an Animator child with the five states, layer "role"). Its frame calls are off: the pools
//     need only its creation step.
//   - BattleLogic, so members of different crowds fight when they touch.
//   - Crowds on demand (plain Role), whose members arrive at the crowd's first frame.
//
// Header-only; the game libraries come with ca_testsupport.

#include <cstdint>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "crowd/BattleLogic.h"
#include "crowd/Role.h"
#include "crowd/RoleItem.h"
#include "crowd/RoleManage.h"
#include "engine/Animation.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "flow/GameMain.h"
#include "formation/PointCtrl.h"
#include "formation/PointHelperBase.h"

namespace ca::test {

class MiniGame {
public:
    static constexpr int kViews = 3;
    static constexpr float kFrame = 1.f / 60.f;

    explicit MiniGame(uint64_t seed = 1) {
        RegisterGameComponents(world.Types());
        engine::Random::Shared().Seed(seed);
        roleLayer = world.AddLayer("role");

        engine::GameObject& layoutRoot = world.CreateObject("Layouts");
        for (int v = 0; v < kViews; ++v) {
            engine::GameObject& o = world.CreateObject("Layout" + std::to_string(v), &layoutRoot);
            // A circle, a triangle and a square, one ring apart.
            PointHelperBase* layout =
                v == 0 ? static_cast<PointHelperBase*>(o.AddComponent<PointHelper_Round>())
                       : o.AddComponent<PointHelper_Bone>();
            layout->m_nBoneCount = v == 0 ? 6 : v + 2;
            layout->m_nRadiusSpace = 0.6f;
            layout->m_nRoundPlusCount = 2;
            layouts.push_back(layout);
        }

        engine::GameObject& gameObj = world.CreateObject("GameMain");
        game = gameObj.AddComponent<GameMain>();
        game->SetEnabled(false);
        for (PointHelperBase* l : layouts) game->m_arrPointHelper.emplace_back(l);
        game->m_v4Wall = {-100.f, 100.f, 100.f, -100.f};
        game->m_isReady2Play = false;

        engine::GameObject& battleObj = world.CreateObject("BattleLogic");
        battle = battleObj.AddComponent<BattleLogic>();
        battle->m_nAttackTime = 0.5f;
        battle->m_nDeadTime = 0.5f;

        for (int t = 0; t < RoleManage::kMemberTypes; ++t)
            memberTemplates.push_back(&MemberTemplate(t));
        engine::GameObject& registryObj = world.CreateObject("RoleManage");
        registryObj.SetActive(false);  // fields first, then the creation step builds the pools
        registry = registryObj.AddComponent<RoleManage>();
        for (RoleItem* m : memberTemplates) registry->m_preRoleItems.emplace_back(m);
        registryObj.SetActive(true);
        registry->SetEnabled(false);
    }

    MiniGame(const MiniGame&) = delete;
    MiniGame& operator=(const MiniGame&) = delete;

    // A crowd standing at pos, still (IsStopUpdate stays true); its nCount members are added
    // at its first frame, the next Step.
    Role& AddCrowd(const std::string& name, Vec3 pos, int nCount, int nRoleType = 0) {
        engine::GameObject& o = world.CreateObject(name);
        o.SetActive(false);
        o.SetPosition(pos);
        Role& crowd = *o.AddComponent<Role>();
        for (int v = 0; v < kViews; ++v) {
            engine::GameObject& view = world.CreateObject("View" + std::to_string(v), &o);
            crowd.m_arrPointsCtrl.emplace_back(view.AddComponent<PointCtrl>());
        }
        crowd.m_nDefaultCount = nCount;
        crowd.m_nRoleType = nRoleType;
        o.SetActive(true);
        return crowd;
    }

    void Step(int frames = 1, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) world.Step(dt);
    }

    // The formation view a crowd stands in, or -1.
    static int ViewOf(const Role& crowd) {
        for (size_t v = 0; v < crowd.m_arrPointsCtrl.size(); ++v)
            if (crowd.m_arrPointsCtrl[v] == crowd.m_curPoinstCtrl) return static_cast<int>(v);
        return -1;
    }

    engine::World world;
    int roleLayer = -1;
    GameMain* game = nullptr;
    RoleManage* registry = nullptr;
    BattleLogic* battle = nullptr;
    std::vector<PointHelperBase*> layouts;
    std::vector<RoleItem*> memberTemplates;

private:
    RoleItem& MemberTemplate(int type) {
        engine::GameObject& root = world.CreateTemplate("Member" + std::to_string(type));
        root.SetLayer(roleLayer);
        RoleItem& item = *root.AddComponent<RoleItem>();
        item.m_nType = type;
        item.m_nMoveSmoothTime = 0.2f;
        auto& volume = *root.AddComponent<engine::TriggerVolume>();
        volume.radius = 0.25f;
        engine::GameObject& body = world.CreateObject("Body", &root);
        auto& animator = *body.AddComponent<engine::Animator>();
        animator.defaultState = "idle";
        for (const char* state : {"idle", "Run", "Win", "Attack", "Dead"}) {
            engine::AnimatorState s;
            s.name = state;
            s.length = 0.5f;
            s.loop = std::string(state) != "Dead";
            animator.states.push_back(s);
        }
        item.m_animator = engine::Handle<engine::Animator>(&animator);
        return item;
    }
};

}  // namespace ca::test
