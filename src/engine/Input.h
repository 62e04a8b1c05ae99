#pragma once
// Input state for one frame. The platform layer, tests, bots and replays all feed it the same
// way, between frames; the world clears the per-frame flags after each frame.

#include <array>
#include <cstdint>

#include "common/Vec.h"

namespace engine {

enum class Key : uint8_t {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Enter, Escape, Space, Tab, Backspace, Left, Right, Up, Down,
    Count
};

class InputState {
public:
    // Feeding (screen pixels, origin bottom-left, y up).
    void SetPointerPosition(ca::Vec2 screen) { m_pointer = screen; }
    void PressPointer(ca::Vec2 screen);
    void ReleasePointer(ca::Vec2 screen);
    void PressKey(Key k);
    void ReleaseKey(Key k);
    void AddScroll(ca::Vec2 delta) { m_scroll += delta; }

    // Queries.
    ca::Vec2 PointerPosition() const { return m_pointer; }
    bool PointerHeld() const { return m_held; }
    bool PointerPressedThisFrame() const { return m_pressed; }
    bool PointerReleasedThisFrame() const { return m_released; }
    bool KeyPressedThisFrame(Key k) const { return m_keyPressed[Index(k)]; }
    bool KeyHeld(Key k) const { return m_keyHeld[Index(k)]; }
    ca::Vec2 ScrollDelta() const { return m_scroll; }

    // Called by the world once a frame has run.
    void EndFrame();
    void Reset() { *this = InputState{}; }

private:
    static size_t Index(Key k) { return static_cast<size_t>(k); }
    ca::Vec2 m_pointer{};
    ca::Vec2 m_scroll{};
    bool m_held = false;
    bool m_pressed = false;
    bool m_released = false;
    std::array<bool, static_cast<size_t>(Key::Count)> m_keyPressed{};
    std::array<bool, static_cast<size_t>(Key::Count)> m_keyHeld{};
};

}  // namespace engine
