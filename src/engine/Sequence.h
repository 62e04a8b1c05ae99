#pragma once
// Sequences: routines that run in steps across frames, written as C++20 coroutines.
//
//   engine::Sequence Component::Fade() {
//       co_await engine::NextFrame();          // resume in the next frame
//       co_await engine::WaitSeconds(1.5f);    // scaled game time
//       co_await OtherSequence();              // until that one has ended
//   }
//   StartSequence(Fade());                     // the first step runs inside this call
//
// A sequence is lazy until started. It dies with its component's object.

#include <exception>
#include <utility>

#include "engine/Coro.h"

namespace engine {

struct SequenceRecord;

class Sequence {
public:
    struct promise_type;
    using handle_type = std::coroutine_handle<promise_type>;

    // Ends suspended; whoever waits for this sequence carries on (no symmetric transfer, so
    // that WebAssembly builds need no tail calls).
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        void await_suspend(handle_type) noexcept {}
        void await_resume() noexcept {}
    };

    struct promise_type {
        SequenceRecord* record = nullptr;
        handle_type parent{};
        std::exception_ptr error;

        Sequence get_return_object() { return Sequence(handle_type::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Sequence() = default;
    Sequence(Sequence&& o) noexcept : m_h(std::exchange(o.m_h, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            m_h = std::exchange(o.m_h, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    bool Valid() const { return static_cast<bool>(m_h); }
    bool Done() const { return !m_h || m_h.done(); }

    // Awaiting a nested sequence runs it now and resumes the caller once it has ended
    // (in the same frame if it ends without waiting).
    bool await_ready() noexcept { return !m_h || m_h.done(); }
    // Runs the nested sequence's first step; false (go on at once) if it ended there.
    bool await_suspend(handle_type caller) noexcept;
    void await_resume();

    handle_type Release() { return std::exchange(m_h, {}); }

private:
    explicit Sequence(handle_type h) : m_h(h) {}
    void Reset() {
        if (m_h) m_h.destroy();
        m_h = {};
    }
    handle_type m_h{};
};

// Wait until the next frame's sequence step.
struct NextFrame {
    bool await_ready() noexcept { return false; }
    void await_suspend(Sequence::handle_type h) noexcept;
    void await_resume() noexcept {}
};

// Wait a number of seconds of scaled game time (at least one frame).
struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() noexcept { return false; }
    void await_suspend(Sequence::handle_type h) noexcept;
    void await_resume() noexcept {}
};

}  // namespace engine
