/*
 * Registers the engine's component types in one call, so a registry can be filled without naming
 * each area.
 */
#include "engine/Builtins.h"

#include "engine/Fields.h"
#include "engine/Physics.h"

namespace engine {

void RegisterBuiltinComponents(TypeRegistry& r) {
    r.Register<TriggerVolume>();
    RegisterUiComponents(r);
    RegisterCameraComponents(r);
    RegisterAnimationComponents(r);
    RegisterParticleComponents(r);
    RegisterRenderComponents(r);
}

}  // namespace engine
