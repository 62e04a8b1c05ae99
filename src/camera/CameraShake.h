#pragma once
// Jitters its own object for effectTime seconds with an amplitude read from a curve of the
// progress 0..1. It replaces the local position outright, so the object's rest position is
// its parent's origin.

#include "engine/Curve.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace ca {

class CameraShake : public engine::Component {
    ENGINE_COMPONENT(CameraShake)
public:
    static CameraShake* Instance() { return s_instance; }

    bool startShake = false;
    float seconds = 0.f;
    float effectTime = 0.f;    // scene
    engine::Curve shakeQuake;  // scene

    ~CameraShake() override;
    static void DescribeFields(engine::Fields<CameraShake>& f);
    void ValidateFields(engine::LoadContext& ctx);

    // Starts, or restarts, a shake.
    void Play();

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    static inline CameraShake* s_instance = nullptr;
};

}  // namespace ca
