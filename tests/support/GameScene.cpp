/*
 * Builds a world from scene content and drives it in fixed steps of kDt. Waiting, tapping and the
 * run helpers all go through World::Step, so game time moves only when a caller asks for it. The
 * game's singletons are reached through checked accessors, and a missing one throws
 * std::logic_error.
 */
#include "support/GameScene.h"

#include <cstdlib>
#include <stdexcept>

#include "app/GameTypes.h"
#include "crowd/AIPlayer.h"
#include "crowd/Player.h"
#include "crowd/RoleManage.h"
#include "engine/Ui.h"
#include "flow/GameMain.h"
#include "flow/UIManage.h"

namespace testsupport {

std::string ContentDir() {
    // A variable that is set but empty counts as unset, so the compiled-in path is used.
    if (const char* d = std::getenv("CA_CONTENT_DIR"); d && *d) return d;
    return CA_SOURCE_CONTENT_DIR;
}

// Component types are registered and the seed is set before loading, so both are in place when the
// loader builds the scene.
GameScene::GameScene(unsigned long long seed, const std::string& sceneText) : m_world(std::make_unique<engine::World>()) {
    ca::UIManage::Instance()->Reset();
    ca::RegisterGameComponents(m_world->Types());
    m_world->Rand().Seed(seed);
    engine::SceneLoader loader(*m_world, ContentDir());
    if (sceneText.empty()) {
        loader.LoadScene("scenes/main.json");
    } else {
        loader.LoadSceneText(sceneText, "scenes/test.json");
    }
}

GameScene::~GameScene() {
    // The world goes first, so UIManage is reset only after the scene's objects are destroyed.
    m_world.reset();
    ca::UIManage::Instance()->Reset();
}

ca::GameMain& GameScene::game() {
    if (!ca::GameMain::Instance()) throw std::logic_error("no GameMain");
    return *ca::GameMain::Instance();
}
ca::Player& GameScene::player() {
    if (!ca::Player::Instance()) throw std::logic_error("no Player");
    return *ca::Player::Instance();
}
ca::RoleManage& GameScene::registry() {
    if (!ca::RoleManage::Instance()) throw std::logic_error("no RoleManage");
    return *ca::RoleManage::Instance();
}

std::vector<ca::AIPlayer*> GameScene::Enemies() {
    std::vector<ca::AIPlayer*> r;
    // With no current level the list stays empty.
    if (engine::GameObject* level = game().m_objCurLevel.Get()) level->GetComponentsInChildren<ca::AIPlayer>(r, true);
    return r;
}

void GameScene::Step(int frames) {
    for (int i = 0; i < frames; ++i) m_world->Step(kDt);
}

bool GameScene::StepUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        // Steps before testing, so one frame passes even if pred already holds; a maxFrames of 0
        // returns false untested.
        m_world->Step(kDt);
        if (pred()) return true;
    }
    return false;
}

void GameScene::Tap(ca::Vec2 screen) {
    m_world->Input().PressPointer(screen);
    Step();
    m_world->Input().ReleasePointer(screen);
    Step();
}

void GameScene::TapObject(const std::string& path) {
    engine::GameObject* o = m_world->FindObject(path);
    if (!o) throw std::logic_error("no object " + path);
    auto* rect = o->GetComponent<engine::UIRect>();
    if (!rect) throw std::logic_error(path + " has no UIRect");
    auto c = rect->ScreenCorners();
    // Averages two corners: (100, 40) and (300, 80) give a tap at (200, 60).
    Tap({(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f});
}

bool GameScene::Active(const std::string& path) {
    engine::GameObject* o = m_world->FindObject(path);
    return o && o->ActiveInHierarchy();
}

void GameScene::RunToReady() {
    // 600 frames is ten seconds of game time.
    if (!StepUntil([&] { return Active("UI/Ready") && !Active("UI/Loading/Mask"); }, 600))
        throw std::logic_error("the ready screen never came up");
}

void GameScene::RunToPlay() {
    RunToReady();
    TapObject("UI/Ready/Tap");
    if (!StepUntil([&] { return Active("UI/Gaming"); }, 60)) throw std::logic_error("play never started");
}

}  // namespace testsupport
