#pragma once
// The animation controller of a character: a set of named states (clips), one of them
// current, switched at once or cross-faded. It only keeps time; the renderer samples the
// baked clips of the current state (and, during a cross-fade, of the previous one) and
// blends the two poses by BlendWeight().
//
// State names are data: asking for a state that does not exist logs one error line and
// keeps the current state.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"

namespace engine {

struct AnimatorState {
    std::string name;
    float length = 1.f;  // seconds of the clip at speed 1; > 0
    bool loop = true;
    float speed = 1.f;  // clip seconds per second of scaled frame time; >= 0

    static void DescribeFields(Fields<AnimatorState>& f);
};

class Animator : public Component {
    ENGINE_COMPONENT(Animator)
public:
    std::vector<AnimatorState> states;
    // The state entered at creation and whenever the object is deactivated (or the controller
    // disabled); empty means the first state.
    std::string defaultState;

    // Switches at once to the start of the state; playing the current state restarts it.
    void Play(std::string_view state);
    // Blends from the current pose into the state (which starts at its beginning) over
    // normalizedTransition x the state's length in seconds. A cross-fade to the current state
    // does nothing, so a repeated request never restarts a running clip. A cross-fade started
    // during another one fades out of the state that was being faded in. A transition <= 0 is
    // a Play.
    void CrossFade(std::string_view state, float normalizedTransition);

    // "" when there are no states. Changes at once with Play and CrossFade.
    const std::string& CurrentState() const;
    int CurrentStateIndex() const;                // -1 when there are no states
    int StateIndex(std::string_view name) const;  // -1 when absent

    // Time in the current state over its length. For a looping state the whole part counts
    // the completed loops; a state that does not loop stops at 1.
    float NormalizedTime() const;
    // Seconds into the current clip, in [0, length]: what the renderer samples.
    float StateTime() const;

    bool IsInTransition() const { return m_previous.state >= 0; }
    // The state being faded out and its clip time; -1 and 0 outside a transition.
    int PreviousStateIndex() const { return m_previous.state; }
    float PreviousStateTime() const;
    // Weight of the current state's pose, 0 at the start of a cross-fade to 1 at its end;
    // 1 outside a transition. The previous pose takes the rest.
    float BlendWeight() const;

    void Update() override;
    void OnDisable() override;

    static void DescribeFields(Fields<Animator>& f);
    void ValidateFields(LoadContext& ctx);

private:
    struct Playback {
        int state = -1;
        float time = 0.f;  // clip seconds into the current loop
        int loops = 0;     // completed loops (looping states)
    };
    int DefaultIndex() const;
    const AnimatorState* StateAt(int index) const;
    // The current state, falling back to the default one before anything was played.
    Playback Current() const;
    void Advance(Playback& p, float dt) const;
    float ClipTime(const Playback& p) const;
    bool Resolve(std::string_view name, int& index) const;

    Playback m_current;
    Playback m_previous;
    float m_fadeElapsed = 0.f;
    float m_fadeDuration = 0.f;
};

}  // namespace engine
