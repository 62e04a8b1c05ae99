/*
 * Runs a scene of objects with parents and components, from creation through frame passes to
 * destruction. Objects are owned in one flat array while the parent and child links are plain
 * pointers, so tree changes and memory release are handled separately. Each change of activity
 * goes through Refresh, which walks down the tree and fires the awake, enable and disable hooks;
 * these in turn fill or empty the lists that Step walks. Step advances the clocks first and then
 * runs its passes in a fixed order, holding back Destroy calls until the end so that pointers held
 * by the passes stay valid. Coroutine sequences hang on components through records that remember
 * the innermost suspended coroutine and what it waits for.
 */
#include "engine/World.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/Assets.h"
#include "engine/Builtins.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Ui.h"
#include "engine/physics/TriggerWorld.h"

namespace engine {

// ---------------------------------------------------------------- errors, object table

void ThrowIndexError(long long index, size_t size, const char* what) {
    throw IndexError("index " + std::to_string(index) + " is out of range for " + what +
                     " of size " + std::to_string(size));
}

namespace detail {
void ThrowMissing(const char* typeName) {
    throw MissingReferenceError(std::string("missing reference: the ") + typeName +
                                " is none or has been destroyed");
}
}  // namespace detail

namespace {
// One shared pointer, handed out by reference so that the constructor, the destructor, Step and
// Current all read and write the same variable.
World*& CurrentWorldRef() {
    static World* w = nullptr;
    return w;
}
// Sequences allow for the rounding of summed frame times.
constexpr float kWaitEpsilon = 1e-5f;
}  // namespace

// Reuses the slot freed last before growing the table. The slot's generation is left as it stands,
// so it keeps counting across successive occupants.
uint32_t ObjectTable::Acquire(GameObject* obj) {
    uint32_t s;
    if (!s_free.empty()) {
        s = s_free.back();
        s_free.pop_back();
    } else {
        s = static_cast<uint32_t>(s_slots.size());
        s_slots.push_back(detail::ObjectSlot{});
    }
    s_slots[s].obj = obj;
    return s;
}

void ObjectTable::Release(uint32_t slot) {
    s_slots[slot].obj = nullptr;
    // The new generation tells the slot's next occupant from the old one: a reference that
    // recorded generation 3 no longer matches once the slot is at 4.
    ++s_slots[slot].gen;
    s_free.push_back(slot);
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(World& world, std::string name) : m_world(&world), m_name(std::move(name)) {}

GameObject::~GameObject() = default;

std::string GameObject::Path() const {
    if (!m_parent) return m_name;
    return m_parent->Path() + "/" + m_name;
}

// The flag sits on the root of a template tree, so a nested object has to climb to its topmost
// parent to find out.
bool GameObject::IsTemplate() const {
    const GameObject* o = this;
    while (o->m_parent) o = o->m_parent;
    return o->m_template;
}

// Changes this object's own flag; Refresh then works out the effective state here and below. Under
// an inactive parent no hook runs yet.
void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    m_world->Refresh(*this);
}

// Moves the object to another parent, or to the scene's roots when parent is null. Without
// keepWorldPose the local values stay and the object may jump in world space.
void GameObject::SetParent(GameObject* parent, bool keepWorldPose) {
    if (parent == m_parent) return;
    // The climb starts at the new parent itself, so both parenting to oneself and to a descendant
    // are refused before anything has changed. A cycle would make the recursive pose functions run
    // forever.
    for (GameObject* p = parent; p; p = p->m_parent) {
        if (p == this) throw std::invalid_argument("SetParent: \"" + Path() + "\" cannot become a child of itself");
    }
    // World values depend on the old parent chain, so they are read before the links change.
    ca::Vec3 wp = Position();
    ca::Quat wr = Rotation();
    ca::Vec3 ws = LossyScale();
    if (m_parent) {
        auto& sib = m_parent->m_children;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    } else {
        m_world->RemoveFromRoots(this);
    }
    m_parent = parent;
    if (parent) {
        // A moved object becomes the last child, which also puts it last in name lookups and in
        // Refresh.
        parent->m_children.push_back(this);
    } else if (!m_template) {
        // A template stays out of the roots even without a parent, so scene lookups do not meet
        // it.
        m_world->m_roots.push_back(this);
    }
    if (keepWorldPose) {
        // These setters convert through m_parent, which by now is the new parent.
        SetPosition(wp);
        SetRotation(wr);
        ca::Vec3 ps = parent ? parent->LossyScale() : ca::Vec3{1, 1, 1};
        // World scale 2 under a parent of scale 4 gives local scale 0.5. On an axis where the
        // parent's scale is 0 no quotient exists, and the world value is taken as it is.
        auto div = [](float a, float b) { return b != 0.f ? a / b : a; };
        m_localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    // The new parent may differ in activity from the old one, so enable or disable hooks can run
    // here.
    m_world->Refresh(*this);
}

// Walks down one name at a time. "Arm/Hand" looks for "Arm" among the children, then "Hand" among
// that child's children. An empty path gives the object itself, and among equal names the first
// child wins, with no return to a later one if the rest of the path fails.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts and "." stay on the same object, so "Arm//Hand" and "./Arm/Hand" lead to the
        // same place as "Arm/Hand".
        if (part.empty() || part == ".") continue;
        const GameObject* next = nullptr;
        for (GameObject* ch : cur->m_children) {
            if (ch->m_name == part && !ch->m_destroyPending) {
                next = ch;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

// The walk starts at the object itself, so an object counts as its own descendant.
bool GameObject::IsDescendantOf(const GameObject& ancestor) const {
    for (const GameObject* p = this; p; p = p->m_parent)
        if (p == &ancestor) return true;
    return false;
}

ca::Vec3 GameObject::Position() const {
    return m_parent ? m_parent->TransformPoint(m_localPos) : m_localPos;
}

void GameObject::SetPosition(ca::Vec3 world) {
    m_localPos = m_parent ? m_parent->InverseTransformPoint(world) : world;
}

ca::Quat GameObject::Rotation() const {
    // Normalizing at each level keeps rounding errors from building up down a deep chain.
    return m_parent ? (m_parent->Rotation() * m_localRot).Normalized() : m_localRot;
}

void GameObject::SetRotation(ca::Quat world) {
    // Takes the parent's rotation off from the left, the reverse of the product in Rotation, so
    // that reading it back gives the requested value.
    m_localRot = m_parent ? (m_parent->Rotation().Inverse() * world).Normalized() : world.Normalized();
}

// Multiplies scales axis by axis up the chain and leaves rotations out, so for rotated children of
// unevenly scaled parents it is an approximation.
ca::Vec3 GameObject::LossyScale() const {
    return m_parent ? ca::Vec3::Scale(m_parent->LossyScale(), m_localScale) : m_localScale;
}

// Scales, rotates and moves the point into the parent's space, then lets the parent do the same.
// With scale 2, no rotation and position (5, 0, 0), the local point (1, 0, 0) becomes (7, 0, 0).
ca::Vec3 GameObject::TransformPoint(ca::Vec3 local) const {
    ca::Vec3 p = m_localPos + m_localRot * ca::Vec3::Scale(m_localScale, local);
    return m_parent ? m_parent->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse: the outermost ancestor first, then position, rotation and
// scale. In the example there, 7 - 5 = 2, and 2 / 2 gives back 1. An axis scaled to 0 has lost its
// value and yields 0.
ca::Vec3 GameObject::InverseTransformPoint(ca::Vec3 world) const {
    ca::Vec3 p = m_parent ? m_parent->InverseTransformPoint(world) : world;
    ca::Vec3 q = m_localRot.Inverse() * (p - m_localPos);
    auto div = [](float a, float b) { return b != 0.f ? a / b : 0.f; };
    return {div(q.x, m_localScale.x), div(q.y, m_localScale.y), div(q.z, m_localScale.z)};
}

void GameObject::SetForward(ca::Vec3 dir) {
    // A zero direction defines no rotation, so the present one is kept.
    if (dir.Normalized() == ca::Vec3{}) return;
    SetRotation(ca::Quat::LookRotation(dir));
}

void GameObject::LookAt(ca::Vec3 worldPoint, ca::Vec3 up) {
    ca::Vec3 d = worldPoint - Position();
    // Happens when the target point coincides with the object's own position; the rotation then
    // stays.
    if (d.Normalized() == ca::Vec3{}) return;
    SetRotation(ca::Quat::LookRotation(d, up));
}

void GameObject::LookAt(const GameObject& target, ca::Vec3 up) { LookAt(target.Position(), up); }

// The delta is read along the object's own axes: it is turned by the world rotation but not
// scaled.
void GameObject::Translate(ca::Vec3 delta) { SetPosition(Position() + Rotation() * delta); }

// Takes ownership and returns a plain pointer. On an inactive object the awake and enable hooks
// wait until Refresh activates it.
Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner link and the registration come before activation, because Awake may already ask
    // for its object or world, and Enabled reads the hook mask that Register stores.
    raw->m_object = this;
    m_components.push_back(std::move(c));
    m_world->Register(*raw);
    if (m_activeInHierarchy) m_world->ActivateComponent(*raw);
    return raw;
}

// ---------------------------------------------------------------- Component

World& Component::GetWorld() const { return m_object->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // On an inactive object the flag alone changes; ActivateComponent reads it when the object
    // comes on.
    if (!m_object->ActiveInHierarchy()) return;
    World& w = GetWorld();
    // Before Awake has run, the enable hook is left to ActivateComponent, which keeps the order
    // Awake, then OnEnable.
    if (enabled && !m_enableCalled && m_awoken) {
        // Set ahead of the hook, so that a SetEnabled(false) made inside OnEnable finds an enable
        // to undo and runs OnDisable.
        m_enableCalled = true;
        w.Enabled(*this);
        w.Invoke(*this, "OnEnable", [&] { OnEnable(); });
    } else if (!enabled && m_enableCalled) {
        // Disabling a component leaves its sequences running; deactivating its object is what ends
        // them.
        m_enableCalled = false;
        w.Disabled(*this);
        w.Invoke(*this, "OnDisable", [&] { OnDisable(); });
    }
}

bool Component::IsActiveAndEnabled() const { return m_enabled && m_object->ActiveInHierarchy(); }

void Component::StartSequence(Sequence seq) { GetWorld().StartSequence(*this, std::move(seq)); }

void Component::StopAllSequences() { GetWorld().KillSequencesOf(*this); }

// ---------------------------------------------------------------- World

struct World::FrameBuffers {
    // Defined here because ContactPair is nested in TriggerWorld, which the header merely forward
    // declares.
    std::vector<TriggerWorld::ContactPair> contacts;
};

World::World()
    : m_buffers(std::make_unique<FrameBuffers>()),
      m_physics(std::make_unique<TriggerWorld>()),
      m_types(std::make_unique<TypeRegistry>()),
      m_assets(std::make_unique<Assets>()) {
    m_layers[0] = "Default";
    m_layers[5] = "UI";
    RegisterBuiltinComponents(*m_types);
    // Worlds nest: the newest becomes current and remembers the one before it, which its
    // destructor puts back.
    m_previous = CurrentWorldRef();
    CurrentWorldRef() = this;
}

World::~World() {
    // Hooks run during teardown and may ask for the current world, so it has to be this one.
    CurrentWorldRef() = this;
    for (auto& r : m_sequences) {
        // A coroutine frame that is still executing must not be destroyed, hence the check of
        // running. Destroying the root releases its locals, and with them the nested sequences
        // they hold.
        if (r && r->root && !r->running) r->root.destroy();
        if (r) r->root = {};
    }
    m_sequences.clear();
    // Objects get their disable and destroy hooks, so that nothing outside the world (the
    // event bus, singletons) keeps pointing into it. The frame lists go first, in one piece.
    m_tearingDown = true;
    m_updaters = {};
    m_lateUpdaters = {};
    m_pendingStart.clear();
    while (!m_roots.empty()) DestroyNow(*m_roots.back());
    while (!m_objects.empty()) DestroyNow(*m_objects.back());
    m_sequences.clear();
    for (auto& o : m_objects) {
        if (o) ObjectTable::Release(o->m_slot);
    }
    m_volumes.clear();
    m_eventSystem = nullptr;
    m_objects.clear();
    if (CurrentWorldRef() == this) CurrentWorldRef() = m_previous;
}

World* World::Current() { return CurrentWorldRef(); }

// Makes an object that is owned but not yet linked to a parent or the roots; the callers do that.
// While the lifecycle is suspended it is marked as loading, which Refresh treats as inactive.
GameObject& World::NewObject(std::string name) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& o = *obj;
    o.m_instanceId = m_nextInstanceId++;
    o.m_slot = ObjectTable::Acquire(&o);
    // Remembers the place in m_objects so that DestroyNow can remove the object without a search.
    o.m_ownerIndex = m_objects.size();
    o.m_loading = m_suspend > 0;
    m_objects.push_back(std::move(obj));
    return o;
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    GameObject& o = NewObject(std::move(name));
    if (parent) {
        o.m_parent = parent;
        parent->m_children.push_back(&o);
    } else {
        m_roots.push_back(&o);
    }
    // There are no components yet, so this settles the active flag and runs no hooks.
    Refresh(o);
    return o;
}

// The root is not entered in m_roots, so FindObject cannot reach it. At the world's end it is the
// destructor's loop over m_objects that removes it.
GameObject& World::CreateTemplate(std::string name) {
    GameObject& o = NewObject(std::move(name));
    o.m_template = true;
    return o;
}

// The first part is matched against the roots and the rest is left to GameObject::Find. The first
// live root of that name decides: if the rest is missing below it, a second root of the same name
// is not tried.
GameObject* World::FindObject(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : m_roots) {
        if (r->m_name == first && !r->m_destroyPending) {
            return slash == std::string_view::npos ? r : r->Find(path.substr(slash + 1));
        }
    }
    return nullptr;
}

void World::RemoveFromRoots(GameObject* obj) {
    auto it = std::find(m_roots.begin(), m_roots.end(), obj);
    // Templates and copies still being built are not in the list, so absence is normal.
    if (it != m_roots.end()) m_roots.erase(it);
}

void World::Register(Component& c) {
    c.m_createdFrame = m_frame;
    c.m_hooks = c.HookMask();
    // Components without a Start hook are queued too, because this pass sets m_started, which the
    // update passes require.
    m_pendingStart.push_back(&c);
}

// The slot is the component's index in items, or negative when it is not listed, which makes a
// second Add harmless. Passing it as a member pointer lets one list type serve both update passes.
void World::UpdateList::Add(Component* c, int Component::*slot) {
    if (c->*slot >= 0) return;
    c->*slot = static_cast<int>(items.size());
    items.push_back(c);
}

void World::UpdateList::Remove(Component* c, int Component::*slot) {
    if (c->*slot < 0) return;
    auto i = static_cast<size_t>(c->*slot);
    // The entry is emptied rather than erased: a pass may be walking the list by index, and
    // shifting the rest would make it skip the next component.
    if (i < items.size() && items[i] == c) items[i] = nullptr;  // the list may have been dropped whole
    c->*slot = -1;
    ++holes;
}

// Closes the gaps in place and keeps the order. [A, null, C] becomes [A, C], and C's slot changes
// from 2 to 1. It must not run during a pass.
void World::UpdateList::Compact(int Component::*slot) {
    if (holes == 0) return;
    size_t w = 0;
    for (Component* c : items) {
        if (!c) continue;
        c->*slot = static_cast<int>(w);
        items[w++] = c;
    }
    items.resize(w);
    holes = 0;
}

void World::Enabled(Component& c) {
    if (c.m_hooks & kHookUpdate) m_updaters.Add(&c, &Component::m_updateSlot);
    if (c.m_hooks & kHookLate) m_lateUpdaters.Add(&c, &Component::m_lateSlot);
}

void World::Disabled(Component& c) {
    // Needs no look at the hook mask, since Remove ignores a component that is not listed.
    m_updaters.Remove(&c, &Component::m_updateSlot);
    m_lateUpdaters.Remove(&c, &Component::m_lateSlot);
}

void World::DropDeadComponents() {
    auto dead = [](const Component* c) { return c->m_dead; };
    std::erase_if(m_pendingStart, dead);
}

// Runs Awake once in a component's life and OnEnable on each activation. Both flags are set before
// their hooks, so a nested activation from inside a hook does not run them twice.
void World::ActivateComponent(Component& c) {
    if (!c.m_awoken) {
        c.m_awoken = true;
        Invoke(c, "Awake", [&] { c.Awake(); });
    }
    // Checked after Awake, which may have disabled the component, deactivated the object or
    // already triggered the enable through SetEnabled.
    if (c.m_enabled && !c.m_enableCalled && c.m_object->m_activeInHierarchy) {
        c.m_enableCalled = true;
        Enabled(c);
        Invoke(c, "OnEnable", [&] { c.OnEnable(); });
    }
}

void World::DeactivateComponent(Component& c) {
    if (c.m_enableCalled) {
        c.m_enableCalled = false;
        Disabled(c);
        Invoke(c, "OnDisable", [&] { c.OnDisable(); });
    }
    // Outside the check above, because a component that was disabled earlier can still own waiting
    // sequences.
    KillSequencesOf(c);
}

// Brings the effective active state in line with the flags, parents before children. An object is
// active when its own flag and its parent's state are both on and it is neither loading nor a
// template.
void World::Refresh(GameObject& o) {
    bool parentActive = o.m_parent ? o.m_parent->m_activeInHierarchy : !o.m_template;
    bool now = o.m_activeSelf && parentActive && !o.m_loading && !o.m_template;
    if (now != o.m_activeInHierarchy) {
        o.m_activeInHierarchy = now;
        // Index loops: hooks may add components or children.
        for (size_t i = 0; i < o.m_components.size(); ++i) {
            Component& c = *o.m_components[i];
            // If the first of three components calls SetActive(false) in its hook, a nested
            // Refresh has already deactivated the object; going on would wake the other two on an
            // inactive object.
            if (o.m_activeInHierarchy != now) break;  // a hook flipped it back
            if (now) {
                ActivateComponent(c);
            } else {
                DeactivateComponent(c);
            }
        }
    }
    // Children are visited even if nothing changed here, since their own flags, such as loading,
    // may have.
    for (size_t i = 0; i < o.m_children.size(); ++i) Refresh(*o.m_children[i]);
}

// Clears the loading mark on the whole tree before the first hook runs, so that a hook reaching
// into a child does not find it still held back.
void World::ActivateLoaded(GameObject& root) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->m_loading = false;
        for (GameObject* ch : o->m_children) stack.push_back(ch);
    }
    Refresh(root);
}

