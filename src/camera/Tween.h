#pragma once
// Easing curves with the usual (time, begin, change, duration) arguments, grouped by family.
//
// Every curve first clamps its time to the duration, so a time past the end gives exactly
// begin + change; there is no lower clamp. A zero duration is the caller's mistake (every
// curve divides by it).

namespace ca {

struct Tween {
    // The time clamped to at most the duration.
    static float GetTime(float time, float nDuration);
    static float Linear(float time, float nBegin, float nChange, float nDuration);

    struct Quad {
        static float easeIn(float time, float nBegin, float nChange, float nDuration);
        static float easeOut(float time, float nBegin, float nChange, float nDuration);
        static float easeInOut(float time, float nBegin, float nChange, float nDuration);
    };
    struct Cubic {
        static float easeIn(float time, float nBegin, float nChange, float nDuration);
        static float easeOut(float time, float nBegin, float nChange, float nDuration);
        static float easeInOut(float time, float nBegin, float nChange, float nDuration);
    };
    struct Quart {
        static float easeIn(float time, float nBegin, float nChange, float nDuration);
        static float easeOut(float time, float nBegin, float nChange, float nDuration);
        static float easeInOut(float time, float nBegin, float nChange, float nDuration);
    };
    struct Quint {
        static float easeIn(float time, float nBegin, float nChange, float nDuration);
        static float easeOut(float time, float nBegin, float nChange, float nDuration);
        static float easeInOut(float time, float nBegin, float nChange, float nDuration);
    };
    struct Sine {
        static float easeIn(float time, float nBegin, float nChange, float nDuration);
        static float easeOut(float time, float nBegin, float nChange, float nDuration);
        static float easeInOut(float time, float nBegin, float nChange, float nDuration);
    };
    struct Expo {
        static float easeIn(float time, float nBegin, float nChange, float nDuration);
        static float easeOut(float time, float nBegin, float nChange, float nDuration);
        static float easeInOut(float time, float nBegin, float nChange, float nDuration);
    };
    struct Circ {
        static float easeIn(float time, float nBegin, float nChange, float nDuration);
        static float easeOut(float time, float nBegin, float nChange, float nDuration);
        static float easeInOut(float time, float nBegin, float nChange, float nDuration);
    };
    // a: amplitude (0, or below |change|: the change itself); p: period (0: a share of the
    // duration).
    struct Elastic {
        static float easeIn(float time, float nBegin, float nChange, float nDuration, float a = 0.f,
                            float p = 0.f);
        static float easeOut(float time, float nBegin, float nChange, float nDuration,
                             float a = 0.f, float p = 0.f);
        static float easeInOut(float time, float nBegin, float nChange, float nDuration,
                               float a = 0.f, float p = 0.f);
    };
    // s: overshoot; 0 stands for the customary 1.70158.
    struct Back {
        static float easeIn(float time, float nBegin, float nChange, float nDuration,
                            float s = 0.f);
        static float easeOut(float time, float nBegin, float nChange, float nDuration,
                             float s = 0.f);
        static float easeInOut(float time, float nBegin, float nChange, float nDuration,
                               float s = 0.f);
    };
    struct Bounce {
        static float easeIn(float time, float nBegin, float nChange, float nDuration);
        static float easeOut(float time, float nBegin, float nChange, float nDuration);
        static float easeInOut(float time, float nBegin, float nChange, float nDuration);
    };
};

}  // namespace ca
