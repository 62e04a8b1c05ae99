#pragma once
// Small tweens of UI elements: alpha, local position, local scale. Step 0 waits out the
// delay, step 1 runs the change, in scaled game time.

#include "common/Delegate.h"
#include "engine/Curve.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace engine {
class Graphic;
}

namespace ca {

class ImageFadeEffect : public engine::Component {
    ENGINE_COMPONENT(ImageFadeEffect)
public:
    engine::Handle<engine::Graphic> m_picTarget;
    float m_nFrom = 0.f;
    float m_nTo = 0.f;
    bool m_isUseCurve = false;
    engine::Curve m_aniCurve;
    float m_nDelayTime = 0.f;
    float m_nTimeLen = 0.f;
    bool m_isPlayOnEnable = true;
    bool m_isPlaying = false;
    float m_nRunTime = 0.f;
    int m_nStep = 0;
    Delegate<void()> m_cbFinish;

    static void DescribeFields(engine::Fields<ImageFadeEffect>& f);

    void Play(const Delegate<void()>& cbFinish);
    void Play();

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void SetAlpha(float a);
};

// Shared by the position and scale tweens, which differ only in what they write.
class ImageVec3Effect : public engine::Component {
public:
    Vec3 m_nFrom{0, 0, 0};
    Vec3 m_nTo{0, 0, 0};
    bool m_isUseCurve = false;
    engine::Curve m_aniCurve;
    float m_nDelayTime = 0.f;
    float m_nTimeLen = 0.f;
    bool m_isPlaying = false;
    float m_nRunTime = 0.f;
    int m_nStep = 0;

    static void DescribeFields(engine::Fields<ImageVec3Effect>& f);

    void Play();

    void Awake() override;
    void OnEnable() override;
    void Update() override;

protected:
    virtual void Apply(Vec3 v) = 0;
};

class ImagePosEffect : public ImageVec3Effect {
    ENGINE_COMPONENT(ImagePosEffect)
public:
    static void DescribeFields(engine::Fields<ImagePosEffect>& f) { f.Inherit<ImageVec3Effect>(); }

protected:
    void Apply(Vec3 v) override;
};

class ImageScaleEffect : public ImageVec3Effect {
    ENGINE_COMPONENT(ImageScaleEffect)
public:
    static void DescribeFields(engine::Fields<ImageScaleEffect>& f) { f.Inherit<ImageVec3Effect>(); }

protected:
    void Apply(Vec3 v) override;
};

}  // namespace ca
