#pragma once
// A small world for the HUD: the registry, the player's crowd, computer crowds whose member
// lists hold real (idle) members, and an overlay canvas of the 1080 x 1920 layout.

#include <memory>
#include <string>
#include <vector>

#include "crowd/Player.h"
#include "crowd/Role.h"
#include "crowd/RoleItem.h"
#include "crowd/RoleManage.h"
#include "engine/Assets.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "flow/Messenger.h"
#include "flow/MessengerEventDef.h"
#include "hud/Hud.h"

namespace ca::test {

// A computer crowd that starts nothing by itself: its members are set by the test.
class TestCrowd : public Role {
public:
    void OnStart() override {}
};

class HudScene {
public:
    HudScene() {
        RegisterHudComponents(world.Types());
        // The singletons first: everything else looks them up.
        registry = world.CreateObject("Registry").AddComponent<RoleManage>();
        player = world.CreateObject("Player").AddComponent<Player>();
        members = &world.CreateObject("IdleMembers");
        members->SetActive(false);  // members that never run
        uiRoot = &world.CreateObject("UI");
        canvas = uiRoot->AddComponent<engine::Canvas>();
        uiRoot->AddComponent<engine::UIRect>();
    }

    TestCrowd& Crowd(const std::string& name, int count, bool registered = true) {
        auto* c = world.CreateObject(name).AddComponent<TestCrowd>();
        c->m_nColorGroup.m_picColor = {0.1f * static_cast<float>(crowds.size()), 0.5f, 0.5f, 1.f};
        c->m_nColorGroup.m_txtColor = {0.f, 0.f, 0.1f * static_cast<float>(crowds.size()), 1.f};
        crowds.push_back(c);
        SetCount(*c, count);
        if (registered) registry->m_listRoles.emplace_back(c);
        return *c;
    }

    // Gives the crowd exactly n members from the idle ones. The HUD only counts members, so
    // crowds may share them.
    void SetCount(Role& crowd, int n) {
        while (pool.size() < static_cast<size_t>(n)) {
            engine::GameObject& o = world.CreateObject("Member", members);
            pool.emplace_back(o.AddComponent<RoleItem>());
        }
        crowd.m_listItems.assign(pool.begin(), pool.begin() + n);
    }

    // What every crowd does after its count changed.
    static void BroadcastCountChange() {
        Messenger<>::Broadcast(MessengerEventDef::UI_GAMING_COUNT_CHANGE,
                               MessengerMode::DONT_REQUIRE_LISTENER);
    }

    const engine::Sprite& AddSprite(const std::string& name, float w, float h) {
        engine::Sprite s;
        s.name = name;
        s.width = w;
        s.height = h;
        return world.GetAssets().AddSprite(s);
    }

    engine::World world;
    RoleManage* registry = nullptr;
    Player* player = nullptr;
    engine::GameObject* members = nullptr;
    engine::GameObject* uiRoot = nullptr;
    engine::Canvas* canvas = nullptr;
    std::vector<Role*> crowds;
    std::vector<engine::Handle<RoleItem>> pool;
};

}  // namespace ca::test
