#pragma once
// Scene objects, the component base and handles.
//
// Objects are owned by the world. Anything that keeps a reference past the current frame keeps
// a Handle, which reads as none once the object is destroyed.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/Quat.h"
#include "common/Vec.h"
#include "engine/Errors.h"

namespace engine {

class World;
class GameObject;
class FileLoad;
class Component;
class TriggerVolume;
class Sequence;
struct PointerEventData;

// Process-wide table of live objects: slot + generation make handles safe after destroy.
namespace detail {
struct ObjectSlot {
    GameObject* obj = nullptr;
    uint32_t gen = 1;
};
}  // namespace detail

class ObjectTable {
public:
    static uint32_t Acquire(GameObject* obj);
    static void Release(uint32_t slot);
    // Inline: every handle read asks it.
    static bool Alive(uint32_t slot, uint32_t gen) {
        return slot < s_slots.size() && s_slots[slot].gen == gen && s_slots[slot].obj != nullptr;
    }
    static uint32_t Generation(uint32_t slot) { return s_slots[slot].gen; }

private:
    static inline std::vector<detail::ObjectSlot> s_slots{detail::ObjectSlot{}};  // slot 0 is never used
    static inline std::vector<uint32_t> s_free;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p);  // NOLINT: a live object converts to a handle
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& o) : m_ptr(o.m_ptr), m_slot(o.m_slot), m_gen(o.m_gen) {}

    T* Get() const { return (m_ptr && ObjectTable::Alive(m_slot, m_gen)) ? m_ptr : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }
    T& Deref() const;

    // Identity comparison; two none handles are equal, a handle to a destroyed object
    // equals none.
    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Handle& a, const T* p) { return a.Get() == p; }

    template <class U>
    Handle<U> As() const {
        Handle<U> r;
        if (T* p = Get()) {
            if (U* u = dynamic_cast<U*>(p)) r = Handle<U>(u);
        }
        return r;
    }

private:
    template <class U>
    friend class Handle;
    T* m_ptr = nullptr;
    uint32_t m_slot = 0;
    uint32_t m_gen = 0;
};

using ObjectRef = Handle<GameObject>;

// Base of every component. Hooks are called by the world in its frame order.
class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *m_object; }
    World& GetWorld() const;
    virtual const char* TypeName() const = 0;
    // Which of Start, Update and LateUpdate the class overrides (the world calls only those).
    virtual unsigned HookMask() const { return 7u; }

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Starts a sequence on this component: its first step runs inside this call. It ends
    // early if this component's object is deactivated or destroyed.
    void StartSequence(Sequence seq);
    void StopAllSequences();

    // Hooks. Pointer/selection events go to PointerReceiver (see Ui.h).
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnContactBegin(TriggerVolume& /*other*/) {}

private:
    friend class World;
    friend class FileLoad;
    friend class GameObject;
    GameObject* m_object = nullptr;
    uint64_t m_createdFrame = 0;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enableCalled = false;  // OnEnable ran and OnDisable has not since
    bool m_dead = false;          // destroyed; dropped from the world's lists
    unsigned m_hooks = 7u;
    // Slots in the world's lists of enabled components with an Update / LateUpdate (-1: none).
    int m_updateSlot = -1;
    int m_lateSlot = -1;
};

inline constexpr unsigned kHookStart = 1u, kHookUpdate = 2u, kHookLate = 4u;

// The hooks T declares itself or inherits from a class below Component.
template <class T>
constexpr unsigned HookMaskOf() {
    unsigned m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) m |= kHookStart;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLate;
    return m;
}

// Declares the type name used by scene files and logs.
#define ENGINE_COMPONENT(T)                                         \
public:                                                             \
    static constexpr const char* kTypeName = #T;                    \
    const char* TypeName() const override { return kTypeName; }     \
    unsigned HookMask() const override { return ::engine::HookMaskOf<T>(); }

