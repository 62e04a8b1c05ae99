#pragma once
// Conversions between the 3-D scene and the UI layer.

#include "common/Vec.h"

namespace engine {
class Camera;
class Canvas;
class UIRect;
}  // namespace engine

namespace ca {

struct Util {
    // A world position, projected through cam3D, as a local point of uiRectTrans (through the
    // camera that renders uiCanvas; none for an overlay). Zero when the rectangle has no
    // canvas or is flattened.
    static Vec2 TransPos2UI(Vec3 v3WorldPos, const engine::Camera& cam3D,
                            const engine::UIRect& uiRectTrans, const engine::Canvas& uiCanvas);
    // The visible UI area for a layout nWidth wide: x = nWidth; y scaled with the canvas's
    // pixel width when it is at least nWidth, else that width itself.
    static Vec2 MathScreenSize(const engine::Canvas& uiCanvas, float nWidth, float nHeight);
    // The point nRadius from v3Center at nAngle degrees on the x-z plane (y = 0).
    static Vec3 MathRoundPoint(Vec3 v3Center, float nRadius, float nAngle);
};

}  // namespace ca
