/*
 * Measures how hard each level is by playing it headless with several seeds and averaging wins,
 * duration and peak crowd size. RunBalance numbers the rounds from 0 to levels times seeds and
 * splits each number into a level and a seed for PlayOne. Where fork exists, worker processes play
 * the rounds and send results back as text lines through pipes; elsewhere they run one after
 * another in this process. Results are gathered by level, so their arrival order does not matter.
 * The finished rows feed the text table and an optional SVG chart.
 */
#include "app/Balance.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/HeadlessGame.h"
#include "engine/Log.h"

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <sys/wait.h>
#include <unistd.h>
// Emscripten is excluded even if it defines __unix__, because it cannot fork; such builds use the
// serial loop in RunBalance.
#define CA_HAVE_FORK 1
#endif

namespace ca {

namespace {

// The level is zero-based here, while the rows handed out count from 1. The defaults describe a
// lost round of no length, which is what remains when PlayGame returns no round.
struct Outcome {
    int level = 0;
    int seed = 0;
    int won = 0;
    double seconds = 0;
    int peak = 0;
};

Outcome PlayOne(const BalanceOptions& o, int level, int seed) {
    GameRunOptions g;
    g.contentDir = o.contentDir;
    g.scene = o.scene;
    // Depends only on the level and seed, so a round is the same whichever worker plays it. Level
    // 2 with seed 3 gives 23757 + 209458 + 1 = 233216.
    g.seed = static_cast<unsigned long long>(seed) * 7919ULL + static_cast<unsigned long long>(level) * 104729ULL + 1;
    g.dt = o.dt;
    g.rounds = 1;
    g.startLevel = level;
    // Turns 200 simulated seconds into frames, about 12,000 at a step of 1/60. The step must be
    // above zero.
    g.maxFrames = static_cast<long long>(200.0 / static_cast<double>(o.dt));  // far past any round's end
    auto rounds = PlayGame(g);
    Outcome out;
    out.level = level;
    out.seed = seed;
    if (!rounds.empty()) {
        out.won = rounds[0].won ? 1 : 0;
        out.seconds = rounds[0].seconds;
        out.peak = rounds[0].peakPlayerCount;
    }
    return out;
}

void Progress(int done, int total) {
    const int width = 40;
    // Integer division gives whole cells: 30 of 120 rounds fill 10 of 40. A total of zero shows a
    // full bar instead of dividing by zero.
    int filled = total ? done * width / total : width;
    // Redraw only when the bar moves, so a log of the run stays short.
    static int lastFilled = -1;
    if (filled == lastFilled && done != total && done != 0) return;
    lastFilled = filled;
    std::fprintf(stderr, "\r[%s%s] %d/%d rounds", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(width - filled), ' ').c_str(), done, total);
    if (done == total) std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

std::string Svg(const std::vector<BalanceRow>& rows) {
    const int w = 720, h = 360, left = 60, bottom = 40, top = 30;
    const int plotW = w - left - 20, plotH = h - bottom - top;
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
                    std::to_string(h) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    s += "<text x=\"" + std::to_string(w / 2) + "\" y=\"18\" text-anchor=\"middle\" font-size=\"14\">Bot win rate per level</text>\n";
    for (int pct = 0; pct <= 100; pct += 25) {
        // SVG's y axis points down, so heights are subtracted from the bottom of the plot. With a
        // 290-pixel plot, 50% lands at 30 + 290 - 145 = 175.
        int y = top + plotH - plotH * pct / 100;
        s += "<line x1=\"" + std::to_string(left) + "\" y1=\"" + std::to_string(y) + "\" x2=\"" + std::to_string(left + plotW) +
             "\" y2=\"" + std::to_string(y) + "\" stroke=\"#dddddd\"/>\n";
        s += "<text x=\"" + std::to_string(left - 8) + "\" y=\"" + std::to_string(y + 4) + "\" text-anchor=\"end\">" +
             std::to_string(pct) + "%</text>\n";
    }
    const int n = static_cast<int>(rows.size());
    for (int i = 0; i < n; ++i) {
        // Ten rows give slots of 64 pixels and bars of 38, so the first bar starts at 60 + 13 =
        // 73. The max keeps an empty table from dividing by zero.
        int slot = plotW / std::max(1, n);
        int bw = slot * 6 / 10;
        int x = left + i * slot + (slot - bw) / 2;
        // winRate is a fraction from 0 to 1, and adding 0.5 rounds to the nearest pixel: 0.33 of
        // 290 becomes 96.
        int bh = static_cast<int>(plotH * rows[static_cast<size_t>(i)].winRate + 0.5);
        s += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(top + plotH - bh) + "\" width=\"" +
             std::to_string(bw) + "\" height=\"" + std::to_string(bh) + "\" fill=\"#3b82f6\"/>\n";
        s += "<text x=\"" + std::to_string(x + bw / 2) + "\" y=\"" + std::to_string(top + plotH + 16) +
             "\" text-anchor=\"middle\">" + std::to_string(rows[static_cast<size_t>(i)].level) + "</text>\n";
    }
    s += "<text x=\"" + std::to_string(left + plotW / 2) + "\" y=\"" + std::to_string(h - 6) +
         "\" text-anchor=\"middle\">level</text>\n</svg>\n";
    return s;
}

}  // namespace

std::vector<BalanceRow> RunBalance(const BalanceOptions& o) {
    // Levels come from the scene; ask it how many there are.
    int levels = o.levels;
    if (levels <= 0) throw std::invalid_argument("balance needs the number of levels");
    std::vector<Outcome> outcomes;
    const int total = levels * o.seeds;
    int done = 0;
    if (o.showProgress) Progress(0, total);
    const bool quiet = true;
    // Silenced before the workers are forked, so they inherit the setting.
    engine::Log::SetConsoleEnabled(!quiet);
#ifdef CA_HAVE_FORK
    // Never more workers than rounds and never fewer than one: 8 jobs for 3 rounds become 3, and 0
    // jobs become 1.
    const int jobs = std::max(1, std::min(o.jobs, total));
    // Each worker plays every jobs-th round and reports one line per round through a pipe;
    // worlds and singletons stay one per process.
    std::vector<int> readFds;
    std::vector<pid_t> pids;
    for (int j = 0; j < jobs; ++j) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("balance: cannot create a pipe");
        pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("balance: cannot start a worker");
        if (pid == 0) {
            close(fds[0]);
            // With 3 jobs and 10 rounds, worker 0 plays 0, 3, 6 and 9, worker 1 plays 1, 4 and 7,
            // and worker 2 the rest. No round is played twice.
            for (int k = j; k < total; k += jobs) {
                Outcome r = PlayOne(o, k / o.seeds, k % o.seeds);
                char line[128];
                int len = std::snprintf(line, sizeof line, "%d %d %d %.4f %d\n", r.level, r.seed, r.won, r.seconds, r.peak);
                // A short or failed write ends the worker with a nonzero status, which the parent
                // turns into an exception.
                if (write(fds[1], line, static_cast<size_t>(len)) != len) _exit(3);
            }
            close(fds[1]);
            // _exit skips static destructors and does not flush stdio buffers copied from the
            // parent, whose text would otherwise appear twice.
            _exit(0);
        }
        // The parent must drop its copy of the write end, or the reading loop would never see end
        // of file after the worker exits.
        close(fds[1]);
        readFds.push_back(fds[0]);
        pids.push_back(pid);
    }
    // Pipes are drained one at a time. A later worker whose pipe fills up simply waits until its
    // turn comes.
    for (int fd : readFds) {
        FILE* f = fdopen(fd, "r");
        Outcome r;
        while (f && std::fscanf(f, "%d %d %d %lf %d", &r.level, &r.seed, &r.won, &r.seconds, &r.peak) == 5) {
            outcomes.push_back(r);
            if (o.showProgress) Progress(++done, total);
        }
        if (f) std::fclose(f);
    }
    // Waiting comes after all the reading: a worker blocked on a full pipe could not exit, and the
    // parent would wait forever.
    for (pid_t p : pids) {
        int status = 0;
        waitpid(p, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("balance: a worker failed");
    }
#else
    for (int k = 0; k < total; ++k) {
        outcomes.push_back(PlayOne(o, k / o.seeds, k % o.seeds));
        if (o.showProgress) Progress(++done, total);
    }
#endif
    engine::Log::SetConsoleEnabled(true);
    // Catches lines that were lost or could not be parsed even though every worker exited
    // normally.
    if (static_cast<int>(outcomes.size()) != total) throw std::runtime_error("balance: rounds went missing");
    std::vector<BalanceRow> rows(static_cast<size_t>(levels));
    for (int l = 0; l < levels; ++l) rows[static_cast<size_t>(l)].level = l + 1;
    for (const Outcome& r : outcomes) {
        // The fields hold sums until the next loop divides them, so 3 wins in 4 rounds go from 3
        // to 0.75. at() throws if a reported level is out of range.
        BalanceRow& row = rows.at(static_cast<size_t>(r.level));
        row.rounds += 1;
        row.winRate += r.won;
        row.meanSeconds += r.seconds;
        row.meanPeak += r.peak;
    }
    for (BalanceRow& row : rows) {
        // With zero seeds no round is played, and the rows keep their zeros instead of dividing by
        // zero.
        if (row.rounds == 0) continue;
        row.winRate /= row.rounds;
        row.meanSeconds /= row.rounds;
        row.meanPeak /= row.rounds;
    }
    if (!o.svgFile.empty()) {
        std::ofstream f(o.svgFile);
        if (!f) throw std::runtime_error(o.svgFile + ": cannot write file");
        f << Svg(rows);
    }
    return rows;
}

// Column widths follow the header, and win rates are printed as whole percentages, so 0.75 appears
// as 75%.
std::string FormatBalanceTable(const std::vector<BalanceRow>& rows) {
    std::string s = "level  rounds  win rate  mean seconds  mean peak crowd\n";
    char line[128];
    for (const BalanceRow& r : rows) {
        std::snprintf(line, sizeof line, "%5d  %6d  %7.0f%%  %12.1f  %15.1f\n", r.level, r.rounds, r.winRate * 100.0,
                      r.meanSeconds, r.meanPeak);
        s += line;
    }
    return s;
}

}  // namespace ca
