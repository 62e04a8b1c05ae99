// crowd_headless: the game with no window and a fixed frame time.
//
//   crowd_headless [--scene FILE] [--frames N] [--seed S] [--dt SECONDS]
//       runs a scene for N frames with no input and prints its log
//   crowd_headless play [--rounds N] [--seed S] [--level L] [--input REPLAY]
//                       [--record REPLAY] [--trace FILE] [--dev]
//       plays rounds with the bot (or a replay) and prints one line per round
//   crowd_headless balance [--seeds N] [--svg FILE] [--jobs J]
//       every level over N seeds with the bot: a table and a chart
// Common: --content DIR (default: found from $CA_CONTENT_DIR, ./content or beside the program)

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Balance.h"
#include "app/Headless.h"
#include "app/HeadlessGame.h"
#include "engine/Fields.h"
#include "engine/Log.h"

namespace {

int Usage(const std::string& error) {
    std::fprintf(stderr, "crowd_headless: %s\n", error.c_str());
    std::fprintf(stderr,
                 "usage: crowd_headless [--scene FILE] [--frames N] [--seed S] [--dt SECONDS] [--content DIR] [--dev]\n"
                 "       crowd_headless play [--rounds N] [--seed S] [--level L] [--input REPLAY] [--record REPLAY]\n"
                 "                           [--trace FILE] [--dt SECONDS] [--content DIR] [--dev]\n"
                 "       crowd_headless balance [--seeds N] [--svg FILE] [--jobs J] [--content DIR]\n");
    return 64;
}

bool Whole(const std::string& s, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0' && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string mode = !args.empty() && (args[0] == "play" || args[0] == "balance") ? args[0] : "";
    if (mode.empty()) {
        ca::HeadlessOptions options;
        std::string error;
        if (!ca::ParseHeadlessArgs(args, options, error)) return Usage(error);
        return ca::RunHeadless(options);
    }
    args.erase(args.begin());
    ca::GameRunOptions play;
    ca::BalanceOptions balance;
    balance.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--dev" && mode == "play") {
            play.devKeys = true;
            continue;
        }
        if (i + 1 >= args.size()) return Usage(a + " needs a value (or is unknown)");
        const std::string v = args[++i];
        long long n = 0;
        if (a == "--content") {
            play.contentDir = balance.contentDir = v;
        } else if (a == "--scene") {
            play.scene = balance.scene = v;
        } else if (mode == "play" && a == "--rounds") {
            if (!Whole(v, 1, 100000, n)) return Usage("--rounds needs a number of rounds, got \"" + v + "\"");
            play.rounds = static_cast<int>(n);
        } else if (mode == "play" && a == "--seed") {
            if (!Whole(v, 0, 1LL << 53, n)) return Usage("--seed needs a whole number, got \"" + v + "\"");
            play.seed = static_cast<unsigned long long>(n);
        } else if (mode == "play" && a == "--level") {
            if (!Whole(v, 1, 1000, n)) return Usage("--level needs a level number from 1, got \"" + v + "\"");
            play.startLevel = static_cast<int>(n - 1);
        } else if (mode == "play" && a == "--input") {
            play.inputFile = v;
        } else if (mode == "play" && a == "--record") {
            play.recordFile = v;
        } else if (mode == "play" && a == "--trace") {
            play.traceFile = v;
        } else if (mode == "play" && a == "--dt") {
            char* end = nullptr;
            double d = std::strtod(v.c_str(), &end);
            if (!end || *end || !(d > 0) || d > 1) return Usage("--dt needs seconds between 0 and 1, got \"" + v + "\"");
            play.dt = static_cast<float>(d);
        } else if (mode == "balance" && a == "--seeds") {
            if (!Whole(v, 1, 100000, n)) return Usage("--seeds needs a number of seeds, got \"" + v + "\"");
            balance.seeds = static_cast<int>(n);
        } else if (mode == "balance" && a == "--jobs") {
            if (!Whole(v, 1, 1024, n)) return Usage("--jobs needs a number of workers, got \"" + v + "\"");
            balance.jobs = static_cast<int>(n);
        } else if (mode == "balance" && a == "--svg") {
            balance.svgFile = v;
        } else {
            return Usage("unknown argument \"" + a + "\" for " + mode);
        }
    }
    try {
        if (mode == "play") {
            engine::Log::SetConsoleEnabled(false);  // the round lines are the output
            play.onRound = [](const ca::RoundResult& r) { std::printf("%s\n", ca::FormatRound(r).c_str()); };
            ca::PlayGame(play);
            return 0;
        }
        balance.levels = ca::LevelCount(balance.contentDir, balance.scene);
        auto rows = ca::RunBalance(balance);
        std::printf("%s", ca::FormatBalanceTable(rows).c_str());
        if (!balance.svgFile.empty()) std::printf("chart written to %s\n", balance.svgFile.c_str());
        return 0;
    } catch (const engine::SceneError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "crowd_headless: %s\n", e.what());
        return 1;
    }
}
