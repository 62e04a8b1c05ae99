/*
 * Declares a component that holds both the stick's scene settings and its running state; Update
 * refreshes the state, which other code can reach through Instance().
 */
#pragma once
// The on-screen stick: shown while the primary pointer is held, publishing the steering
// direction in canvas space.

#include "common/Vec.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace engine {
class Canvas;
class CanvasGroup;
class Image;
}  // namespace engine

namespace ca {

class VirtualJoystick : public engine::Component {
    ENGINE_COMPONENT(VirtualJoystick)
public:
    // Null until an Awake has run, and again once the published joystick is destroyed.
    static VirtualJoystick* Instance() { return s_instance; }

    engine::Handle<engine::Canvas> m_canvas;
    bool m_isLockPos = false;
    bool m_isDefaultView = true;
    engine::Handle<engine::CanvasGroup> m_CanvasGroup;
    float m_nSmoothDisappearTime = 0.f;
    float m_nRadius = 0.f;
    engine::Handle<engine::Image> m_picBackGround;
    engine::Handle<engine::Image> m_picDock;
    // Direction from the stick's centre to the pointer while held, without regard to how far it is
    // pulled; zero after release.
    Vec2 v3Dir{0, 0};
    bool m_isPlaySmooth = false;
    float m_nSmoothTimeCount = 0.f;
    bool m_isMouseDown = false;
    Vec2 m_v2MousePos{0, 0};
    // The centre: the background's position at Start, or the latest press point when m_isLockPos
    // is false.
    Vec2 m_v2StartPos{0, 0};

    static void DescribeFields(engine::Fields<VirtualJoystick>& f);
    void ValidateFields(engine::LoadContext& ctx);

    void EnableView(bool isEnable);
    void PlaySmoothDisappear();
    void StopSmoothDisappear();
    Vec2 TransMousePos2UIPos();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline VirtualJoystick* s_instance = nullptr;
};

void RegisterInputComponents(engine::TypeRegistry& registry);

}  // namespace ca
