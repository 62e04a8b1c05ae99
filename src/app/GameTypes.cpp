/*
 * Registers the game's component types with the engine and brings a world to the point where its
 * scene is loaded, so that callers which play, run or inspect a scene begin from the same setup.
 */
#include "app/GameTypes.h"

#include "arena/EffectManage.h"
#include "crowd/Crowd.h"
#include "flow/Screens.h"
#include "formation/Formation.h"
#include "input/VirtualJoystick.h"
#include "camera/CameraRig.h"
#include "hud/Hud.h"
#include "crowd/Player.h"
#include "engine/Fields.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "flow/UIManage.h"

namespace ca {

void RegisterGameComponents(engine::TypeRegistry& r) {
    RegisterFormationComponents(r);
    RegisterCrowdComponents(r);
    RegisterFlowComponents(r);
    RegisterArenaComponents(r);
    RegisterInputComponents(r);
    RegisterHudComponents(r);
    RegisterCameraRigComponents(r);
}

void LoadGameScene(engine::World& world, const std::string& contentDir, const std::string& scene,
                   unsigned long long seed, bool devKeys) {
    UIManage::Instance()->Reset();
    RegisterGameComponents(world.Types());
    Player::SetDebugKeysEnabled(devKeys);
    // Seeding comes before the load, so a random draw made while the scene loads is repeatable
    // too.
    world.Rand().Seed(seed);
    engine::SceneLoader loader(world, contentDir.empty() ? engine::SceneLoader::FindContentDir(nullptr) : contentDir);
    loader.LoadScene(scene);
}

}  // namespace ca
