#pragma once

namespace engine {
class TypeRegistry;
}

namespace ca {
// Every component type of the game, for loading its scene files.
void RegisterGameComponents(engine::TypeRegistry& registry);
}  // namespace ca
