/*
 * Keeps time for named animation states and for the fade between two of them. Play and CrossFade
 * choose the current playback, Update moves it forward with the world's frame time, and the
 * getters turn it into clip times and a blend weight. A state index of -1 in m_current stands for
 * the default state, which Current() fills in; in m_previous it means no fade is running. Fade
 * times are reset together with m_previous.
 */
#include "engine/Animation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Builtins.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

namespace {
// CurrentState returns a reference, so the empty name needs an object that outlives the call.
const std::string kNoState;
// Frame times add up in float; a fade that is this close to its end counts as done.
constexpr float kFadeSlack = 1e-6f;
}  // namespace

void AnimatorState::DescribeFields(Fields<AnimatorState>& f) {
    f("name", &AnimatorState::name).Required();
    f("length", &AnimatorState::length).Required();
    f("loop", &AnimatorState::loop);
    f("speed", &AnimatorState::speed);
}

void Animator::DescribeFields(Fields<Animator>& f) {
    f("states", &Animator::states).Required();
    f("defaultState", &Animator::defaultState);
}

void Animator::ValidateFields(LoadContext& ctx) {
    ctx.Push("states");
    if (states.empty()) ctx.Fail("an animator needs at least one state");
    for (size_t i = 0; i < states.size(); ++i) {
        const AnimatorState& s = states[i];
        ctx.Push("[" + std::to_string(i) + "]");
        if (s.name.empty()) {
            ctx.Push("name");
            ctx.Fail("a state needs a name");
        }
        for (size_t j = 0; j < i; ++j) {
            if (states[j].name == s.name) {
                ctx.Push("name");
                ctx.Fail("state \"" + s.name + "\" is named twice");
            }
        }
        // Written as a negated comparison so that NaN is refused too; the speed check below does
        // the same.
        if (!(s.length > 0.f)) {
            ctx.Push("length");
            ctx.Fail("a state's length must be above 0 seconds");
        }
        if (!(s.speed >= 0.f)) {
            ctx.Push("speed");
            ctx.Fail("a state's speed must not be negative");
        }
        ctx.Pop();
    }
    ctx.Pop();
    if (!defaultState.empty() && StateIndex(defaultState) < 0) {
        ctx.Push("defaultState");
        ctx.Fail("no state named \"" + defaultState + "\"");
    }
}

int Animator::StateIndex(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// An empty or unknown default name falls back to the first state, so the result is -1 only when
// there are no states.
int Animator::DefaultIndex() const {
    if (states.empty()) return -1;
    int i = defaultState.empty() ? 0 : StateIndex(defaultState);
    return i < 0 ? 0 : i;
}

const AnimatorState* Animator::StateAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= states.size()) return nullptr;
    return &states[static_cast<size_t>(index)];
}

Animator::Playback Animator::Current() const {
    if (StateAt(m_current.state)) return m_current;
    Playback p;
    p.state = DefaultIndex();
    return p;
}

bool Animator::Resolve(std::string_view name, int& index) const {
    index = StateIndex(name);
    if (index >= 0) return true;
    Log::Error("Animator on \"" + gameObject().Path() + "\": no state \"" + std::string(name) +
               "\"");
    return false;
}

void Animator::Play(std::string_view state) {
    int index = 0;
    if (!Resolve(state, index)) return;
    m_current = Playback{index, 0.f, 0};
    m_previous = Playback{};
    m_fadeElapsed = m_fadeDuration = 0.f;
}

void Animator::CrossFade(std::string_view state, float normalizedTransition) {
    int index = 0;
    if (!Resolve(state, index)) return;
    // Before anything was played this is the default state at time 0, so a first cross-fade has a
    // pose to leave from.
    Playback from = Current();
    if (from.state == index) return;
    // The transition is a share of the target clip: 0.25 into a 2 second clip fades for 0.5
    // seconds. The target state's speed is not counted in.
    float duration = normalizedTransition * states[static_cast<size_t>(index)].length;
    // A zero, negative, NaN or infinite duration switches at once. BlendWeight divides by the
    // duration, so a fade must never start with any of these.
    if (!(duration > 0.f) || !std::isfinite(duration) || from.state < 0) {
        Play(state);
        return;
    }
    m_previous = from;
    m_current = Playback{index, 0.f, 0};
    m_fadeElapsed = 0.f;
    m_fadeDuration = duration;
}

const std::string& Animator::CurrentState() const {
    const AnimatorState* s = StateAt(Current().state);
    return s ? s->name : kNoState;
}

int Animator::CurrentStateIndex() const {
    return Current().state;
}

float Animator::ClipTime(const Playback& p) const {
    const AnimatorState* s = StateAt(p.state);
    if (!s) return 0.f;
    return std::clamp(p.time, 0.f, s->length);
}

float Animator::NormalizedTime() const {
    Playback p = Current();
    const AnimatorState* s = StateAt(p.state);
    if (!s || !(s->length > 0.f)) return 0.f;
    float n = ClipTime(p) / s->length;
    // After two full loops of a 2 second clip and 0.5 seconds more, a looping state gives 2.25.
    return s->loop ? static_cast<float>(p.loops) + n : std::min(n, 1.f);
}

float Animator::StateTime() const {
    return ClipTime(Current());
}

float Animator::PreviousStateTime() const {
    return IsInTransition() ? ClipTime(m_previous) : 0.f;
}

float Animator::BlendWeight() const {
    if (!IsInTransition()) return 1.f;
    return std::clamp(m_fadeElapsed / m_fadeDuration, 0.f, 1.f);
}

// Moves a playback on by dt times the state's speed. A state that does not loop stops at its
// length; a looping one carries the rest over, so a long frame can finish several loops at once.
void Animator::Advance(Playback& p, float dt) const {
    const AnimatorState* s = StateAt(p.state);
    if (!s) return;
    p.time += dt * s->speed;
    if (!(s->length > 0.f)) {
        p.time = 0.f;
        return;
    }
    if (!s->loop) {
        p.time = std::min(p.time, s->length);
        return;
    }
    if (p.time >= s->length) {
        // With length 2 and time 4.5, whole is 2, leaving time 0.5 and adding two loops.
        float whole = std::floor(p.time / s->length);
        p.time -= whole * s->length;
        p.loops += static_cast<int>(whole);
    }
}

void Animator::Update() {
    // Stores the default state in m_current if nothing was played yet; otherwise its time would
    // start from 0 again on each frame.
    m_current = Current();
    if (m_current.state < 0) return;
    float dt = GetWorld().DeltaTime();
    Advance(m_current, dt);
    if (IsInTransition()) {
        // The state being faded out keeps running, so its pose does not freeze during the blend.
        Advance(m_previous, dt);
        m_fadeElapsed += dt;
        if (m_fadeElapsed + kFadeSlack >= m_fadeDuration) {
            m_previous = Playback{};
            m_fadeElapsed = m_fadeDuration = 0.f;
        }
    }
}

void Animator::OnDisable() {
    // A character taken out of play comes back in its default state.
    m_current = Playback{};
    m_previous = Playback{};
    m_fadeElapsed = m_fadeDuration = 0.f;
}

void RegisterAnimationComponents(TypeRegistry& r) {
    r.Register<Animator>();
}

}  // namespace engine
