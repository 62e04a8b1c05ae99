/*
 * Projection, layout and circle maths without shared state: the result of a call depends on its
 * arguments and on the camera, canvas and rectangle passed in.
 */
#include "hud/Util.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Ui.h"

namespace ca {

Vec2 Util::TransPos2UI(Vec3 v3WorldPos, const engine::Camera& cam3D,
                       const engine::UIRect& uiRectTrans, const engine::Canvas& uiCanvas) {
    const Vec3 screen = cam3D.WorldToScreenPoint(v3WorldPos);
    Vec2 local{};
    if (!uiRectTrans.ScreenPointToLocalPoint({screen.x, screen.y}, uiCanvas.RenderCamera(), local))
        return {};
    return local;
}

Vec2 Util::MathScreenSize(const engine::Canvas& uiCanvas, float nWidth, float nHeight) {
    const float w = uiCanvas.PixelRect().width;
    if (w >= nWidth) return {nWidth, w / nWidth * nHeight};
    return {nWidth, w};
}

Vec3 Util::MathRoundPoint(Vec3 v3Center, float nRadius, float nAngle) {
    // Angle 0 points along +x and 90 along +z, so radius 2 at 90 degrees adds 2 to z.
    const float a = nAngle * 3.1415927f / 180.f;
    return {v3Center.x + std::cos(a) * nRadius, 0.f, v3Center.z + std::sin(a) * nRadius};
}

}  // namespace ca
