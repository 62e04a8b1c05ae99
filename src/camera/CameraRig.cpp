/*
 * Hands the follow, shake and resolution components to the given type registry.
 */
#include "camera/CameraRig.h"

namespace ca {

void RegisterCameraRigComponents(engine::TypeRegistry& r) {
    r.Register<CameraFollowPos>();
    r.Register<CameraFollowRot>();
    r.Register<CameraShake>();
    r.Register<CameraFixedResolution>();
}

}  // namespace ca
