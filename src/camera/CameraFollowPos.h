#pragma once
// Makes its own object trail the world position of a followed object, per axis. Runs after
// all frame updates.

#include "common/Vec.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace ca {

class CameraFollowPos : public engine::Component {
    ENGINE_COMPONENT(CameraFollowPos)
public:
    static CameraFollowPos* Instance() { return s_instance; }

    // Scene.
    engine::ObjectRef m_transFollow;
    float m_nTimeLen = 0.f;  // 0: snap on all axes
    bool m_isApplyX = false;
    bool m_isApplyY = false;
    bool m_isApplyZ = false;
    // Run time.
    engine::ObjectRef m_transSelf;
    bool m_isSmooth = false;
    float m_nTimeCount = 0.f;
    Vec3 m_v3From{};
    Vec3 m_v3To{};

    ~CameraFollowPos() override;
    static void DescribeFields(engine::Fields<CameraFollowPos>& f);
    void ValidateFields(engine::LoadContext& ctx);

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    static inline CameraFollowPos* s_instance = nullptr;
};

}  // namespace ca
