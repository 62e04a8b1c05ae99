#include "engine/Builtins.h"
#include "engine/Fields.h"

namespace engine {
void RegisterParticleComponents(TypeRegistry& /*r*/) {}
}  // namespace engine
