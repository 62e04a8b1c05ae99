/*
 * Projects between world points and pixels, builds the matrices for drawing, and tracks which
 * cameras are enabled. OnEnable and OnDisable maintain one list shared by all worlds; All()
 * filters and sorts it for a single world, and Main() picks from that result. PixelRect and Aspect
 * feed the projections, so a change of screen, target or viewport size takes effect on the next
 * call.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/Assets.h"
#include "engine/Builtins.h"
#include "engine/World.h"

namespace engine {

namespace {

// Enabled cameras of every world. Handles, because a world tears down without disable hooks.
std::vector<Handle<Camera>>& EnabledCameras() {
    static std::vector<Handle<Camera>> list;
    return list;
}

// Maps a pixel to -1..1 across the rectangle: in an 800 by 600 one at the origin, pixel (600, 300)
// gives (0.5, 0). A zero side is replaced by 1 to avoid dividing by zero.
ca::Vec2 ScreenToNdc(const Rect& px, ca::Vec2 screen) {
    float w = px.width != 0.f ? px.width : 1.f;
    float h = px.height != 0.f ? px.height : 1.f;
    return {(screen.x - px.x) / w * 2.f - 1.f, (screen.y - px.y) / h * 2.f - 1.f};
}

}  // namespace

void Camera::DescribeFields(Fields<Camera>& f) {
    f("fieldOfView", &Camera::fieldOfView);
    f("nearClip", &Camera::nearClip);
    f("farClip", &Camera::farClip);
    f("orthographic", &Camera::orthographic);
    f("orthographicSize", &Camera::orthographicSize);
    f("viewport", &Camera::viewport);
    f("clearMode", &Camera::clearMode);
    f("clearColor", &Camera::clearColor);
    f("depth", &Camera::depth);
    f("cullingMask", &Camera::cullingMask);
    f("target", &Camera::target);
    f("isMain", &Camera::isMain);
}

void Camera::ValidateFields(LoadContext& ctx) {
    auto check = [&](const char* field, bool ok, const char* what) {
        if (ok) return;
        ctx.Push(field);
        ctx.Fail(what);
    };
    check("fieldOfView", fieldOfView > 0.f && fieldOfView < 180.f,
          "must lie between 0 and 180 degrees");
    check("nearClip", nearClip > 0.f, "must be above 0");
    // Equal planes are refused as well, since ProjectionMatrix divides by their difference.
    check("farClip", farClip > nearClip, "must be beyond nearClip");
    check("orthographicSize", !orthographic || orthographicSize > 0.f, "must be above 0");
}

void Camera::OnEnable() {
    EnabledCameras().push_back(Handle<Camera>(this));
}

void Camera::OnDisable() {
    // Drops dead handles along with this camera, so the shared list does not keep entries of
    // worlds that are gone.
    std::erase_if(EnabledCameras(), [&](const Handle<Camera>& h) { return !h || h.Get() == this; });
}

std::vector<Camera*> Camera::All(World& world) {
    // Dead handles must go first, because the loop below dereferences each entry without a check.
    std::erase_if(EnabledCameras(), [](const Handle<Camera>& h) { return !h; });
    std::vector<Camera*> out;
    for (const Handle<Camera>& h : EnabledCameras()) {
        Camera* c = h.Get();
        if (&c->GetWorld() == &world && c->IsActiveAndEnabled()) out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        // Cameras of equal depth are ordered by instance id, which keeps the order independent of
        // when each was last enabled.
        return a->gameObject().InstanceId() < b->gameObject().InstanceId();
    });
    return out;
}

Camera* Camera::Main(World& world) {
    for (Camera* c : All(world))
        if (c->isMain) return c;
    return nullptr;
}

Rect Camera::PixelRect() const {
    float w = 0.f, h = 0.f;
    if (target) {
        w = static_cast<float>(target->width);
        h = static_cast<float>(target->height);
    } else {
        w = static_cast<float>(GetWorld().ScreenWidth());
        h = static_cast<float>(GetWorld().ScreenHeight());
    }
    return {viewport.x * w, viewport.y * h, viewport.width * w, viewport.height * h};
}

float Camera::Aspect() const {
    Rect r = PixelRect();
    if (r.width <= 0.f || r.height <= 0.f) return 1.f;
    return r.width / r.height;
}

ca::Vec3 Camera::WorldToScreenPoint(ca::Vec3 world) const {
    const GameObject& o = gameObject();
    // Undoing the camera's position and rotation gives x to the right, y up and z as the distance
    // ahead.
    ca::Vec3 v = o.Rotation().Inverse() * (world - o.Position());
    float aspect = Aspect();
    float nx = 0.f, ny = 0.f;
    if (orthographic) {
        nx = v.x / (orthographicSize * aspect);
        ny = v.y / orthographicSize;
    } else {
        float t = std::tan(fieldOfView * 0.5f * ca::kDegToRad);
        float z = v.z;
        // A point in the eye's plane has no projection; push it a hair forward or back.
        constexpr float kTiny = 1e-6f;
        if (std::fabs(z) < kTiny) z = z < 0.f ? -kTiny : kTiny;
        // With a 90 degree view t is 1, so at aspect 1 a point 1 to the right and 2 ahead gets nx
        // 0.5, which is pixel 75 of a 100 pixel wide rectangle starting at 0.
        nx = v.x / (z * t * aspect);
        ny = v.y / (z * t);
    }
    Rect px = PixelRect();
    // The third value is the untouched v.z, not the nudged z, so callers still see the real
    // distance.
    return {px.x + (nx + 1.f) * 0.5f * px.width, px.y + (ny + 1.f) * 0.5f * px.height, v.z};
}

Ray Camera::ScreenPointToRay(ca::Vec2 screen) const {
    const GameObject& o = gameObject();
    ca::Vec2 n = ScreenToNdc(PixelRect(), screen);
    float aspect = Aspect();
    ca::Vec3 right = o.Right(), up = o.Up(), fwd = o.Forward();
    // Orthographic rays are parallel: the pixel shifts the origin and the direction stays forward.
    // In perspective the origin stays put and the pixel tilts the direction.
    if (orthographic) {
        ca::Vec3 origin = o.Position() + right * (n.x * orthographicSize * aspect) +
                          up * (n.y * orthographicSize);
        return {origin, fwd};
    }
    float t = std::tan(fieldOfView * 0.5f * ca::kDegToRad);
    ca::Vec3 dir = right * (n.x * t * aspect) + up * (n.y * t) + fwd;
    return {o.Position(), dir.Normalized()};
}

Mat4 Camera::ViewMatrix() const {
    const GameObject& o = gameObject();
    ca::Vec3 eye = o.Position();
    ca::Vec3 r = o.Right(), u = o.Up(), f = o.Forward();
    Mat4 m{};
    m[0] = r.x;
    m[4] = r.y;
    m[8] = r.z;
    // The last column moves the eye to the origin, measured along the camera's own axes. The third
    // row is the negated forward axis, because eye space looks down -z.
    m[12] = -ca::Vec3::Dot(r, eye);
    m[1] = u.x;
    m[5] = u.y;
    m[9] = u.z;
    m[13] = -ca::Vec3::Dot(u, eye);
    m[2] = -f.x;
    m[6] = -f.y;
    m[10] = -f.z;
    m[14] = ca::Vec3::Dot(f, eye);
    m[15] = 1.f;
    return m;
}

Mat4 Camera::ProjectionMatrix() const {
    float aspect = Aspect();
    float n = nearClip, fa = farClip;
    Mat4 m{};
    if (orthographic) {
        m[0] = 1.f / (orthographicSize * aspect);
        m[5] = 1.f / orthographicSize;
        m[10] = -2.f / (fa - n);
        m[14] = -(fa + n) / (fa - n);
        m[15] = 1.f;
    } else {
        float f = 1.f / std::tan(fieldOfView * 0.5f * ca::kDegToRad);
        m[0] = f / aspect;
        m[5] = f;
        m[10] = (fa + n) / (n - fa);
        // Copies the negated eye z into w, so the later divide by w shrinks distant points. With
        // planes 1 and 3, m[10] is -2 and m[14] is -3, giving depth -1 at the near plane and 1 at
        // the far one.
        m[11] = -1.f;
        m[14] = 2.f * fa * n / (n - fa);
    }
    return m;
}

void RegisterCameraComponents(TypeRegistry& r) {
    r.Register<Camera>();
}

}  // namespace engine