class GameObject {
public:
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& GetWorld() const { return *m_world; }
    int InstanceId() const { return m_instanceId; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    // "Root/Child/Leaf", for logs and error lines.
    std::string Path() const;
    bool IsTemplate() const;

    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    GameObject* Parent() const { return m_parent; }
    // Keeps the world pose unless told otherwise. nullptr moves the object to the root.
    void SetParent(GameObject* parent, bool keepWorldPose = true);
    const std::vector<GameObject*>& Children() const { return m_children; }
    // Child by a relative path of names ("A/B"); nullptr when absent.
    GameObject* Find(std::string_view path) const;
    bool IsDescendantOf(const GameObject& ancestor) const;

    // Transform.
    ca::Vec3 LocalPosition() const { return m_localPos; }
    void SetLocalPosition(ca::Vec3 p) { m_localPos = p; }
    ca::Quat LocalRotation() const { return m_localRot; }
    void SetLocalRotation(ca::Quat q) { m_localRot = q.Normalized(); }
    ca::Vec3 LocalEulerAngles() const { return m_localRot.EulerAngles(); }
    void SetLocalEulerAngles(ca::Vec3 deg) { m_localRot = ca::Quat::Euler(deg); }
    ca::Vec3 LocalScale() const { return m_localScale; }
    void SetLocalScale(ca::Vec3 s) { m_localScale = s; }

    ca::Vec3 Position() const;
    void SetPosition(ca::Vec3 world);
    ca::Quat Rotation() const;
    void SetRotation(ca::Quat world);
    ca::Vec3 LossyScale() const;

    ca::Vec3 Forward() const { return Rotation() * ca::Vec3{0, 0, 1}; }
    ca::Vec3 Right() const { return Rotation() * ca::Vec3{1, 0, 0}; }
    ca::Vec3 Up() const { return Rotation() * ca::Vec3{0, 1, 0}; }
    // Turns the object so that its forward axis points along dir (a zero dir changes nothing).
    void SetForward(ca::Vec3 dir);
    void LookAt(ca::Vec3 worldPoint, ca::Vec3 up = {0, 1, 0});
    void LookAt(const GameObject& target, ca::Vec3 up = {0, 1, 0});
    // Moves along the object's own axes.
    void Translate(ca::Vec3 delta);
    ca::Vec3 TransformPoint(ca::Vec3 local) const;
    ca::Vec3 InverseTransformPoint(ca::Vec3 world) const;

    // Components.
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    Component* AddComponent(std::unique_ptr<Component> c);

private:
    friend class World;
    friend class FileLoad;
    friend class ObjectTable;
    template <class T>
    friend class Handle;
    GameObject(World& world, std::string name);

    World* m_world;
    std::string m_name;
    int m_instanceId = 0;
    uint32_t m_slot = 0;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroyPending = false;
    bool m_template = false;  // set on template roots: never runs, never takes part in a frame
    bool m_loading = false;   // created by a load or clone that has not finished yet
    size_t m_ownerIndex = 0;  // position in the world's object list
    GameObject* m_parent = nullptr;
    std::vector<GameObject*> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    ca::Vec3 m_localPos{};
    ca::Quat m_localRot{};
    ca::Vec3 m_localScale{1, 1, 1};
};

// ---- inline templates ----

namespace detail {
[[noreturn]] void ThrowMissing(const char* typeName);
}  // namespace detail

template <class T>
Handle<T>::Handle(T* p) : m_ptr(p) {
    if (p) {
        if constexpr (std::is_base_of_v<GameObject, T>) {
            m_slot = p->m_slot;
        } else {
            m_slot = static_cast<const Component*>(p)->gameObject().m_slot;
        }
        m_gen = ObjectTable::Generation(m_slot);
    }
}

template <class T>
T& Handle<T>::Deref() const {
    T* p = Get();
    if (!p) {
        if constexpr (requires { T::kTypeName; }) {
            detail::ThrowMissing(T::kTypeName);
        } else if constexpr (std::is_same_v<T, GameObject>) {
            detail::ThrowMissing("GameObject");
        } else {
            detail::ThrowMissing("object");
        }
    }
    return *p;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy && !m_template) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (GameObject* ch : m_children) {
        if (!includeInactive && !ch->m_activeSelf) continue;
        if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_activeSelf) return;
    for (auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (GameObject* ch : m_children) ch->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->m_parent)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

}  // namespace engine