// Builds the copy in two passes, first all objects and components, then the fields. A field may
// point at something later in the tree, and its counterpart must exist before the reference can be
// redirected.
GameObject& World::Instantiate(const GameObject& original, GameObject* parent) {
    CloneContext ctx;
    std::vector<std::pair<const Component*, Component*>> pairs;
    // New objects are thereby marked as loading, so AddComponent runs no hooks while the fields
    // still hold their defaults.
    ++m_suspend;
    GameObject* rootCopy = nullptr;
    try {
        struct Copier {
            World& w;
            CloneContext& ctx;
            std::vector<std::pair<const Component*, Component*>>& pairs;
            GameObject& Copy(const GameObject& src, GameObject* dstParent) {
                GameObject& d = w.NewObject(src.m_name);
                if (dstParent) {
                    d.m_parent = dstParent;
                    dstParent->m_children.push_back(&d);
                }
                // The template mark is not among the copied values, which is what lets a clone of
                // a template run.
                d.m_layer = src.m_layer;
                d.m_activeSelf = src.m_activeSelf;
                d.m_localPos = src.m_localPos;
                d.m_localRot = src.m_localRot;
                d.m_localScale = src.m_localScale;
                // Maps original to copy, for the field copiers to look up when they meet a
                // reference into the original.
                ctx.objects[&src] = &d;
                for (auto& c : src.m_components) {
                    const TypeInfo& info = w.Types().Of(*c);
                    std::unique_ptr<Component> nc = info.create();
                    nc->m_enabled = c->m_enabled;
                    Component* raw = d.AddComponent(std::move(nc));
                    ctx.components[c.get()] = raw;
                    pairs.emplace_back(c.get(), raw);
                }
                for (GameObject* ch : src.m_children) Copy(*ch, &d);
                return d;
            }
        } copier{*this, ctx, pairs};
        // Built without a parent and attached later. If the target parent lies inside the
        // original, the copy would otherwise become part of the tree being walked.
        rootCopy = &copier.Copy(original, nullptr);
        for (auto& [src, dst] : pairs) {
            const TypeInfo& info = Types().Of(*src);
            for (const FieldInfo& f : info.fields) f.copy(dst, src, ctx);
        }
    } catch (...) {
        --m_suspend;
        if (rootCopy) {
            // Never run: it stays loading (inactive) until it goes. Inside a frame the
            // passes may be walking the component lists, so it goes at the frame's end.
            if (m_inFrame) {
                // The copy is no one's child yet; as a root it is part of the scene until the
                // deferred destruction takes it out.
                m_roots.push_back(rootCopy);
                Destroy(*rootCopy);
            } else {
                DestroyNow(*rootCopy);
            }
        }
        throw;
    }
    --m_suspend;
    if (parent) {
        rootCopy->m_parent = parent;
        parent->m_children.push_back(rootCopy);
    } else {
        m_roots.push_back(rootCopy);
    }
    // Runs the creation hooks now that fields and parent are in place, so Awake sees the finished
    // copy.
    ActivateLoaded(*rootCopy);
    return *rootCopy;
}

