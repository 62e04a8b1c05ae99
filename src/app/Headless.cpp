/*
 * Reads the command line of the plain scene run and carries it out. Parsing fills an options
 * struct and stops at the first bad argument; the run then loads the scene, steps it a set number
 * of times with a constant frame time and logs the total. No input is fed in at any point.
 */
#include "app/Headless.h"

#include <cstdlib>
#include <string>

#include "app/GameTypes.h"
#include "crowd/Player.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "flow/UIManage.h"

namespace ca {

namespace {
// strtod stops at the first character it cannot use, so a whole-string number leaves end on the
// terminator: "12" passes, "12x" does not. The empty string needs its own test because end would
// sit on the terminator there as well.
bool ParseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}
}  // namespace

bool ParseHeadlessArgs(const std::vector<std::string>& args, HeadlessOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop's own increment then lands on the next option.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        double d = 0;
        if (a == "--scene") {
            if (!value(out.scene)) return false;
        } else if (a == "--content") {
            if (!value(out.contentDir)) return false;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            // The range is tested before the casts, and the 1e9 cap keeps the result inside an
            // int. Casting to a whole number and back exposes fractions: 2.5 becomes 2 and no
            // longer matches.
            if (!ParseNumber(v, d) || d < 0 || d > 1e9 || d != static_cast<double>(static_cast<long long>(d))) {
                error = "--frames needs a whole number of frames, got \"" + v + "\"";
                return false;
            }
            out.frames = static_cast<int>(d);
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ParseNumber(v, d) || d < 0 || d != static_cast<double>(static_cast<long long>(d))) {
                error = "--seed needs a whole number, got \"" + v + "\"";
                return false;
            }
            out.seed = static_cast<unsigned long long>(d);
        } else if (a == "--dt") {
            if (!value(v)) return false;
            // Written as !(d > 0) so that NaN, which fails every ordered comparison, is refused as
            // well.
            if (!ParseNumber(v, d) || !(d > 0) || d > 1) {
                error = "--dt needs seconds between 0 and 1, got \"" + v + "\"";
                return false;
            }
            out.dt = static_cast<float>(d);
        } else if (a == "--dev") {
            out.devKeys = true;
        } else {
            error = "unknown argument \"" + a + "\"";
            return false;
        }
    }
    return true;
}

int RunHeadless(const HeadlessOptions& o) {
    engine::World world;
    try {
        LoadGameScene(world, o.contentDir, o.scene, o.seed, o.devKeys);
    } catch (const engine::SceneError& e) {
        engine::Log::Error(e.what());
        return 2;
    }
    engine::Log::Info("scene " + o.scene + " loaded, seed " + std::to_string(o.seed));
    for (int i = 0; i < o.frames; ++i) world.Step(o.dt);
    char buf[96];
    std::snprintf(buf, sizeof buf, "ran %d frames, %.3f s of game time", o.frames, world.Time());
    engine::Log::Info(buf);
    return 0;
}

}  // namespace ca
