/*
 * Moves a value from m_nFrom to m_nTo over m_nTimeLen seconds after a delay, one frame at a time.
 * Play resets the step and the clock, and Update passes both to StepRun, which calls back with the
 * progress and then with the end. The fade writes alpha and reports its finish through a callback,
 * while the vector tween leaves the write to its subclasses.
 */
#include "flow/ImageEffects.h"

#include "engine/Ui.h"
#include "engine/World.h"

namespace ca {

namespace {
// The step machine the tweens share: step 0 waits out the delay, step 1 runs the change
// (apply gets the shaped progress, end runs once it reaches 1); the elapsed time grows after.
template <class Apply, class End>
void StepRun(int& step, float& runTime, float delay, float len, bool useCurve, const engine::Curve& curve, float dt,
             Apply apply, End end) {
    // The call that ends the delay applies nothing; the change begins on the next one. With delay
    // 0.5, length 1 and dt 0.25, the third call switches step, the fourth applies 0.25 and the
    // seventh reaches 1 and ends.
    if (step == 0) {
        if (runTime >= delay) {
            runTime = 0.f;
            step = 1;
        }
    } else if (step == 1) {
        float t = runTime / len;
        // The curve scales the progress instead of replacing it: at t 0.5 a curve value of 0.8
        // gives 0.4. The end test uses this product too, so the curve also affects when the tween
        // ends.
        if (useCurve) t = t * curve.Evaluate(t);
        apply(t);
        if (t >= 1.f) end();
    }
    runTime += dt;
}
}  // namespace

void ImageFadeEffect::DescribeFields(engine::Fields<ImageFadeEffect>& f) {
    f("m_picTarget", &ImageFadeEffect::m_picTarget);
    f("m_nFrom", &ImageFadeEffect::m_nFrom);
    f("m_nTo", &ImageFadeEffect::m_nTo);
    f("m_isUseCurve", &ImageFadeEffect::m_isUseCurve);
    f("m_aniCurve", &ImageFadeEffect::m_aniCurve);
    f("m_nDelayTime", &ImageFadeEffect::m_nDelayTime);
    f("m_nTimeLen", &ImageFadeEffect::m_nTimeLen);
    f("m_isPlayOnEnable", &ImageFadeEffect::m_isPlayOnEnable);
}

void ImageFadeEffect::Awake() {
    if (!m_picTarget) m_picTarget = engine::Handle<engine::Graphic>(gameObject().GetComponent<engine::Graphic>());
    SetAlpha(m_nFrom);
}

void ImageFadeEffect::SetAlpha(float a) { m_picTarget.Deref().SetAlpha(a); }

void ImageFadeEffect::OnEnable() {
    if (m_isPlayOnEnable) Play();
}

void ImageFadeEffect::Play(const Delegate<void()>& cbFinish) {
    // Stored before Play, which may call it at once.
    m_cbFinish = cbFinish;
    Play();
}

void ImageFadeEffect::Play() {
    float alpha = m_picTarget.Deref().Alpha();
    // Already at the target: finish now, without a jump back to m_nFrom and without waiting out
    // the delay.
    if (alpha == m_nTo) {
        if (m_cbFinish) m_cbFinish();
        return;
    }
    SetAlpha(m_nFrom);
    m_isPlaying = true;
    m_nRunTime = 0.f;
    m_nStep = 0;
}

void ImageFadeEffect::Update() {
    if (!m_isPlaying) return;
    StepRun(m_nStep, m_nRunTime, m_nDelayTime, m_nTimeLen, m_isUseCurve, m_aniCurve, GetWorld().DeltaTime(),
            [&](float t) { SetAlpha(m_nFrom + (m_nTo - m_nFrom) * Clamp01(t)); },
            [&] {
                // Cleared before the callback, so that a callback which calls Play again is not
                // stopped by this line afterwards.
                m_isPlaying = false;
                if (m_cbFinish) m_cbFinish();
            });
}

void ImageVec3Effect::DescribeFields(engine::Fields<ImageVec3Effect>& f) {
    f("m_nFrom", &ImageVec3Effect::m_nFrom);
    f("m_nTo", &ImageVec3Effect::m_nTo);
    f("m_isUseCurve", &ImageVec3Effect::m_isUseCurve);
    f("m_aniCurve", &ImageVec3Effect::m_aniCurve);
    f("m_nDelayTime", &ImageVec3Effect::m_nDelayTime);
    f("m_nTimeLen", &ImageVec3Effect::m_nTimeLen);
}

void ImageVec3Effect::Awake() { Apply(m_nFrom); }

void ImageVec3Effect::OnEnable() {
    // Writes the start value at once, so a re-enabled element does not show its old end value
    // during the delay.
    Apply(m_nFrom);
    Play();
}

void ImageVec3Effect::Play() {
    m_isPlaying = true;
    m_nRunTime = 0.f;
    m_nStep = 0;
}

void ImageVec3Effect::Update() {
    if (!m_isPlaying) return;
    StepRun(m_nStep, m_nRunTime, m_nDelayTime, m_nTimeLen, m_isUseCurve, m_aniCurve, GetWorld().DeltaTime(),
            [&](float t) { Apply(Vec3::Lerp(m_nFrom, m_nTo, t)); }, [&] { m_isPlaying = false; });
}

void ImagePosEffect::Apply(Vec3 v) { gameObject().SetLocalPosition(v); }

void ImageScaleEffect::Apply(Vec3 v) { gameObject().SetLocalScale(v); }

}  // namespace ca
