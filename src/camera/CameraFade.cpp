/*
 * Glides the camera between its rest position and an offset that grows with a count. Init must run
 * first, as Play measures its target from the position recorded there; Play sets the two ends and
 * OnUpdate, called once per frame, moves between them until the time is up.
 */
#include "camera/CameraFade.h"

#include "engine/World.h"

namespace ca {

void CameraFade::DescribeFields(engine::Fields<CameraFade>& f) {
    f("m_transCamera", &CameraFade::m_transCamera).Required();
    f("m_nSmoothTime", &CameraFade::m_nSmoothTime);
    f("m_v3EachChange", &CameraFade::m_v3EachChange);
}

void CameraFade::ValidateFields(engine::LoadContext& ctx) {
    if (!m_transCamera) {
        ctx.Push("m_transCamera");
        ctx.Fail("must name the camera object");
    }
    if (!(m_nSmoothTime > 0.f)) {
        ctx.Push("m_nSmoothTime");
        ctx.Fail("must be positive");
    }
}

void CameraFade::Init() {
    if (engine::GameObject* cam = m_transCamera.Get()) m_v3DefaultPos = cam->LocalPosition();
    m_v3CurPos = m_v3DefaultPos;
}

void CameraFade::ResetPos() {
    if (engine::GameObject* cam = m_transCamera.Get()) cam->SetLocalPosition(m_v3DefaultPos);
    m_isPlaying = false;
}

void CameraFade::Play(int nCount) {
    // Starting from the current position lets a new call take over a running glide without a jump.
    m_v3FromPos = m_v3CurPos;
    // Counted from rest, not from the last target: a step of (0, 1, -2) and nCount 3 give rest
    // plus (0, 3, -6).
    m_v3ToPos = m_v3DefaultPos + m_v3EachChange * static_cast<float>(nCount);
    m_nTimeMax = m_nSmoothTime;
    m_nTimeCount = 0.f;
    m_isPlaying = true;
}

void CameraFade::OnUpdate() {
    if (!m_isPlaying) return;
    engine::GameObject* cam = m_transCamera.Get();
    engine::World* world = cam ? &cam->GetWorld() : engine::World::Current();
    // t is taken before this frame's time: the first frame writes the start itself.
    const float t = m_nTimeCount / m_nTimeMax;
    m_nTimeCount += world ? world->DeltaTime() : 0.f;
    const Vec3 p = Vec3::Lerp(m_v3FromPos, m_v3ToPos, t);
    m_v3CurPos = p;
    if (cam) cam->SetLocalPosition(p);
    if (t >= 1.f) m_isPlaying = false;
}

}  // namespace ca
