#pragma once
// Cameras: where the scene is seen from, which part of the screen (or of an off-screen
// target) it fills, and the projection between world points and screen pixels.
//
// A camera looks along its object's forward axis (+z) with +y up. Screen points are pixels
// from the bottom-left corner of the screen, or of the target when the camera renders into
// one.

#include <array>
#include <vector>

#include "common/Vec.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace engine {

class World;
struct RenderTarget;

// An axis-aligned rectangle: origin at its bottom-left corner.
struct Rect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr bool operator==(const Rect&) const = default;

    ca::Vec2 Min() const { return {x, y}; }
    ca::Vec2 Max() const { return {x + width, y + height}; }
    ca::Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included.
    bool Contains(ca::Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

// Scene files write a rectangle as [x, y, width, height].
template <>
struct FieldCodec<Rect> {
    static void Load(Rect& o, const Json& v, LoadContext& c) {
        detail::ReadFloats(v, c, &o.x, 4, "[x, y, width, height]");
    }
    static void Copy(Rect& d, const Rect& s, CloneContext&) { d = s; }
};

struct Ray {
    ca::Vec3 origin;
    ca::Vec3 direction;  // unit length
};

enum class ClearMode { Color, DepthOnly, Nothing };

template <>
struct EnumNames<ClearMode> {
    static constexpr std::pair<const char*, ClearMode> kValues[] = {
        {"Color", ClearMode::Color},
        {"DepthOnly", ClearMode::DepthOnly},
        {"Nothing", ClearMode::Nothing}};
};

// Column-major 4x4 matrix, as OpenGL takes it.
using Mat4 = std::array<float, 16>;

class Camera : public Component {
    ENGINE_COMPONENT(Camera)
public:
    // Scene fields.
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.f;
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the view height in world units
    // Normalised part of the screen (or target) the camera fills. Not clamped: a rectangle
    // reaching past the edges keeps its aspect and is cut off by the edges.
    Rect viewport{0.f, 0.f, 1.f, 1.f};
    ClearMode clearMode = ClearMode::Color;
    ca::Rgba clearColor{0.f, 0.f, 0.f, 1.f};
    float depth = 0.f;               // cameras render in increasing depth
    int cullingMask = -1;            // layer bits drawn
    RenderTarget* target = nullptr;  // none: the screen
    bool isMain = false;

    static void DescribeFields(Fields<Camera>& f);
    void ValidateFields(LoadContext& ctx);

    // The enabled main camera (the first one flagged isMain, in depth order); nullptr if none.
    static Camera* Main(World& world);
    // Enabled cameras of the world in render order (depth, then creation).
    static std::vector<Camera*> All(World& world);

    // Pixels of the screen or target covered by the viewport.
    Rect PixelRect() const;
    // Width over height of the pixel rectangle (1 for an empty one).
    float Aspect() const;

    // x, y: pixels from the bottom-left; z: distance in front of the camera along its forward
    // axis. A point behind the camera comes out mirrored with a negative z, as a projection
    // does: check z > 0 before using x and y.
    ca::Vec3 WorldToScreenPoint(ca::Vec3 world) const;
    // The ray from the camera through a screen pixel.
    Ray ScreenPointToRay(ca::Vec2 screen) const;

    // World to eye space, OpenGL convention (the eye looks down -z, x right, y up).
    Mat4 ViewMatrix() const;
    // Eye space to clip space, OpenGL convention (depth -1..1).
    Mat4 ProjectionMatrix() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
