#pragma once

#include <string>

namespace engine {
class TypeRegistry;
class World;
}

namespace ca {
// Every component type of the game, for loading its scene files.
void RegisterGameComponents(engine::TypeRegistry& registry);

// Gets a fresh world ready for the game's scene and loads it (throws SceneError): the
// component types, the seed, the debug keys, an empty screen registry. contentDir empty:
// found from the environment or the working folder.
void LoadGameScene(engine::World& world, const std::string& contentDir, const std::string& scene,
                   unsigned long long seed, bool devKeys);
}  // namespace ca
