#include "app/GameTypes.h"

#include "arena/EffectManage.h"
#include "crowd/Crowd.h"
#include "flow/Screens.h"
#include "formation/Formation.h"
#include "input/VirtualJoystick.h"
#include "camera/CameraRig.h"
#include "hud/Hud.h"
#include "engine/Fields.h"

namespace ca {

void RegisterGameComponents(engine::TypeRegistry& r) {
    RegisterFormationComponents(r);
    RegisterCrowdComponents(r);
    RegisterFlowComponents(r);
    RegisterArenaComponents(r);
    RegisterInputComponents(r);
    RegisterHudComponents(r);
    RegisterCameraRigComponents(r);
}

}  // namespace ca
