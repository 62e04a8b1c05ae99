#pragma once

namespace engine {
class TypeRegistry;
}

namespace ca {
// Registers the crowd components with a world's type registry.
void RegisterCrowdComponents(engine::TypeRegistry& registry);
}  // namespace ca
