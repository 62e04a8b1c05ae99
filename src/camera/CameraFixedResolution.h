#pragma once
// Fits the camera's viewport to a design aspect ratio once, before the first frame: the
// longer screen side gets a centred band of the design ratio. A later change of screen size
// is not followed.

#include "engine/Camera.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace ca {

class CameraFixedResolution : public engine::Component {
    ENGINE_COMPONENT(CameraFixedResolution)
public:
    float ScaleWithWidth = 19.5f;
    float ScaleWithHight = 9.f;
    engine::Handle<engine::Camera> MAIN_CAMERA;
    float rectHight = 0.f;
    float rectwidth = 0.f;
    float widthShoudSize = 0.f;
    float heightShoudSize = 0.f;

    static void DescribeFields(engine::Fields<CameraFixedResolution>& f);
    void ValidateFields(engine::LoadContext& ctx);

    void ScreeneResolution();

    void Start() override { ScreeneResolution(); }
};

}  // namespace ca
