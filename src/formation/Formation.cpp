#include "formation/Formation.h"

#include "engine/Fields.h"
#include "formation/PointCtrl.h"
#include "formation/PointHelperBase.h"

namespace ca {

void RegisterFormationComponents(engine::TypeRegistry& registry) {
    // The base makes no rings, so a scene has no use for it on its own.
    registry.Register<PointHelper_Round>();
    registry.Register<PointHelper_Bone>();
    registry.Register<PointCtrl>();
}

}  // namespace ca
