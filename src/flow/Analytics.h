#pragma once
// The publisher's analytics reports: a level started, a level finished. The default sink
// writes one JSON line per report to the log; nothing leaves the machine.

#include <map>
#include <string>

namespace ca {

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void LevelStarted(const std::string& level) = 0;
    virtual void LevelFinished(bool completed, int score, const std::string& level,
                               const std::map<std::string, std::string>* extra) = 0;

    // The sink in use (the log sink unless one was set); never null.
    static Analytics& Current();
    // nullptr restores the log sink. The caller keeps ownership.
    static void Set(Analytics* sink);
};

class LogAnalytics : public Analytics {
public:
    void LevelStarted(const std::string& level) override;
    void LevelFinished(bool completed, int score, const std::string& level,
                       const std::map<std::string, std::string>* extra) override;
};

}  // namespace ca
