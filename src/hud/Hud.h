#pragma once
// The HUD: live ranking, off-screen pointers and sprite digits.

namespace engine {
class TypeRegistry;
}

namespace ca {
// Registers the HUD components with a world's type registry.
void RegisterHudComponents(engine::TypeRegistry& registry);
}  // namespace ca
