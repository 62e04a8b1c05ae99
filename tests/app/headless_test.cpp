// The headless programs: the runner, the bot playing whole rounds, replays and traces.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Headless.h"
#include "app/HeadlessGame.h"
#include "engine/Log.h"
#include "support/GameScene.h"

using namespace ca;

namespace {

// A file that cannot be opened reads as an empty string, so callers must also check for expected
// content, or two missing files would compare equal.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Runs the program under a log capture that ends with this call, so successive runs do not mix
// their lines. Error lines get the prefix "E "; all other levels get "I ".
std::vector<std::string> RunnerLog(const HeadlessOptions& o, int* code = nullptr) {
    engine::LogCapture log;
    int rc = RunHeadless(o);
    if (code) *code = rc;
    std::vector<std::string> lines;
    for (auto& l : log.Lines()) lines.push_back((l.level == engine::LogLevel::Error ? "E " : "I ") + l.text);
    return lines;
}

// Must be called from inside a running test, whose name keeps the directory apart from those of
// other tests. The caller removes it; a failed ASSERT returns before that and leaves the files for
// inspection.
std::filesystem::path TempDir() {
    auto d = std::filesystem::temp_directory_path() /
             ("ca_app_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(d);
    return d;
}

}  // namespace

TEST(Runner, SameSeedSameLogAndBadArguments) {
    HeadlessOptions o;
    o.contentDir = testsupport::ContentDir();
    o.frames = 240;
    o.seed = 9;
    int code = -1;
    auto a = RunnerLog(o, &code);
    EXPECT_EQ(code, 0);
    // A second run with equal options must repeat the log line for line.
    EXPECT_EQ(a, RunnerLog(o));
    ASSERT_GE(a.size(), 3u);
    EXPECT_EQ(a.front(), "I scene scenes/main.json loaded, seed 9");
    // 240 frames in 4.000 s means the default step is 1/60 s.
    EXPECT_EQ(a.back(), "I ran 240 frames, 4.000 s of game time");

    struct Case {
        std::vector<std::string> args;
        const char* error;
    } bad[] = {
        {{"--frames", "ten"}, "--frames needs a whole number of frames, got \"ten\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--dt", "0"}, "--dt needs seconds between 0 and 1, got \"0\""},
        {{"--colour", "red"}, "unknown argument \"--colour\""},
    };
    for (const Case& c : bad) {
        // Fresh options per case, so nothing parsed from earlier arguments carries over.
        HeadlessOptions parsed;
        std::string error;
        EXPECT_FALSE(ParseHeadlessArgs(c.args, parsed, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(Runner, BadSceneFileExitsNonZeroWithTheErrorLine) {
    auto dir = TempDir();
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "bad.json") << R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})";
    HeadlessOptions o;
    o.contentDir = dir.string();
    o.scene = "scenes/bad.json";
    // Starts at the success value, so the 2 below must come from the run.
    int code = 0;
    auto lines = RunnerLog(o, &code);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"E scenes/bad.json: object \"A\", field components[0]: unknown component type \"Nope\""}));
    std::filesystem::remove_all(dir);
}

TEST(HeadlessGame, BotPlaysARoundAndAReplayReproducesItsTrace) {
    auto dir = TempDir();
    GameRunOptions o;
    o.contentDir = testsupport::ContentDir();
    o.seed = 4;
    o.rounds = 1;
    o.traceFile = (dir / "bot.jsonl").string();
    o.recordFile = (dir / "bot.replay").string();
    engine::LogCapture quiet;
    auto rounds = PlayGame(o);
    ASSERT_EQ(rounds.size(), 1u);
    const RoundResult& r = rounds[0];
    EXPECT_EQ(r.level, 1);
    EXPECT_GT(r.seconds, 0.0);
    EXPECT_LE(r.seconds, 61.0);
    EXPECT_TRUE(r.how == "time-out" || r.how == "player wiped out" || r.how == "computer crowds wiped out") << r.how;
    const std::string trace = ReadAll(o.traceFile);
    EXPECT_NE(trace.find("\"event\":\"level_start\""), std::string::npos);
    EXPECT_NE(trace.find("\"event\":\"counts\""), std::string::npos);
    EXPECT_NE(trace.find("\"event\":\"result\""), std::string::npos);
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(quiet.Errors().empty()) << quiet.Errors().front();

    // The same options, except that the recording replaces the bot as input. Clearing recordFile
    // keeps the replay from writing over the file it reads, and a separate trace file keeps the
    // two traces apart.
    GameRunOptions replay = o;
    replay.inputFile = o.recordFile;
    replay.recordFile.clear();
    replay.traceFile = (dir / "replay.jsonl").string();
    auto again = PlayGame(replay);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(FormatRound(again[0]), FormatRound(r));
    EXPECT_EQ(ReadAll(replay.traceFile), trace) << "a replay plays back frame for frame";
    std::filesystem::remove_all(dir);
}

TEST(HeadlessGame, BadReplayFilesNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "r.txt: empty replay (expected the header \"crowd-arena-replay 1\")"},
        {"crowd-arena-replay 2\n", "r.txt:1: expected the header \"crowd-arena-replay 1\""},
        {"crowd-arena-replay 1\n5 down 10\n", "r.txt:2: expected a screen position x y"},
        {"crowd-arena-replay 1\n5 tap 1 2\n", "r.txt:2: unknown event kind \"tap\""},
        {"crowd-arena-replay 1\n9 down 1 2\n3 up 1 2\n", "r.txt:3: frames must not go back in time"},
        {"crowd-arena-replay 1\n4 key F13\n", "r.txt:2: unknown key \"F13\""},
    };
    for (const Case& c : cases) {
        try {
            Replay::Parse(c.text, "r.txt");
            // Reached only when Parse returns normally, which for these texts is a failure.
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    // Six lines give four events: the header and the # line produce none.
    Replay r = Replay::Parse("crowd-arena-replay 1\n# a comment\n2 down 540 600\n3 move 600.5 610\n4 up 600.5 610\n5 key Q\n", "ok");
    ASSERT_EQ(r.events.size(), 4u);
    // Compares written text with rewritten text, not with the input, so Text() may format numbers
    // its own way as long as parsing and writing again changes nothing.
    EXPECT_EQ(Replay::Parse(r.Text(), "again").Text(), r.Text());
}