void World::Destroy(GameObject& obj) {
    // A second call for the same object is ignored, so it is queued once.
    if (obj.m_destroyPending) return;
    if (!m_inFrame) {
        DestroyNow(obj);
        return;
    }
    obj.m_destroyPending = true;
    // Queued as a reference and not a pointer, because destroying an ancestor earlier in the queue
    // may remove the object first.
    m_pendingDestroy.push_back(ObjectRef(&obj));
}

void World::DestroyNow(GameObject& obj) {
    // Disable hooks first (with sequences killed), then destroy hooks, children first.
    obj.m_destroyPending = true;
    if (obj.m_activeSelf) {
        obj.m_activeSelf = false;
        // Deactivates the whole subtree while it is still intact, so OnDisable hooks can reach
        // their neighbours.
        Refresh(obj);
    }
    std::vector<GameObject*> all;
    std::vector<GameObject*> stack{&obj};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        all.push_back(o);
        for (GameObject* ch : o->m_children) stack.push_back(ch);
    }
    // The list has parents before children, so walking it backwards reverses that. For A with
    // children B and C it holds A, C, B, and the hooks run for B, C, A.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        GameObject* o = *it;
        for (auto& c : o->m_components) {
            KillSequencesOf(*c);
            // A component that was never awake gets no OnDestroy, so the two hooks stay paired.
            if (c->m_awoken) Invoke(*c, "OnDestroy", [&] { c->OnDestroy(); });
        }
    }
    if (obj.m_parent) {
        auto& sib = obj.m_parent->m_children;
        auto sit = std::find(sib.begin(), sib.end(), &obj);
        if (sit != sib.end()) sib.erase(sit);
        obj.m_parent = nullptr;
    } else {
        RemoveFromRoots(&obj);
    }
    // Every slot is released before the first object is freed, so references between the dying
    // objects are already stale when destructors run.
    for (GameObject* o : all) {
        for (auto& c : o->m_components) {
            c->m_dead = true;
            if (m_eventSystem == c.get()) m_eventSystem = nullptr;
        }
        ObjectTable::Release(o->m_slot);
    }
    // Has to come before the objects are freed, as it reads m_dead from the components.
    if (!m_tearingDown) DropDeadComponents();
    for (GameObject* o : all) {
        // Read at this point because removing an earlier object may have moved this one to another
        // index.
        size_t idx = o->m_ownerIndex;
        std::unique_ptr<GameObject> dead = std::move(m_objects[idx]);
        if (idx + 1 != m_objects.size()) {
            // Fills the gap with the last object instead of shifting the array. Removing index 2
            // of 10 moves the object at 9 to 2 and updates its stored index.
            m_objects[idx] = std::move(m_objects.back());
            m_objects[idx]->m_ownerIndex = idx;
        }
        m_objects.pop_back();
        o->m_children.clear();
        dead.reset();
    }
}

