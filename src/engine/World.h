#pragma once
// The world: owns every scene object and runs the frame.
//
// Frame order: input and UI pointer events -> trigger contacts -> first-frame steps of
// components made before this frame -> frame updates -> waiting sequences -> late updates
// -> deferred destruction.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Sequence.h"

namespace engine {

class TriggerWorld;
class TriggerVolume;
class EventSystem;
class TypeRegistry;
class Assets;

struct SequenceRecord {
    enum class Wait { None, Frame, Seconds };
    Sequence::handle_type root{};
    Sequence::handle_type current{};
    Handle<Component> owner;
    Component* ownerRaw = nullptr;
    World* world = nullptr;
    Wait wait = Wait::None;
    uint64_t waitFrame = 0;
    float waitSeconds = 0.f;
    float waited = 0.f;
    bool running = false;
    bool dead = false;
    bool finished = false;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code runs in (the last one constructed that is still alive).
    static World* Current();

    // Objects.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // Copies the original's hierarchy with its components' declared fields; references that
    // point inside the original point to the copy. The copy keeps the original's local pose,
    // under parent or at the root, and runs its creation steps at once if active.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Destroyed at the end of the current frame (at once outside a frame).
    void Destroy(GameObject& obj);
    // Makes a template root: an object tree that never runs and is only cloned.
    GameObject& CreateTemplate(std::string name);
    const std::vector<GameObject*>& Roots() const { return m_roots; }
    // "A/B/C" from the scene's roots; nullptr when absent.
    GameObject* FindObject(std::string_view path) const;

    // While suspended, new objects wait for ActivateLoaded before their creation steps.
    void SuspendLifecycle() { ++m_suspend; }
    void ResumeLifecycle() { --m_suspend; }
    void ActivateLoaded(GameObject& root);

    // Frame.
    void Step(float unscaledDeltaTime);
    uint64_t FrameCount() const { return m_frame; }
    bool InFrame() const { return m_inFrame; }
    float DeltaTime() const { return m_delta; }
    float UnscaledDeltaTime() const { return m_unscaledDelta; }
    double Time() const { return m_time; }
    float TimeScale() const { return m_timeScale; }
    void SetTimeScale(float s) { m_timeScale = s < 0.f ? 0.f : s; }

    // Services.
    InputState& Input() { return m_input; }
    Random& Rand() { return Random::Shared(); }
    TriggerWorld& Physics() { return *m_physics; }
    TypeRegistry& Types() { return *m_types; }
    Assets& GetAssets() { return *m_assets; }
    EventSystem* CurrentEventSystem() const { return m_eventSystem; }
    void SetCurrentEventSystem(EventSystem* es) { m_eventSystem = es; }

    // Screen in pixels.
    int ScreenWidth() const { return m_screenW; }
    int ScreenHeight() const { return m_screenH; }
    void SetScreenSize(int w, int h);

    // Layers by name; NameToLayer gives -1 for an unknown name.
    int NameToLayer(std::string_view name) const;
    std::string_view LayerName(int layer) const;
    int AddLayer(std::string name);

    // Runs fn as a hook of c: an exception is logged as one line naming object and component.
    template <class F>
    void Invoke(Component& c, const char* hook, F&& fn);
    void LogException(const Component& c, const char* hook, const std::exception& e);
    void LogException(const Component& c, const char* hook);

    // Sequences (used by Component::StartSequence).
    void StartSequence(Component& owner, Sequence seq);
    void KillSequencesOf(const Component& owner);
    size_t SequenceCount() const;
    SequenceRecord* RunningRecord() const { return m_runningRecord; }

    // Trigger volumes register themselves.
    void RegisterVolume(TriggerVolume* v);
    void UnregisterVolume(TriggerVolume* v);

private:
    friend class GameObject;
    friend class Component;
    friend class FileLoad;
    GameObject& NewObject(std::string name);
    void Register(Component& c);
    void Refresh(GameObject& obj);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);
    void Enabled(Component& c);   // OnEnable is about to run
    void Disabled(Component& c);  // OnDisable is about to run
    void DestroyNow(GameObject& obj);
    void RemoveFromRoots(GameObject* obj);
    void Resume(SequenceRecord& r);
    void EndIfDone(size_t index);
    void PhaseContacts();
    void PhaseSequences();
    void DropDeadComponents();

    struct FrameBuffers;
    std::unique_ptr<FrameBuffers> m_buffers;
    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<GameObject*> m_roots;
    // Frame passes walk only the components with that hook; the first-frame pass only those
    // not started yet. Only enabled components sit in the update lists, so pooled (inactive) objects cost the
    // frame nothing. A disabled one leaves a hole, closed at the end of the frame, so a pass
    // never skips anyone; a re-enabled one joins at the end.
    struct UpdateList {
        std::vector<Component*> items;
        size_t holes = 0;
        void Add(Component* c, int Component::*slot);
        void Remove(Component* c, int Component::*slot);
        void Compact(int Component::*slot);
    };
    UpdateList m_updaters;
    UpdateList m_lateUpdaters;
    std::vector<Component*> m_pendingStart;
    std::vector<Component*> m_pendingScratch;
    std::vector<ObjectRef> m_pendingDestroy;
    std::vector<std::unique_ptr<SequenceRecord>> m_sequences;
    std::vector<TriggerVolume*> m_volumes;  // enabled volumes, in no particular order
    SequenceRecord* m_runningRecord = nullptr;
    int m_suspend = 0;
    bool m_tearingDown = false;
    uint64_t m_frame = 0;
    bool m_inFrame = false;
    float m_delta = 0.f;
    float m_unscaledDelta = 0.f;
    float m_timeScale = 1.f;
    double m_time = 0.0;
    int m_nextInstanceId = 1;
    int m_screenW = 1080;
    int m_screenH = 1920;
    std::array<std::string, 32> m_layers;
    InputState m_input;
    std::unique_ptr<TriggerWorld> m_physics;
    std::unique_ptr<TypeRegistry> m_types;
    std::unique_ptr<Assets> m_assets;
    EventSystem* m_eventSystem = nullptr;
    World* m_previous = nullptr;
};

template <class F>
void World::Invoke(Component& c, const char* hook, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        LogException(c, hook, e);
    } catch (...) {
        LogException(c, hook);
    }
}

}  // namespace engine
