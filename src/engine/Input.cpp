/*
 * Splits input into state that lasts until release and flags that last until EndFrame, so a press
 * and release fed between two frames still shows as pressed for that frame.
 */
#include "engine/Input.h"

namespace engine {

void InputState::PressPointer(ca::Vec2 screen) {
    m_pointer = screen;
    m_held = true;
    m_pressed = true;
}

void InputState::ReleasePointer(ca::Vec2 screen) {
    m_pointer = screen;
    m_held = false;
    m_released = true;
}

void InputState::PressKey(Key k) {
    m_keyPressed[Index(k)] = true;
    m_keyHeld[Index(k)] = true;
}

void InputState::ReleaseKey(Key k) { m_keyHeld[Index(k)] = false; }

void InputState::EndFrame() {
    m_pressed = false;
    m_released = false;
    m_scroll = {};
    m_keyPressed.fill(false);
}

}  // namespace engine
