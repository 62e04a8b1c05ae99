/*
 * Turns pointer input into a steering direction, working in the local space of the canvas
 * rectangle. Awake publishes the instance and Start records the resting centre; Update then reads
 * the pointer, handles a press, handles a release, and lastly either drags the dock or advances
 * the fade. Direction and dock position are both measured from m_v2StartPos, so it must be set
 * before a drag is evaluated.
 */
#include "input/VirtualJoystick.h"

#include "engine/Camera.h"
#include "engine/Ui.h"
#include "engine/World.h"

namespace ca {

void VirtualJoystick::DescribeFields(engine::Fields<VirtualJoystick>& f) {
    f("m_canvas", &VirtualJoystick::m_canvas).Required();
    f("m_isLockPos", &VirtualJoystick::m_isLockPos);
    f("m_isDefaultView", &VirtualJoystick::m_isDefaultView);
    f("m_CanvasGroup", &VirtualJoystick::m_CanvasGroup).Required();
    f("m_nSmoothDisappearTime", &VirtualJoystick::m_nSmoothDisappearTime);
    f("m_nRadius", &VirtualJoystick::m_nRadius);
    f("m_picBackGround", &VirtualJoystick::m_picBackGround).Required();
    f("m_picDock", &VirtualJoystick::m_picDock).Required();
}

void VirtualJoystick::ValidateFields(engine::LoadContext& ctx) {
    if (m_nSmoothDisappearTime < 0.f) {
        ctx.Push("m_nSmoothDisappearTime");
        ctx.Fail("must not be negative");
    }
    if (m_canvas && !m_canvas->gameObject().GetComponent<engine::UIRect>()) {
        ctx.Push("m_canvas");
        ctx.Fail("the canvas object has no UIRect");
    }
}

void VirtualJoystick::Awake() { s_instance = this; }

void VirtualJoystick::OnDestroy() {
    // Another joystick may have taken over s_instance in its own Awake; that one must stay
    // published.
    if (s_instance == this) s_instance = nullptr;
}

void VirtualJoystick::EnableView(bool isEnable) {
    // With the default view the images keep the active state Start gave them.
    if (m_isDefaultView) return;
    m_picBackGround->gameObject().SetActive(isEnable);
    m_picDock->gameObject().SetActive(isEnable);
}

void VirtualJoystick::PlaySmoothDisappear() {
    m_isPlaySmooth = true;
    m_nSmoothTimeCount = 0.f;
}

void VirtualJoystick::StopSmoothDisappear() { m_isPlaySmooth = false; }

Vec2 VirtualJoystick::TransMousePos2UIPos() {
    engine::Canvas& canvas = m_canvas.Deref();
    engine::UIRect* rect = canvas.gameObject().GetComponent<engine::UIRect>();
    if (!rect) throw engine::MissingReferenceError("VirtualJoystick: the canvas object has no UIRect");
    Vec2 local;
    if (!rect->ScreenPointToLocalPoint(GetWorld().Input().PointerPosition(), canvas.RenderCamera(), local)) {
        return m_v2MousePos;  // keep the last good point
    }
    return local;
}

void VirtualJoystick::Start() {
    // Shown at rest only with the default view.
    m_picBackGround->gameObject().SetActive(m_isDefaultView);
    m_picDock->gameObject().SetActive(m_isDefaultView);
    Vec3 p = m_picBackGround->gameObject().LocalPosition();
    m_v2StartPos = {p.x, p.y};
}

void VirtualJoystick::Update() {
    engine::InputState& in = GetWorld().Input();
    // Read before the press is handled, because an unlocked stick is centred on this point.
    m_v2MousePos = TransMousePos2UIPos();
    auto setLocal2 = [](engine::GameObject& o, Vec2 v) {
        Vec3 p = o.LocalPosition();
        o.SetLocalPosition({v.x, v.y, p.z});
    };
    if (in.PointerPressedThisFrame()) {
        StopSmoothDisappear();
        m_CanvasGroup->alpha = 1.f;
        m_isMouseDown = true;
        // An unlocked stick moves its centre to the press point; a locked one keeps the centre
        // from Start.
        if (!m_isLockPos) {
            setLocal2(m_picBackGround->gameObject(), m_v2MousePos);
            m_v2StartPos = m_v2MousePos;
        }
        EnableView(true);
    }
    if (in.PointerReleasedThisFrame()) {
        m_isMouseDown = false;
        setLocal2(m_picDock->gameObject(), m_v2StartPos);
        v3Dir = {0, 0};
        // A zero time hides at once, so no fade starts with a zero divisor.
        if (m_nSmoothDisappearTime != 0.f) {
            PlaySmoothDisappear();
        } else {
            EnableView(false);
        }
    }
    if (m_isMouseDown) {
        // With radius 50 and an offset of (60, 80), the distance is 100, v3Dir is (0.6, 0.8) and
        // the dock stops at (30, 40) from the centre.
        Vec2 d = m_v2MousePos - m_v2StartPos;
        float distance = d.Length();
        v3Dir = d.Normalized();
        setLocal2(m_picDock->gameObject(), distance <= m_nRadius ? m_v2MousePos : m_v2StartPos + v3Dir * m_nRadius);
    } else if (m_isPlaySmooth) {
        // Taken before the time advances: a 0.5 s fade at 0.25 s per frame gives alpha 1, 0.5, 0
        // and ends on the third frame.
        float t = m_nSmoothTimeCount / m_nSmoothDisappearTime;
        m_nSmoothTimeCount += GetWorld().DeltaTime();
        m_CanvasGroup->alpha = 1.f + (0.f - 1.f) * Clamp01(t);
        if (t >= 1.f) {
            m_isPlaySmooth = false;
            EnableView(false);
        }
    }
}

void RegisterInputComponents(engine::TypeRegistry& r) { r.Register<VirtualJoystick>(); }

}  // namespace ca