void World::SetScreenSize(int w, int h) {
    // Keeps both sides at 1 or more, so that a ratio of them does not divide by zero.
    m_screenW = w > 0 ? w : 1;
    m_screenH = h > 0 ? h : 1;
}

// Unused layers have empty names and are passed over, so an empty name gives -1 too.
int World::NameToLayer(std::string_view name) const {
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (!m_layers[i].empty() && m_layers[i] == name) return static_cast<int>(i);
    return -1;
}

// Gives an empty view both for an index out of range and for an unused layer. The view points into
// m_layers and is no copy.
std::string_view World::LayerName(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return {};
    return m_layers[static_cast<size_t>(layer)];
}

int World::AddLayer(std::string name) {
    int existing = NameToLayer(name);
    if (existing >= 0) return existing;
    // Slots 0 to 7 are not handed out here, which leaves 8 to 31, at most 24 added layers. An
    // existing name returns its present index.
    for (size_t i = 8; i < m_layers.size(); ++i) {
        if (m_layers[i].empty()) {
            m_layers[i] = std::move(name);
            return static_cast<int>(i);
        }
    }
    throw std::length_error("no free layer for \"" + name + "\"");
}

void World::LogException(const Component& c, const char* hook, const std::exception& e) {
    Log::Error(std::string("exception in ") + hook + " of " + c.TypeName() + " on \"" +
               c.gameObject().Path() + "\": " + e.what());
}

