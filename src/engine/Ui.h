#pragma once
// UI layer: canvases, rectangles, images, texts, canvas groups and the pointer-event
// dispatcher with its selected element.

#include "engine/Fields.h"
#include "engine/Object.h"

namespace engine {

class EventSystem : public Component {
    ENGINE_COMPONENT(EventSystem)
public:
    // Turns this frame's input into pointer and selection events (called by the world).
    void Process();
    GameObject* CurrentSelected() const { return m_selected.Get(); }
    void SetSelected(GameObject* obj);

    void OnEnable() override;
    void OnDisable() override;

private:
    ObjectRef m_selected;
};

}  // namespace engine
