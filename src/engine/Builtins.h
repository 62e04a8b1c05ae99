#pragma once

namespace engine {
class TypeRegistry;
// Registers the engine's own component types (volumes, UI, camera, animation, particles).
void RegisterBuiltinComponents(TypeRegistry& registry);

// One per engine area, each defined beside its components.
void RegisterUiComponents(TypeRegistry& registry);          // Ui.cpp
void RegisterCameraComponents(TypeRegistry& registry);      // Camera.cpp
void RegisterAnimationComponents(TypeRegistry& registry);   // Animation.cpp
void RegisterParticleComponents(TypeRegistry& registry);    // Particles.cpp
void RegisterRenderComponents(TypeRegistry& registry);      // Render.cpp
}  // namespace engine