void World::LogException(const Component& c, const char* hook) {
    Log::Error(std::string("exception in ") + hook + " of " + c.TypeName() + " on \"" +
               c.gameObject().Path() + "\": unknown exception");
}

// ---------------------------------------------------------------- sequences

bool Sequence::await_suspend(handle_type caller) noexcept {
    promise_type& p = m_h.promise();
    p.parent = caller;
    p.record = caller.promise().record;
    // Points the record at the innermost coroutine, since that is the one to continue when the
    // wait is over.
    if (p.record) p.record->current = m_h;
    m_h.resume();
    if (!m_h.done()) return true;
    if (p.record) p.record->current = caller;
    return false;
}

void Sequence::await_resume() {
    // Carries an exception from the nested sequence into the awaiting one, which may catch it;
    // uncaught, it climbs level by level to the root.
    if (m_h && m_h.promise().error) std::rethrow_exception(m_h.promise().error);
}

void NextFrame::await_suspend(Sequence::handle_type h) noexcept {
    // The record is set by StartSequence, or passed down by an outer sequence, so this can be
    // awaited only within a started one.
    SequenceRecord* r = h.promise().record;
    r->wait = SequenceRecord::Wait::Frame;
    // PhaseSequences asks for a later frame than this. A wait begun in the update pass of frame 10
    // is thus not ended by the sequence pass of the same frame, but in frame 11.
    r->waitFrame = r->world->FrameCount();
}

