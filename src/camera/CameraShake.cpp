/*
 * Play arms the shake, and each late update then offsets the object randomly by the curve's
 * amplitude until the progress reaches 1.
 */
#include "camera/CameraShake.h"

#include "engine/World.h"

namespace ca {

CameraShake::~CameraShake() {
    if (s_instance == this) s_instance = nullptr;
}

void CameraShake::DescribeFields(engine::Fields<CameraShake>& f) {
    f("effectTime", &CameraShake::effectTime);
    f("shakeQuake", &CameraShake::shakeQuake);
}

void CameraShake::ValidateFields(engine::LoadContext& ctx) {
    // The negated test also rejects NaN, which a plain comparison with zero would let through.
    if (!(effectTime > 0.f)) {
        ctx.Push("effectTime");
        ctx.Fail("must be positive");
    }
}

void CameraShake::Awake() {
    s_instance = this;
}

void CameraShake::OnDestroy() {
    // A newer instance may have taken the slot, so only the current holder clears it.
    if (s_instance == this) s_instance = nullptr;
}

void CameraShake::Play() {
    seconds = 0.f;
    startShake = true;
}

void CameraShake::LateUpdate() {
    if (!startShake) return;
    engine::World& w = GetWorld();
    seconds += w.DeltaTime();
    const float p = seconds / effectTime;
    engine::GameObject& o = gameObject();
    o.SetLocalPosition(w.Rand().InsideUnitSphere() * shakeQuake.Evaluate(p));
    // The final step overwrites this frame's random offset.
    if (p >= 1.f) {
        o.SetLocalPosition({0.f, 0.f, 0.f});
        startShake = false;
    }
}

}  // namespace ca
