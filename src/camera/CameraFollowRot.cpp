/*
 * Turns its object to a followed object's rotation in two phases, linear for m_nTimeLen and then
 * easing out until m_nEndTimeLen. Both phases interpolate from the same m_v3From to m_v4To, and
 * m_nPct carries the fraction reached from the first into the second. A changed target rotation
 * restarts the linear phase from the current rotation.
 */
#include "camera/CameraFollowRot.h"

#include "camera/Tween.h"
#include "engine/World.h"

namespace ca {

namespace {
// Rotations whose dot product exceeds this count as the same.
constexpr float kSameRotDot = 0.99999899f;
}  // namespace

CameraFollowRot::~CameraFollowRot() {
    if (s_instance == this) s_instance = nullptr;
}

void CameraFollowRot::DescribeFields(engine::Fields<CameraFollowRot>& f) {
    f("m_transFollow", &CameraFollowRot::m_transFollow).Required();
    f("m_nTimeLen", &CameraFollowRot::m_nTimeLen);
    f("m_nEndTimeLen", &CameraFollowRot::m_nEndTimeLen);
}

void CameraFollowRot::ValidateFields(engine::LoadContext& ctx) {
    if (m_nTimeLen < 0.f) {
        ctx.Push("m_nTimeLen");
        ctx.Fail("must not be negative");
    }
    // The difference of the two is the length of the easing phase, which must not be zero or
    // negative.
    if (!(m_nEndTimeLen > m_nTimeLen)) {
        ctx.Push("m_nEndTimeLen");
        ctx.Fail("must be greater than m_nTimeLen");
    }
}

void CameraFollowRot::Awake() {
    s_instance = this;
}

void CameraFollowRot::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
}

void CameraFollowRot::Start() {
    m_transSelf = engine::ObjectRef(&gameObject());
}

void CameraFollowRot::LateUpdate() {
    engine::GameObject& self = m_transSelf.Deref();
    const Quat r = m_transFollow->Rotation();
    if (!(Quat::Dot(r, m_v4To) > kSameRotDot)) {
        m_v3From = self.Rotation();
        m_v4To = r;
        m_nState = 0.f;
        m_nPct = 0.f;
        m_nTimeCount = 0.f;
        m_isSmooth = true;
    }
    if (!m_isSmooth) return;
    const float dt = GetWorld().DeltaTime();
    // One phase per frame: the frame that ends the linear phase does not ease yet.
    if (m_nState == 0.f) {
        m_nTimeCount += dt;
        // Divided by the full length, not by m_nTimeLen: with 0.25 and 1, the linear phase ends
        // near 0.25 and leaves the rest to the easing.
        m_nPct = m_nTimeCount / m_nEndTimeLen;
        self.SetRotation(Quat::Lerp(m_v3From, m_v4To, m_nPct));
        if (m_nTimeCount >= m_nTimeLen) {
            m_nState = 1.f;
            m_nTimeCount = 0.f;
        }
    } else if (m_nState == 1.f) {
        m_nTimeCount += dt;
        const float easeLen = m_nEndTimeLen - m_nTimeLen;
        const float e = Tween::Quad::easeOut(m_nTimeCount, 0.f, 1.f, easeLen);
        // Spreads e over what is left, so the turn goes on without a jump: m_nPct 0.25 and e 0.5
        // give 0.625.
        self.SetRotation(Quat::Lerp(m_v3From, m_v4To, m_nPct + e * (1.f - m_nPct)));
        if (m_nTimeCount >= easeLen) m_isSmooth = false;
    }
}

}  // namespace ca