// The frame in which the wait begins does not count. Waiting 0.5 seconds from frame 10 at 0.1 per
// frame adds up over frames 11 to 15 and ends in 15. Scaled time is used, so a time scale of 0
// holds the wait.
void WaitSeconds::await_suspend(Sequence::handle_type h) noexcept {
    SequenceRecord* r = h.promise().record;
    r->wait = SequenceRecord::Wait::Seconds;
    r->waitFrame = r->world->FrameCount();
    r->waitSeconds = seconds;
    r->waited = 0.f;
}

void World::Resume(SequenceRecord& r) {
    // A sequence may start another one while it runs, so the outer record is saved and put back
    // afterwards.
    SequenceRecord* prev = m_runningRecord;
    m_runningRecord = &r;
    // While this is set, KillSequencesOf merely marks the record, because the coroutine frame is
    // in use further down the stack.
    r.running = true;
    r.wait = SequenceRecord::Wait::None;
    r.current.resume();
    // A nested sequence that ended hands over to the one waiting for it.
    while (!r.dead && r.current.done()) {
        Sequence::handle_type parent = r.current.promise().parent;
        if (!parent) {
            r.finished = true;
            break;
        }
        r.current = parent;
        // The parent goes on behind its await and may end or wait again, so the loop looks at
        // r.current anew. With A waiting for B, B's end resumes A, and A's end without a parent
        // finishes the record.
        parent.resume();
    }
    r.running = false;
    m_runningRecord = prev;
}

