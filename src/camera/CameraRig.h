#pragma once
// The camera rig: the pull-back controller held by the player's crowd, the position and
// rotation followers, the shake and the viewport fit.

#include "camera/CameraFade.h"
#include "camera/CameraFixedResolution.h"
#include "camera/CameraFollowPos.h"
#include "camera/CameraFollowRot.h"
#include "camera/CameraShake.h"
#include "camera/Tween.h"

namespace engine {
class TypeRegistry;
}

namespace ca {
// Registers the rig's components with a world's type registry.
void RegisterCameraRigComponents(engine::TypeRegistry& registry);
}  // namespace ca
