#pragma once
// The engine's log: two levels, any number of sinks. Tests attach a sink to read lines back.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view line);
    static void Error(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

    // Returns an id for RemoveSink. With no sink attached, lines go to stdout / stderr.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Drop the default console output (sinks still get every line).
    static void SetConsoleEnabled(bool enabled);
};

// Collects lines while it lives; the console output is silenced meanwhile.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return m_lines; }
    std::vector<std::string> Errors() const;
    std::vector<std::string> Infos() const;
    // Number of lines of that level containing the fragment.
    int Count(LogLevel level, std::string_view fragment) const;
    void Clear() { m_lines.clear(); }

private:
    std::vector<Line> m_lines;
    int m_id;
    bool m_prevConsole;
};

}  // namespace engine
