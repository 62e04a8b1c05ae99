/*
 * Computes a viewport that keeps the ratio of ScaleWithWidth to ScaleWithHight on the current
 * screen and writes it to the Camera on the same object, throwing if there is none. Both fits are
 * worked out, but only the one for the longer side is used.
 */
#include "camera/CameraFixedResolution.h"

#include "engine/Errors.h"
#include "engine/World.h"

namespace ca {

void CameraFixedResolution::DescribeFields(engine::Fields<CameraFixedResolution>& f) {
    f("ScaleWithWidth", &CameraFixedResolution::ScaleWithWidth);
    f("ScaleWithHight", &CameraFixedResolution::ScaleWithHight);
}

void CameraFixedResolution::ValidateFields(engine::LoadContext& ctx) {
    // Also rejects NaN, which a plain test for <= 0 would let through.
    if (!(ScaleWithWidth > 0.f)) {
        ctx.Push("ScaleWithWidth");
        ctx.Fail("must be positive");
    }
    if (!(ScaleWithHight > 0.f)) {
        ctx.Push("ScaleWithHight");
        ctx.Fail("must be positive");
    }
}

void CameraFixedResolution::ScreeneResolution() {
    engine::Camera* cam = gameObject().GetComponent<engine::Camera>();
    if (!cam) {
        throw engine::MissingReferenceError("missing reference: CameraFixedResolution on \"" +
                                            gameObject().Path() +
                                            "\" needs a Camera on the same object");
    }
    MAIN_CAMERA = engine::Handle<engine::Camera>(cam);
    const engine::World& w = GetWorld();
    const int sw = w.ScreenWidth();
    const int sh = w.ScreenHeight();
    const float W = static_cast<float>(sw);
    const float H = static_cast<float>(sh);
    const float A = ScaleWithWidth;
    const float B = ScaleWithHight;
    widthShoudSize = H / B * A;
    heightShoudSize = B * (W / A);
    rectwidth = widthShoudSize / W;
    rectHight = heightShoudSize / H;
    engine::Rect r;
    if (sw > sh) {
        // On a 2400 by 1080 screen with 19.5 to 9, the width is 1080 / 9 * 19.5 = 2340, so
        // rectwidth is 0.975 and the band starts at 0.0125.
        r = {(1.f - rectwidth) * 0.5f, 0.f, rectwidth, 1.f};
    } else {
        // A square screen is handled here as well.
        r = {0.f, (1.f - rectHight) * 0.5f, 1.f, rectHight};
    }
    cam->viewport = r;
}

}  // namespace ca
