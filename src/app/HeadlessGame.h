#pragma once
// The whole game with no window: a fixed frame time, a seed, and input from a bot or a
// replay file, fed through the engine's input state exactly as a person's would be.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Vec.h"
#include "engine/Input.h"

namespace engine {
class World;
}

namespace ca {

// One input event at a frame (frame numbers count from 1, the first frame stepped).
struct InputEvent {
    enum class Kind { Down, Move, Up, Key };
    long long frame = 0;
    Kind kind = Kind::Move;
    Vec2 pos{};
    engine::Key key = engine::Key::None;
};

// A replay: timed pointer and key events.
//   # comment
//   crowd-arena-replay 1
//   <frame> down <x> <y> | move <x> <y> | up <x> <y> | key <name>
struct Replay {
    std::vector<InputEvent> events;
    // Throws std::runtime_error naming the file and line on a bad file.
    static Replay Load(const std::string& path);
    static Replay Parse(const std::string& text, const std::string& name);
    void Save(const std::string& path) const;
    std::string Text() const;
};

// Plays as a person would, through taps and drags: taps the ready and result screens (next
// after a win, retry after a loss) and during play steers toward gates and smaller crowds,
// away from larger ones and from the walls.
class Bot {
public:
    explicit Bot(unsigned long long seed) : m_seed(seed) {}
    // Decides this frame's input (before the frame is stepped) and returns it.
    void Feed(engine::World& world, long long frame, std::vector<InputEvent>& out);

private:
    Vec3 SteerDirection(engine::World& world);
    bool TapUi(engine::World& world, const char* path, long long frame, std::vector<InputEvent>& out);

    unsigned long long m_seed;
    bool m_holding = false;
    Vec2 m_pressPos{};
    long long m_releaseAt = -1;
    long long m_nextTap = 0;
    Vec3 m_lastDir{0, 0, 1};
};

struct RoundResult {
    int level = 0;         // 1-based, as the player sees it
    bool won = false;
    std::string how;       // "time-out", "player wiped out", "computer crowds wiped out"
    double seconds = 0.0;  // seconds of play in the round
    int playerCount = 0;
    std::vector<int> computerCounts;
    int peakPlayerCount = 0;
};

struct GameRunOptions {
    std::string contentDir;
    std::string scene = "scenes/main.json";
    unsigned long long seed = 1;
    float dt = 1.f / 60.f;
    int rounds = 1;
    int startLevel = 0;           // 0-based
    long long maxFrames = 0;      // 0: no limit beyond the rounds
    std::string inputFile;        // replay to play back instead of the bot
    std::string recordFile;       // write the input that was used
    std::string traceFile;        // JSON lines
    bool devKeys = false;
    std::function<void(const RoundResult&)> onRound;
};

// Plays rounds to their result screens. Returns the rounds played; throws SceneError for a
// scene that does not load and std::runtime_error for a bad replay.
std::vector<RoundResult> PlayGame(const GameRunOptions& options);

// Number of level templates of the scene.
int LevelCount(const std::string& contentDir, const std::string& scene);

// The round line the runner prints.
std::string FormatRound(const RoundResult& r);

}  // namespace ca
