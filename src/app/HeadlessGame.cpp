/*
 * Plays rounds of the game without a window and reports how each one ended. Every frame, PlayGame
 * takes events from a replay or from the bot, applies them to the world's input state, steps the
 * world, and compares the screens with those of the frame before to notice a round starting or
 * ending. The bot reads the game state directly but acts only through pointer events, so its play
 * can be written out as a replay. Replay text and events convert both ways here, and an optional
 * trace writes what happened as one JSON object per line.
 */
#include "app/HeadlessGame.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/GameTypes.h"
#include "arena/Gates.h"
#include "crowd/AIPlayer.h"
#include "crowd/BattleLogic.h"
#include "crowd/Player.h"
#include "crowd/RoleManage.h"
#include "engine/Fields.h"
#include "engine/SceneLoader.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "flow/GameMain.h"
#include "flow/Screens.h"
#include "flow/UIManage.h"

namespace ca {

// ---------------------------------------------------------------- replay files

namespace {

struct KeyName {
    const char* name;
    engine::Key key;
};
// Used in both directions: Parse looks a key up by name and Text looks the name up by key. A key
// that is to be recorded needs an entry here, because Text would otherwise write the event without
// a name and Parse refuses such a line.
constexpr KeyName kKeys[] = {{"Q", engine::Key::Q},       {"Enter", engine::Key::Enter}, {"Escape", engine::Key::Escape},
                             {"Space", engine::Key::Space}, {"Left", engine::Key::Left},   {"Right", engine::Key::Right},
                             {"Up", engine::Key::Up},       {"Down", engine::Key::Down}};

const char* KindName(InputEvent::Kind k) {
    switch (k) {
        case InputEvent::Kind::Down: return "down";
        case InputEvent::Kind::Move: return "move";
        case InputEvent::Kind::Up: return "up";
        case InputEvent::Kind::Key: return "key";
    }
    return "?";
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

// Works line by line, with the first line that has any content taken as the header and the later
// ones as events. Blank and comment lines are skipped but still counted, so the number in an error
// matches the file.
Replay Replay::Parse(const std::string& text, const std::string& name) {
    Replay r;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool header = false;
    long long lastFrame = 0;
    // Always throws, so the code after a failed check is not reached; the use of the found key
    // entry below relies on that.
    auto fail = [&](const std::string& why) {
        throw std::runtime_error(name + ":" + std::to_string(lineNo) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Cuts from the first # onward, so a comment may also follow an event on its own line.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string first;
        if (!(ls >> first)) continue;
        if (!header) {
            int version = 0;
            if (first != "crowd-arena-replay" || !(ls >> version) || version != 1)
                fail("expected the header \"crowd-arena-replay 1\"");
            header = true;
            continue;
        }
        InputEvent e;
        char* end = nullptr;
        e.frame = std::strtoll(first.c_str(), &end, 10);
        if (!end || *end != '\0' || e.frame < 1) fail("expected a frame number (1 or more), got \"" + first + "\"");
        // Equal numbers are allowed, since several events may share a frame. Going back is not:
        // PlayGame compares only the next unread event with the current frame, so an event whose
        // frame had passed would block all those behind it.
        if (e.frame < lastFrame) fail("frames must not go back in time");
        lastFrame = e.frame;
        std::string kind;
        if (!(ls >> kind)) fail("missing event kind");
        if (kind == "key") {
            std::string k;
            if (!(ls >> k)) fail("missing key name");
            auto it = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const KeyName& kn) { return k == kn.name; });
            if (it == std::end(kKeys)) fail("unknown key \"" + k + "\"");
            e.kind = InputEvent::Kind::Key;
            e.key = it->key;
        } else {
            if (kind == "down") {
                e.kind = InputEvent::Kind::Down;
            } else if (kind == "move") {
                e.kind = InputEvent::Kind::Move;
            } else if (kind == "up") {
                e.kind = InputEvent::Kind::Up;
            } else {
                fail("unknown event kind \"" + kind + "\"");
            }
            double x = 0, y = 0;
            if (!(ls >> x >> y) || !std::isfinite(x) || !std::isfinite(y)) fail("expected a screen position x y");
            e.pos = {static_cast<float>(x), static_cast<float>(y)};
        }
        std::string extra;
        if (ls >> extra) fail("unexpected \"" + extra + "\"");
        r.events.push_back(e);
    }
    // Reached by a file that is empty or holds nothing but comments, where no line ever got as far
    // as the header check.
    if (!header) throw std::runtime_error(name + ": empty replay (expected the header \"crowd-arena-replay 1\")");
    return r;
}

Replay Replay::Load(const std::string& path) {
    std::ifstream f(path);
    if (!f) throw std::runtime_error(path + ": cannot open file");
    std::stringstream ss;
    ss << f.rdbuf();
    return Parse(ss.str(), path);
}

// Writes the form that Parse reads, header first. Positions keep two decimals, so whole pixel
// values come back unchanged.
std::string Replay::Text() const {
    std::string s = "crowd-arena-replay 1\n";
    for (const InputEvent& e : events) {
        s += std::to_string(e.frame) + " " + KindName(e.kind);
        if (e.kind == InputEvent::Kind::Key) {
            for (const KeyName& k : kKeys)
                if (k.key == e.key) s += std::string(" ") + k.name;
        } else {
            s += " " + Fixed(static_cast<double>(e.pos.x), 2) + " " + Fixed(static_cast<double>(e.pos.y), 2);
        }
        s += "\n";
    }
    return s;
}

void Replay::Save(const std::string& path) const {
    std::ofstream f(path);
    if (!f) throw std::runtime_error(path + ": cannot write file");
    f << Text();
}

// ---------------------------------------------------------------- the bot

namespace {

// A missing object counts as inactive, so callers can ask about a screen that the scene may not
// have.
bool ActiveAt(engine::World& w, const char* path) {
    engine::GameObject* o = w.FindObject(path);
    return o && o->ActiveInHierarchy();
}

// Averages two opposite corners and rounds to a whole pixel: x from 100 to 205 gives 152.5, which
// becomes 153. When the object or its rectangle is missing, out is left as it was.
bool CentreOf(engine::World& w, const char* path, Vec2& out) {
    engine::GameObject* o = w.FindObject(path);
    if (!o) return false;
    auto* rect = o->GetComponent<engine::UIRect>();
    if (!rect) return false;
    auto c = rect->ScreenCorners();
    out = {std::round((c[0].x + c[2].x) * 0.5f), std::round((c[0].y + c[2].y) * 0.5f)};
    return true;
}

}  // namespace

// Queues only the press; Feed sends the matching release on the next frame. A press at frame 100
// is released at 101, and no other tap starts before 130. If the target is not found, the waiting
// time is not touched and the next frame tries again.
bool Bot::TapUi(engine::World& w, const char* path, long long frame, std::vector<InputEvent>& out) {
    if (frame < m_nextTap) return false;
    Vec2 at;
    if (!CentreOf(w, path, at)) return false;
    out.push_back({frame, InputEvent::Kind::Down, at, engine::Key::None});
    m_releaseAt = frame + 1;
    m_pressPos = at;
    m_nextTap = frame + 30;  // half a second before the next tap
    return true;
}

// Adds up a pull or push from each crowd, gate and wall on the ground plane and returns the sum as
// a unit direction. The last direction is returned when there is no player or game, or when the
// forces cancel out.
Vec3 Bot::SteerDirection(engine::World& /*w*/) {
    Player* player = Player::Instance();
    GameMain* game = GameMain::Instance();
    if (!player || !game) return m_lastDir;
    const Vec3 p = player->gameObject().Position();
    // At least 1, because crowd sizes are divided by it below.
    const float n = static_cast<float>(std::max(1, player->Count()));
    Vec3 v{};
    if (RoleManage* rm = RoleManage::Instance()) {
        for (auto& h : rm->m_listRoles) {
            Role* e = h.Get();
            if (!e || e->Count() == 0) continue;
            Vec3 d = e->gameObject().Position() - p;
            d.y = 0;
            // The lower limit avoids a division by zero when both crowds stand on the same spot.
            float dist = std::max(0.5f, d.Length());
            Vec3 u = d / dist;
            float c = static_cast<float>(e->Count());
            // Only crowds below 80% of ours attract; those nearly equal are treated as larger.
            // With 100 in our crowd, one of 50 at distance 8 pulls with 2 * 50 / 10 = 10.
            if (c < n * 0.8f) {
                v += u * (2.f * c / (dist + 2.f));  // smaller: worth chasing
            } else {
                // Larger: keep away once it could notice us.
                float gap = dist - e->m_nBattleRadius - player->m_nBattleRadius;
                // The gap runs between the battle circles and turns negative when they overlap,
                // hence the lower limit on the divisor. A crowd twice our size at gap 2 pushes
                // with 6 * 2 / 4 = 3; with the size ratio capped at 3, the push cannot exceed 6 *
                // 3 / 0.75 = 24.
                if (gap < 8.f) v -= u * (6.f * std::min(3.f, c / n) / std::max(0.75f, gap + 2.f));
            }
        }
    }
    if (engine::GameObject* level = game->m_objCurLevel.Get()) {
        // Kept between frames to reuse its memory, and per thread so that bots running on
        // different threads do not share it.
        thread_local std::vector<DoorItem*> doors;
        doors.clear();
        level->GetComponentsInChildren<DoorItem>(doors, false);
        for (DoorItem* g : doors) {
            if (!g->m_isEnable) continue;
            Vec3 d = g->gameObject().Position() - p;
            d.y = 0;
            float dist = std::max(0.5f, d.Length());
            // With 50 in the crowd, a times 3 gate counts as 150 and a plus 40 gate as 40. The
            // square root below narrows that to about 12.2 against 6.3, so a nearer small gate can
            // still win over a distant big one.
            float gain = g->m_TimesOrPlus ? static_cast<float>(g->m_nCount) * n : static_cast<float>(g->m_nCount);
            v += d / dist * (3.f * std::sqrt(gain) / (dist + 1.f));
        }
    }
    // Walls push back inside the last few units.
    const Vec4 wall = game->m_v4Wall;
    const float margin = player->m_nColliderRadius + 2.f;
    // Grows evenly from 0 at the margin to 3 at the wall, and further beyond it: margin 3 and gap
    // 1 give 2. The wall vector holds low x, high z, high x and low z, in that order.
    auto push = [&](float gap) { return gap < margin ? (margin - gap) / margin * 3.f : 0.f; };
    v.x += push(p.x - wall.x) - push(wall.z - p.x);
    v.z += push(p.z - wall.w) - push(wall.y - p.z);
    // A sum this short has no useful direction, so the bot keeps its heading.
    if (v.Length() < 0.02f) return m_lastDir;
    m_lastDir = v.Normalized();
    return m_lastDir;
}

// Emits at most one event per call. A pending tap release goes first, then the end of a drag, then
// taps on the result or ready screen, and steering last. Calls need consecutive frame numbers,
// because the release is sent only on the exact frame it was set for.
void Bot::Feed(engine::World& w, long long frame, std::vector<InputEvent>& out) {
    if (m_releaseAt == frame) {
        out.push_back({frame, InputEvent::Kind::Up, m_pressPos, engine::Key::None});
        m_releaseAt = -1;
        return;
    }
    if (m_releaseAt > frame) return;
    // The result can be decided while the gaming screen is still active, and steering has to end
    // at that point.
    const bool playing = ActiveAt(w, "UI/Gaming") && GameMain::Instance() && !GameMain::Instance()->ResultShown();
    // The drag is let go before any button is tapped, so one press never runs into the next. Taps
    // then wait 20 frames.
    if (!playing && m_holding) {
        out.push_back({frame, InputEvent::Kind::Up, m_pressPos, engine::Key::None});
        m_holding = false;
        m_nextTap = frame + 20;
        return;
    }
    if (ActiveAt(w, "UI/Result")) {
        auto* screen = w.FindObject("UI/Result")->GetComponent<UI_Result>();
        // If the screen or its parameter is missing, this counts as a loss and Retry is tapped.
        bool won = screen && screen->m_Param && screen->m_Param->m_isSuc;
        TapUi(w, won ? "UI/Result/Next" : "UI/Result/Retry", frame, out);
        return;
    }
    if (ActiveAt(w, "UI/Ready")) {
        TapUi(w, "UI/Ready/Tap", frame, out);
        return;
    }
    if (!playing) return;
    const Vec2 anchor{static_cast<float>(w.ScreenWidth()) * 0.5f, static_cast<float>(w.ScreenHeight()) * 0.3f};
    if (!m_holding) {
        // The first frame of play only presses at the anchor; moves begin on the next one. Each
        // move lies 120 pixels from the anchor before rounding, so a direction of x 0.6 and z 0.8
        // gives 72 right and 96 up.
        out.push_back({frame, InputEvent::Kind::Down, anchor, engine::Key::None});
        m_holding = true;
        m_pressPos = anchor;
        return;
    }
    Vec3 d = SteerDirection(w);
    // Screen right is world +x, screen up is world +z.
    Vec2 at{std::round(anchor.x + d.x * 120.f), std::round(anchor.y + d.z * 120.f)};
    // Remembered so that the later release happens where the drag ended.
    m_pressPos = at;
    out.push_back({frame, InputEvent::Kind::Move, at, engine::Key::None});
}

// ---------------------------------------------------------------- playing

namespace {

// Writes one JSON object per line. An empty path leaves the stream closed, which turns Write into
// a no-op, so callers need no check of their own unless gathering the data is costly.
class Trace {
public:
    explicit Trace(const std::string& path) {
        if (path.empty()) return;
        m_file.open(path);
        if (!m_file) throw std::runtime_error(path + ": cannot write file");
    }
    bool On() const { return m_file.is_open(); }
    void Write(nlohmann::json j) {
        if (On()) m_file << j.dump() << "\n";
    }

private:
    std::ofstream m_file;
};

// Three decimals keep the trace lines short: 1.23456 becomes 1.235.
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

nlohmann::json CrowdJson(Role& r) {
    Vec3 p = r.gameObject().Position();
    return {{"name", r.gameObject().Name()}, {"count", r.Count()}, {"x", Round3(static_cast<double>(p.x))}, {"z", Round3(static_cast<double>(p.z))}};
}

void ApplyInput(engine::InputState& in, const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Down: in.PressPointer(e.pos); break;
        case InputEvent::Kind::Move: in.SetPointerPosition(e.pos); break;
        case InputEvent::Kind::Up: in.ReleasePointer(e.pos); break;
        case InputEvent::Kind::Key: in.PressKey(e.key); break;
    }
}

}  // namespace

// Gives a line such as "level 2 won (time-out) after 31.4 s: player 120, computers 0 35".
std::string FormatRound(const RoundResult& r) {
    std::string s = "level " + std::to_string(r.level) + (r.won ? " won" : " lost") + " (" + r.how + ") after " +
                    Fixed(r.seconds, 1) + " s: player " + std::to_string(r.playerCount) + ", computers";
    if (r.computerCounts.empty()) s += " none";
    for (int c : r.computerCounts) s += " " + std::to_string(c);
    return s;
}

// Loads the whole scene into a temporary world just to count its level templates; a scene without
// a GameMain gives 0.
int LevelCount(const std::string& contentDir, const std::string& scene) {
    engine::World world;
    LoadGameScene(world, contentDir, scene, 1, false);
    GameMain* game = GameMain::Instance();
    return game ? static_cast<int>(game->m_Levels.size()) : 0;
}

std::vector<RoundResult> PlayGame(const GameRunOptions& o) {
    engine::World world;
    LoadGameScene(world, o.contentDir, o.scene, o.seed, o.devKeys);
    GameMain* game = GameMain::Instance();
    if (!game) throw std::runtime_error(o.scene + ": the scene has no GameMain");
    if (o.startLevel < 0 || o.startLevel >= static_cast<int>(game->m_Levels.size()))
        throw std::runtime_error("level " + std::to_string(o.startLevel + 1) + " does not exist (the scene has " +
                                 std::to_string(game->m_Levels.size()) + ")");
    game->m_nStartLevel = o.startLevel;

    Replay replay;
    const bool fromFile = !o.inputFile.empty();
    // Read before the first frame, so a bad replay throws before anything is played.
    if (fromFile) replay = Replay::Load(o.inputFile);
    Replay recorded;
    Bot bot(o.seed);
    Trace trace(o.traceFile);

    std::vector<RoundResult> rounds;
    std::vector<InputEvent> events;
    size_t next = 0;
    long long frame = 0;
    // State of the previous frame. Each start or end is acted on only in the frame where the value
    // changes, not for as long as the screen stays up.
    bool wasPlaying = false, wasShown = false, wasResult = false;
    double playStart = 0, nextSample = 0;
    RoundResult current;
    long long battles = 0;
    // Last seen state of each gate, keyed by its address. It is emptied at every level start so
    // that entries from the level before cannot be mistaken for new gates.
    std::map<const PlusBase*, bool> gateShown;

    while (static_cast<int>(rounds.size()) < o.rounds && (o.maxFrames == 0 || frame < o.maxFrames)) {
        // Counted up before use, so the first stepped frame is 1, as in replay files.
        ++frame;
        events.clear();
        if (fromFile) {
            while (next < replay.events.size() && replay.events[next].frame == frame) events.push_back(replay.events[next++]);
            // Running out of events is not enough to stop: a round still in play goes on without
            // input until its result screen has appeared.
            if (next >= replay.events.size() && events.empty() && !wasPlaying && wasResult) break;  // nothing left to do
        } else {
            bot.Feed(world, frame, events);
        }
        // Applied before the step, so events act in the frame they are numbered for. Recording
        // takes them from either source.
        for (const InputEvent& e : events) {
            ApplyInput(world.Input(), e);
            if (!o.recordFile.empty()) recorded.events.push_back(e);
        }
        world.Step(o.dt);

        const double t = Round3(world.Time());
        const bool playing = ActiveAt(world, "UI/Gaming");
        const bool shown = game->ResultShown();
        const bool result = ActiveAt(world, "UI/Result");
        Player* player = Player::Instance();
        RoleManage* rm = RoleManage::Instance();
        // A round starts when the gaming screen appears with no result decided. The record is
        // reset here, and the first count sample falls due at once.
        if (playing && !wasPlaying && !shown) {
            current = RoundResult{};
            current.level = game->m_nCurLevel + 1;
            playStart = world.Time();
            nextSample = playStart;
            trace.Write({{"t", t}, {"event", "level_start"}, {"level", current.level}});
            gateShown.clear();
        }
        if (playing && !shown && player) {
            // Tracked outside the trace check, because the round result needs it even when no
            // trace is written.
            current.peakPlayerCount = std::max(current.peakPlayerCount, player->Count());
            if (trace.On()) {
                // The small slack absorbs rounding in the summed time. The due time moves on by a
                // fixed 0.5 rather than from the current time, so late samples do not add up: a
                // start at 2.0 gives 2.0, 2.5, 3.0.
                if (world.Time() + 1e-9 >= nextSample) {
                    nlohmann::json crowds = nlohmann::json::array({CrowdJson(*player)});
                    if (rm)
                        for (AIPlayer* e : [&] {
                                 // The list is built within the loop header; the range loop keeps
                                 // the returned vector alive until it ends.
                                 std::vector<AIPlayer*> v;
                                 if (auto* lvl = game->m_objCurLevel.Get()) lvl->GetComponentsInChildren<AIPlayer>(v, true);
                                 return v;
                             }())
                            crowds.push_back(CrowdJson(*e));
                    trace.Write({{"t", t}, {"event", "counts"}, {"crowds", crowds}});
                    nextSample += 0.5;
                }
                if (auto* lvl = game->m_objCurLevel.Get()) {
                    std::vector<PlusBase*> gates;
                    lvl->GetComponentsInChildren<PlusBase>(gates, true);
                    for (PlusBase* g : gates) {
                        // The first sight of a gate stores its present state, so one that is
                        // already off is not reported. Only a change from enabled to disabled
                        // writes a line, and the reference lets the end of the loop update the
                        // stored state.
                        bool& was = gateShown.try_emplace(g, g->m_isEnable).first->second;
                        if (was && !g->m_isEnable) {
                            nlohmann::json j{{"t", t}, {"event", "gate"}, {"gate", g->gameObject().Name()}};
                            if (auto* d = dynamic_cast<DoorItem*>(g)) {
                                j["kind"] = d->m_TimesOrPlus ? "times" : "plus";
                                j["n"] = d->m_nCount;
                            } else if (auto* c = dynamic_cast<ChangeItem*>(g)) {
                                j["kind"] = "formation";
                                j["n"] = c->m_nViewType;
                            }
                            trace.Write(j);
                        }
                        was = g->m_isEnable;
                    }
                }
            }
        }
        if (BattleLogic* b = BattleLogic::Instance()) {
            // The game's counter is compared with the last value seen, so fights that begin in the
            // same frame share one line: going from 4 to 6 writes started 2.
            if (b->m_nBattleCount > battles) {
                trace.Write({{"t", t}, {"event", "fights"}, {"started", b->m_nBattleCount - battles}});
                battles = b->m_nBattleCount;
            }
        }
        // Outcome and duration are fixed as soon as the result is decided, so a delay before the
        // result screen does not lengthen the round. An immediate result is labelled a time-out
        // whichever side won.
        if (shown && !wasShown) {
            current.won = game->LastResultWon();
            current.how = game->LastResultImmediate() ? "time-out"
                          : current.won               ? "computer crowds wiped out"
                                                      : "player wiped out";
            current.seconds = world.Time() - playStart;
        }
        // The round is complete once its result screen appears. Crowd sizes are read only now, and
        // this block comes after the one above so that both can run in the same frame.
        if (result && !wasResult) {
            current.playerCount = player ? player->Count() : 0;
            current.computerCounts.clear();
            if (auto* lvl = game->m_objCurLevel.Get()) {
                std::vector<AIPlayer*> v;
                lvl->GetComponentsInChildren<AIPlayer>(v, true);
                for (AIPlayer* e : v) current.computerCounts.push_back(e->Count());
            }
            trace.Write({{"t", t},
                         {"event", "result"},
                         {"level", current.level},
                         {"won", current.won},
                         {"how", current.how},
                         {"seconds", Round3(current.seconds)},
                         {"player", current.playerCount},
                         {"computers", current.computerCounts}});
            rounds.push_back(current);
            // Called as each round ends, so a caller can show progress during a long run.
            if (o.onRound) o.onRound(current);
        }
        wasPlaying = playing;
        wasShown = shown;
        wasResult = result;
    }
    // Written once after the loop, so a run that throws leaves no new recording.
    if (!o.recordFile.empty()) recorded.Save(o.recordFile);
    return rounds;
}

}  // namespace ca
