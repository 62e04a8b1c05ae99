#include "engine/Ui.h"

#include "engine/World.h"

namespace engine {

void EventSystem::OnEnable() { GetWorld().SetCurrentEventSystem(this); }

void EventSystem::OnDisable() {
    if (GetWorld().CurrentEventSystem() == this) GetWorld().SetCurrentEventSystem(nullptr);
}

void EventSystem::SetSelected(GameObject* obj) { m_selected = ObjectRef(obj); }

void EventSystem::Process() {}

}  // namespace engine

#include "engine/Builtins.h"

namespace engine {
void RegisterUiComponents(TypeRegistry& r) { r.Register<EventSystem>(); }
}  // namespace engine