// Runs the sequence up to its first wait before returning. An exception up to that point goes to
// the caller; later ones are logged by PhaseSequences.
void World::StartSequence(Component& owner, Sequence seq) {
    if (!seq.Valid() || seq.Done()) return;
    if (!owner.gameObject().ActiveInHierarchy()) {
        Log::Error(std::string("cannot start a sequence on ") + owner.TypeName() + " of \"" +
                   owner.gameObject().Path() + "\": the object is inactive");
        return;
    }
    auto rec = std::make_unique<SequenceRecord>();
    // From here on the record owns the coroutine, and whoever ends it must destroy the root.
    rec->root = seq.Release();
    rec->current = rec->root;
    rec->owner = Handle<Component>(&owner);
    rec->ownerRaw = &owner;
    rec->world = this;
    rec->root.promise().record = rec.get();
    SequenceRecord* r = rec.get();
    // Stored before the first run, so that a kill from inside the sequence finds the record.
    // Growing the vector leaves r valid, as the record itself does not move.
    m_sequences.push_back(std::move(rec));
    Resume(*r);
    if (r->finished || r->dead) {
        // Taken out first, since the error lives in the promise and goes away with the coroutine.
        std::exception_ptr err = r->finished ? r->root.promise().error : nullptr;
        r->root.destroy();
        r->root = {};
        r->dead = true;
        if (err) std::rethrow_exception(err);
    }
}

void World::KillSequencesOf(const Component& owner) {
    for (auto& r : m_sequences) {
        if (!r || r->dead || r->ownerRaw != &owner) continue;
        r->dead = true;
        // A running one is destroyed by the caller of Resume once control has come back to it.
        if (!r->running && r->root) {
            r->root.destroy();
            r->root = {};
        }
    }
}

size_t World::SequenceCount() const {
    size_t n = 0;
    for (auto& r : m_sequences)
        if (r && !r->dead && r->root) ++n;
    return n;
}

void World::PhaseSequences() {
    // The count is fixed up front: sequences started during this pass are appended and have
    // already had their first run.
    size_t n = m_sequences.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceRecord* r = m_sequences[i].get();
        if (!r || r->dead || !r->root || r->running) continue;
        bool ready = false;
        if (r->wait == SequenceRecord::Wait::Frame) {
            ready = m_frame > r->waitFrame;
        } else if (r->wait == SequenceRecord::Wait::Seconds && m_frame > r->waitFrame) {
            r->waited += m_delta;
            // The small allowance lets frame times whose sum falls just short, such as 0.499999
            // for 0.5, end the wait in the expected frame.
            ready = r->waited + kWaitEpsilon >= r->waitSeconds;
        }
        if (!ready) continue;
        Resume(*r);
        if (r->finished || r->dead) {
            std::exception_ptr err = r->finished ? r->root.promise().error : nullptr;
            if (r->root) r->root.destroy();
            r->root = {};
            r->dead = true;
            if (err) {
                // The owner is looked up through its handle, and the message goes out without a
                // name if it is gone.
                Component* owner = r->owner.Get();
                try {
                    std::rethrow_exception(err);
                } catch (const std::exception& e) {
                    if (owner) {
                        LogException(*owner, "sequence", e);
                    } else {
                        Log::Error(std::string("exception in sequence: ") + e.what());
                    }
                } catch (...) {
                    Log::Error("exception in sequence: unknown exception");
                }
            }
        }
    }
    // Drop ended records (never while one is running further up the stack).
    if (!m_runningRecord) {
        std::erase_if(m_sequences, [](const std::unique_ptr<SequenceRecord>& r) {
            return !r || (r->dead && !r->running && !r->root);
        });
    }
}

// ---------------------------------------------------------------- frame

void World::RegisterVolume(TriggerVolume* v) {
    if (v->m_volumeSlot >= 0) return;
    v->m_volumeSlot = static_cast<int>(m_volumes.size());
    m_volumes.push_back(v);
}

// Removes by moving the last volume into the gap, so the order of volumes changes.
void World::UnregisterVolume(TriggerVolume* v) {
    if (v->m_volumeSlot < 0) return;
    auto i = static_cast<size_t>(v->m_volumeSlot);
    if (i >= m_volumes.size() || m_volumes[i] != v) {
        v->m_volumeSlot = -1;
        return;
    }
    m_volumes[i] = m_volumes.back();
    m_volumes[i]->m_volumeSlot = static_cast<int>(i);
    m_volumes.pop_back();
    // Must stay last: when v is itself the final entry, the move above has just written its index
    // back.
    v->m_volumeSlot = -1;
}

