#pragma once
// The real main scene from content/, loaded into a fresh world, with helpers to drive it
// frame by frame through the same input path a player uses.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "flow/Analytics.h"

namespace ca {
class GameMain;
class Player;
class RoleManage;
class AIPlayer;
}  // namespace ca

namespace testsupport {

// The content folder of the source tree (CA_CONTENT_DIR when set).
std::string ContentDir();

// Records the analytics reports instead of logging them.
class RecordingAnalytics : public ca::Analytics {
public:
    RecordingAnalytics() { ca::Analytics::Set(this); }
    ~RecordingAnalytics() override { ca::Analytics::Set(nullptr); }
    void LevelStarted(const std::string& level) override { reports.push_back("start " + level); }
    void LevelFinished(bool completed, int score, const std::string& level,
                       const std::map<std::string, std::string>*) override {
        reports.push_back(std::string("finish ") + (completed ? "won " : "lost ") + std::to_string(score) + " " + level);
    }
    std::vector<std::string> reports;
};

class GameScene {
public:
    static constexpr float kDt = 1.f / 60.f;

    // Loads scenes/main.json (or the given scene text) with the seed.
    explicit GameScene(unsigned long long seed = 1, const std::string& sceneText = {});
    ~GameScene();

    engine::World& world() { return *m_world; }
    ca::GameMain& game();
    ca::Player& player();
    ca::RoleManage& registry();
    std::vector<ca::AIPlayer*> Enemies();

    void Step(int frames = 1);
    // Steps until pred holds (checked after each frame); false if it never did.
    bool StepUntil(const std::function<bool()>& pred, int maxFrames);
    // A press and release at a screen point, one frame each.
    void Tap(ca::Vec2 screen);
    void TapObject(const std::string& path);  // at the centre of a UI object
    bool Active(const std::string& path);

    // Runs the level turn until the ready screen waits for its tap.
    void RunToReady();
    // From start-up to the first frame of play.
    void RunToPlay();

    engine::LogCapture log;
    RecordingAnalytics analytics;

private:
    std::unique_ptr<engine::World> m_world;
};

}  // namespace testsupport
