#pragma once
// The headless runner: plays a scene file with a fixed frame time and a seed, printing the
// log. Same scene, seed and frames: the same log.

#include <string>
#include <vector>

namespace ca {

struct HeadlessOptions {
    std::string scene = "scenes/main.json";
    std::string contentDir;  // empty: found from the environment or the program's folder
    int frames = 600;
    unsigned long long seed = 1;
    float dt = 1.f / 60.f;
    bool devKeys = false;
};

// Parses the command line; false with a message in error for bad arguments.
bool ParseHeadlessArgs(const std::vector<std::string>& args, HeadlessOptions& out, std::string& error);

// Runs the scene; returns the process exit code (0, or 2 for a scene that does not load).
int RunHeadless(const HeadlessOptions& options);

}  // namespace ca
