// crowd_headless: plays a scene with no window and a fixed frame time.
//   crowd_headless [--scene scenes/main.json] [--frames 600] [--seed 1] [--dt 0.0166667]
//                  [--content DIR] [--dev]

#include <cstdio>
#include <string>
#include <vector>

#include "app/Headless.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ca::HeadlessOptions options;
    std::string error;
    if (!ca::ParseHeadlessArgs(args, options, error)) {
        std::fprintf(stderr, "crowd_headless: %s\n", error.c_str());
        std::fprintf(stderr, "usage: crowd_headless [--scene FILE] [--frames N] [--seed S] [--dt SECONDS] [--content DIR] [--dev]\n");
        return 64;
    }
    return ca::RunHeadless(options);
}
