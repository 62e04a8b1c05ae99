#pragma once
// Makes its own object turn towards the world rotation of a followed object: at a steady rate
// for m_nTimeLen seconds, then with a quadratic ease-out until m_nEndTimeLen. Runs after all
// frame updates.

#include "common/Quat.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace ca {

class CameraFollowRot : public engine::Component {
    ENGINE_COMPONENT(CameraFollowRot)
public:
    static CameraFollowRot* Instance() { return s_instance; }

    // Scene.
    engine::ObjectRef m_transFollow;
    float m_nTimeLen = 0.f;
    float m_nEndTimeLen = 0.f;
    // Run time.
    engine::ObjectRef m_transSelf;
    bool m_isSmooth = false;
    float m_nTimeCount = 0.f;
    Quat m_v3From{};
    Quat m_v4To{};
    float m_nState = 0.f;  // 0: linear phase, 1: easing phase
    float m_nPct = 0.f;

    ~CameraFollowRot() override;
    static void DescribeFields(engine::Fields<CameraFollowRot>& f);
    void ValidateFields(engine::LoadContext& ctx);

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    static inline CameraFollowRot* s_instance = nullptr;
};

}  // namespace ca