void World::PhaseContacts() {
    // Brings each volume's current state into the physics world first, so the contacts reflect
    // movements made since the last frame.
    for (TriggerVolume* v : m_volumes) v->SyncToPhysics();
    auto& begins = m_buffers->contacts;
    m_physics->Step(begins);
    for (const TriggerWorld::ContactPair& p : begins) {
        auto* a = static_cast<TriggerVolume*>(p.userA);
        auto* b = static_cast<TriggerVolume*>(p.userB);
        // An earlier contact of this frame may have switched either side off.
        if (!a->ReceivesContacts() || !b->ReceivesContacts()) continue;
        GameObject& ao = a->gameObject();
        // Both sides are checked before each call, because a hook may switch one off halfway.
        // Destroy merely queues during a frame, so a and b remain valid pointers throughout.
        for (size_t i = 0; i < ao.m_components.size() && a->ReceivesContacts() && b->ReceivesContacts(); ++i) {
            Component& c = *ao.m_components[i];
            if (c.IsActiveAndEnabled()) Invoke(c, "OnContactBegin", [&] { c.OnContactBegin(*b); });
        }
        GameObject& bo = b->gameObject();
        for (size_t i = 0; i < bo.m_components.size() && a->ReceivesContacts() && b->ReceivesContacts(); ++i) {
            Component& c = *bo.m_components[i];
            if (c.IsActiveAndEnabled()) Invoke(c, "OnContactBegin", [&] { c.OnContactBegin(*a); });
        }
    }
}

void World::Step(float unscaledDeltaTime) {
    CurrentWorldRef() = this;
    // Raised before any pass, so components made before the first Step carry frame 0 and can start
    // in frame 1.
    ++m_frame;
    m_inFrame = true;
    // Negative input counts as no time passing. 0.02 seconds at a time scale of 0.5 gives a delta
    // of 0.01, while the unscaled value stays 0.02.
    m_unscaledDelta = unscaledDeltaTime < 0.f ? 0.f : unscaledDeltaTime;
    m_delta = m_unscaledDelta * m_timeScale;
    m_time += static_cast<double>(m_delta);

    // 1. Input and UI pointer events.
    if (m_eventSystem && m_eventSystem->IsActiveAndEnabled()) {
        Invoke(*m_eventSystem, "Process", [&] { m_eventSystem->Process(); });
    }
    // 2. Trigger contacts.
    PhaseContacts();
    // 3. First-frame steps for components made before this frame, then frame updates.
    // Components made while these run are appended and wait for the next frame.
    {
        // The queue is moved aside so that hooks can register new components without disturbing
        // the walk.
        std::swap(m_pendingStart, m_pendingScratch);
        m_pendingStart.clear();
        const size_t n = m_pendingScratch.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = m_pendingScratch[i];
            if (c->m_dead) continue;
            if (c->m_createdFrame >= m_frame || !c->IsActiveAndEnabled()) {
                // Too new or inactive ones go back in the queue and are looked at again each frame
                // until they can start.
                m_pendingStart.push_back(c);
                continue;
            }
            c->m_started = true;
            if (c->m_hooks & kHookStart) Invoke(*c, "Start", [&] { c->Start(); });
        }
        m_pendingScratch.clear();
    }
    // Components enabled during the pass are appended behind this count, so they get their first
    // update in a later frame.
    const size_t nu = m_updaters.items.size();
    for (size_t i = 0; i < nu; ++i) {
        Component* c = m_updaters.items[i];
        if (!c || !c->m_started || !c->IsActiveAndEnabled()) continue;
        Invoke(*c, "Update", [&] { c->Update(); });
    }
    // 4. Waiting sequences.
    PhaseSequences();
    // 5. Late updates.
    const size_t nl = m_lateUpdaters.items.size();
    for (size_t i = 0; i < nl; ++i) {
        Component* c = m_lateUpdaters.items[i];
        if (!c || !c->m_started || !c->IsActiveAndEnabled()) continue;
        Invoke(*c, "LateUpdate", [&] { c->LateUpdate(); });
    }
    // 6. Deferred destruction.
    for (size_t i = 0; i < m_pendingDestroy.size(); ++i) {
        // Already gone when a destroyed ancestor took it along.
        if (GameObject* o = m_pendingDestroy[i].Get()) DestroyNow(*o);
    }
    // Destroy hooks may queue more objects, as the frame still counts as running. The loop above
    // reads the size each time round and so reaches them before this clears the queue.
    m_pendingDestroy.clear();
    // Holes are closed here because no pass is indexing the lists any more.
    m_updaters.Compact(&Component::m_updateSlot);
    m_lateUpdaters.Compact(&Component::m_lateSlot);
    m_input.EndFrame();
    m_inFrame = false;
}

}  // namespace engine
