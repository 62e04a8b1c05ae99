#include "engine/Builtins.h"
#include "engine/Fields.h"

namespace engine {
void RegisterRenderComponents(TypeRegistry& /*r*/) {}
}  // namespace engine
