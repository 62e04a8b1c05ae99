#pragma once
// Pulls the camera back, in its local space, by a fixed step for every occupied ring of the
// player's formation, so that a larger crowd stays in view. Held and stepped by the player's
// crowd; it only writes the camera object's local position. Without a camera (a crowd made
// in code) the glide still runs and nothing is written; scene files must name one.

#include "common/Vec.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace ca {

class CameraFade {
public:
    // Scene.
    engine::ObjectRef m_transCamera;
    float m_nSmoothTime = 0.f;
    Vec3 m_v3EachChange{};
    // Run time.
    Vec3 m_v3DefaultPos{};
    Vec3 m_v3CurPos{};
    Vec3 m_v3FromPos{};
    Vec3 m_v3ToPos{};
    bool m_isPlaying = false;
    float m_nTimeMax = 0.f;
    float m_nTimeCount = 0.f;

    static void DescribeFields(engine::Fields<CameraFade>& f);
    // For the owner's ValidateFields: the camera must be named and the glide time positive.
    void ValidateFields(engine::LoadContext& ctx);

    // Records the camera's rest position.
    void Init();
    // Back to the rest position, glide stopped; the last glide position is kept.
    void ResetPos();
    // Starts a glide to the rest position plus nCount steps.
    void Play(int nCount);
    // Advances the glide by one frame.
    void OnUpdate();
};

}  // namespace ca
