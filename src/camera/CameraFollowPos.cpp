/*
 * Moves its object to a followed object's position in LateUpdate, either at once or as a timed
 * glide. Each change of the target restarts the glide from where the object stands, so it trails a
 * target that keeps moving. Start must have set m_transSelf before the first LateUpdate.
 */
#include "camera/CameraFollowPos.h"

#include "engine/World.h"

namespace ca {

namespace {
// Two positions closer than this (squared) count as the same.
constexpr float kSamePosSqr = 9.99999944e-11f;
}  // namespace

CameraFollowPos::~CameraFollowPos() {
    // A world torn down without hooks must not leave the instance behind.
    if (s_instance == this) s_instance = nullptr;
}

void CameraFollowPos::DescribeFields(engine::Fields<CameraFollowPos>& f) {
    f("m_transFollow", &CameraFollowPos::m_transFollow).Required();
    f("m_nTimeLen", &CameraFollowPos::m_nTimeLen);
    f("m_isApplyX", &CameraFollowPos::m_isApplyX);
    f("m_isApplyY", &CameraFollowPos::m_isApplyY);
    f("m_isApplyZ", &CameraFollowPos::m_isApplyZ);
}

void CameraFollowPos::ValidateFields(engine::LoadContext& ctx) {
    if (m_nTimeLen < 0.f) {
        ctx.Push("m_nTimeLen");
        ctx.Fail("must not be negative");
    }
}

void CameraFollowPos::Awake() {
    s_instance = this;
}

void CameraFollowPos::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
}

void CameraFollowPos::Start() {
    m_transSelf = engine::ObjectRef(&gameObject());
}

void CameraFollowPos::LateUpdate() {
    engine::GameObject& self = m_transSelf.Deref();
    const Vec3 p = m_transFollow->Position();
    if (m_nTimeLen == 0.f) {
        // Leaves m_isSmooth false, so the return below keeps the division by a zero m_nTimeLen
        // from being reached.
        self.SetPosition(p);
    } else if ((p - m_v3To).SqrLength() >= kSamePosSqr) {
        m_v3From = self.Position();
        m_v3To = p;
        // With the target moving each frame, a frame time of 0.02 and m_nTimeLen 0.2 give t = 0.1,
        // a tenth of the gap that is left.
        m_nTimeCount = 0.f;
        m_isSmooth = true;
    }
    if (!m_isSmooth) return;
    m_nTimeCount += GetWorld().DeltaTime();
    const float t = m_nTimeCount / m_nTimeLen;
    const Vec3 v = Vec3::Lerp(m_v3From, m_v3To, t);
    const Vec3 cur = self.Position();
    // Axes that are switched off keep their present value.
    self.SetPosition(
        {m_isApplyX ? v.x : cur.x, m_isApplyY ? v.y : cur.y, m_isApplyZ ? v.z : cur.z});
    if (t >= 1.f) m_isSmooth = false;
}

}  // namespace ca
