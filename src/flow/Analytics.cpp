/*
 * Formats level reports as one-line JSON log entries and keeps the process-wide pointer that
 * decides which sink receives them.
 */
#include "flow/Analytics.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace ca {

namespace {
// The static sits inside the function so it is initialised on first use, whatever the order of
// other static initialisers.
Analytics*& CurrentSink() {
    static Analytics* s = nullptr;
    return s;
}
}  // namespace

Analytics& Analytics::Current() {
    static LogAnalytics fallback;
    Analytics* s = CurrentSink();
    return s ? *s : fallback;
}

void Analytics::Set(Analytics* sink) { CurrentSink() = sink; }

void LogAnalytics::LevelStarted(const std::string& level) {
    nlohmann::json j{{"analytics", "level_start"}, {"level", level}};
    engine::Log::Info(j.dump());
}

void LogAnalytics::LevelFinished(bool completed, int score, const std::string& level,
                                 const std::map<std::string, std::string>* extra) {
    nlohmann::json j{{"analytics", "level_finish"}, {"completed", completed}, {"score", score}, {"level", level}};
    // With a null extra the key is absent, not null.
    if (extra) j["extra"] = *extra;
    engine::Log::Info(j.dump());
}

}  // namespace ca
