#include "engine/Builtins.h"
#include "engine/Fields.h"

namespace engine {
void RegisterCameraComponents(TypeRegistry& /*r*/) {}
}  // namespace engine
