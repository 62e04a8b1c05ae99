#pragma once
// The balance report: every level over a number of seeds with the bot.

#include <string>
#include <vector>

namespace ca {

struct BalanceOptions {
    std::string contentDir;
    std::string scene = "scenes/main.json";
    int levels = 0;
    int seeds = 40;
    int jobs = 1;
    float dt = 1.f / 60.f;
    std::string svgFile;
    bool showProgress = true;
};

struct BalanceRow {
    int level = 0;  // 1-based
    int rounds = 0;
    double winRate = 0;
    double meanSeconds = 0;
    double meanPeak = 0;
};

std::vector<BalanceRow> RunBalance(const BalanceOptions& options);
std::string FormatBalanceTable(const std::vector<BalanceRow>& rows);

}  // namespace ca
