/*
 * Sends each line to the console, unless muted, and then to the registered sinks, all through one
 * process-wide state. Info and Error both end in Write. LogCapture builds on this as a sink that
 * stores the lines and mutes the console for its lifetime, so that they can be queried afterwards.
 */
#include "engine/Log.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {
struct LogState {
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    bool console = true;
};
// A function-local static is built on first use, so logging from another file's static initialiser
// already finds a ready state.
LogState& State() {
    static LogState s;
    return s;
}
}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    if (s.console) {
        std::FILE* out = level == LogLevel::Error ? stderr : stdout;
        // A string_view need not end in a zero byte, so the precision bounds the read to its size.
        std::fprintf(out, "%s %.*s\n", level == LogLevel::Error ? "[error]" : "[info]",
                     static_cast<int>(line.size()), line.data());
    }
    // Index loop: a sink may add or remove sinks.
    for (size_t i = 0; i < s.sinks.size(); ++i) s.sinks[i].second(level, line);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& v = State().sinks;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it->first == id) {
            v.erase(it);
            return;
        }
    }
}

void Log::SetConsoleEnabled(bool enabled) { State().console = enabled; }

// The console flag is read before it is muted, so nested captures destroyed in reverse order each
// put back what they found.
LogCapture::LogCapture() : m_prevConsole(State().console) {
    m_id = Log::AddSink([this](LogLevel l, std::string_view t) { m_lines.push_back({l, std::string(t)}); });
    Log::SetConsoleEnabled(false);
}

LogCapture::~LogCapture() {
    Log::RemoveSink(m_id);
    Log::SetConsoleEnabled(m_prevConsole);
}

std::vector<std::string> LogCapture::Errors() const {
    std::vector<std::string> r;
    for (auto& l : m_lines)
        if (l.level == LogLevel::Error) r.push_back(l.text);
    return r;
}

std::vector<std::string> LogCapture::Infos() const {
    std::vector<std::string> r;
    for (auto& l : m_lines)
        if (l.level == LogLevel::Info) r.push_back(l.text);
    return r;
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const {
    int n = 0;
    for (auto& l : m_lines)
        if (l.level == level && l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
