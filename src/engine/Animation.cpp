#include "engine/Builtins.h"
#include "engine/Fields.h"

namespace engine {
void RegisterAnimationComponents(TypeRegistry& /*r*/) {}
}  // namespace engine
