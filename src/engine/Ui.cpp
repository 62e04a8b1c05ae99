/*
 * Turns a tree of scene objects into flat UI geometry, and each frame's input into events on that
 * tree. Canvases enter one process-wide list when enabled, and drawing order and hit testing both
 * start from it, filtered by world. Placement is composed from object up to canvas as 2-D affine
 * maps, then scaled to pixels; hit tests run the same chain backwards. Process raycasts the
 * pointer, finds the receiving object above the hit, and passes it through hover, press, drag and
 * release before keys go to the selection. Handlers can destroy objects or change the selection,
 * so targets are held as handles and looked up again before each send.
 */
#include "engine/Ui.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/Assets.h"
#include "engine/World.h"

namespace engine {

namespace {

// Enabled canvases of every world. Handles, because a world tears down without disable hooks.
std::vector<Handle<Canvas>>& EnabledCanvases() {
    static std::vector<Handle<Canvas>> list;
    return list;
}

Rect ScreenRect(const World& w) {
    return {0.f, 0.f, static_cast<float>(w.ScreenWidth()), static_cast<float>(w.ScreenHeight())};
}

// An object's own placement in its parent's 2-D space.
Affine2 LocalAffine(const GameObject& o) {
    // Rotates the scaled x and y axes and keeps only their x/y parts, so a tilt about x or y shows
    // up as foreshortening. Without rotation, scale (2, 3) at position (10, 20) gives {2, 0, 0, 3,
    // 10, 20}, which takes (1, 1) to (12, 23).
    ca::Quat r = o.LocalRotation();
    ca::Vec3 s = o.LocalScale();
    ca::Vec3 x = r * ca::Vec3{s.x, 0.f, 0.f};
    ca::Vec3 y = r * ca::Vec3{0.f, s.y, 0.f};
    ca::Vec3 p = o.LocalPosition();
    return {x.x, x.y, y.x, y.y, p.x, p.y};
}

template <class T>
T* EnabledComponent(const GameObject& o) {
    for (const auto& c : o.Components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->Enabled()) return t;
    return nullptr;
}

// Looks at this object's own groups only; callers do the walk up or down the tree. One enabled
// group with blocksRaycasts off is enough.
bool GroupBlocks(const GameObject& o) {
    for (const auto& c : o.Components())
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->Enabled() && !g->blocksRaycasts)
            return true;
    return false;
}

// Depth-first over the active elements of one canvas, in draw order. blocked: a canvas group
// at or above the element switches the pointer off.
template <class F>
void VisitGraphics(const GameObject& o, bool blocked, F& fn) {
    // Passed by value, so a group affects its own subtree and not the siblings visited later.
    // Blocked elements are still handed to fn, which decides what the flag means.
    blocked = blocked || GroupBlocks(o);
    for (const auto& c : o.Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsActiveAndEnabled())
            fn(*g, blocked);
    for (const GameObject* ch : o.Children()) {
        // A child canvas has its own place in the canvas order, so walking into it here would
        // visit its elements twice.
        if (!ch->ActiveInHierarchy() || ch->GetComponent<Canvas>()) continue;
        VisitGraphics(*ch, blocked, fn);
    }
}

// The object that takes events for an element: the nearest one with an enabled receiver,
// none below a group that is not interactable.
GameObject* ReceiverFor(GameObject* hit) {
    // The whole chain up to the root is checked before a receiver is looked for, so a group above
    // the receiver vetoes it too. A null hit skips both loops and gives nullptr.
    for (GameObject* o = hit; o; o = o->Parent()) {
        for (const auto& c : o->Components())
            if (auto* g = dynamic_cast<CanvasGroup*>(c.get());
                g && g->Enabled() && !g->interactable)
                return nullptr;
    }
    for (GameObject* o = hit; o; o = o->Parent()) {
        for (const auto& c : o->Components())
            if (auto* r = dynamic_cast<PointerReceiver*>(c.get()); r && r->IsActiveAndEnabled())
                return o;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- Affine2

Affine2 Affine2::operator*(const Affine2& o) const {
    // The right operand is applied first, so its translation goes through this map's linear part.
    // Scale 2 with tx 10, times a plain shift of 3, gives tx = 2 * 3 + 10 = 16.
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

bool Affine2::Inverse(Affine2& out) const {
    float det = a * d - b * c;
    // Written as a negated comparison so that a NaN determinant is refused as well.
    if (!(std::fabs(det) > 1e-12f)) return false;
    Affine2 r{d / det, -b / det, -c / det, a / det, 0.f, 0.f};
    // The inverse shift must cancel the original one after the inverse linear part is applied. For
    // scale 2 and tx 10, r.a is 0.5 and r.tx is -5, so 16 maps back to 8 - 5 = 3.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    out = r;
    return true;
}

// ---------------------------------------------------------------- Canvas

void Canvas::DescribeFields(Fields<Canvas>& f) {
    f("renderMode", &Canvas::renderMode);
    f("camera", &Canvas::camera);
    f("referenceResolution", &Canvas::referenceResolution);
    f("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    f("sortOrder", &Canvas::sortOrder);
}

void Canvas::ValidateFields(LoadContext& ctx) {
    // ScaleFor divides by both sides and takes logarithms. The negated test also catches NaN.
    if (!(referenceResolution.x > 0.f && referenceResolution.y > 0.f)) {
        ctx.Push("referenceResolution");
        ctx.Fail("both sides must be above 0");
    }
    if (!(matchWidthOrHeight >= 0.f && matchWidthOrHeight <= 1.f)) {
        ctx.Push("matchWidthOrHeight");
        ctx.Fail("must lie between 0 and 1");
    }
}

void Canvas::OnEnable() {
    EnabledCanvases().push_back(Handle<Canvas>(this));
}

void Canvas::OnDisable() {
    // Dead handles are dropped along with this canvas.
    std::erase_if(EnabledCanvases(),
                  [&](const Handle<Canvas>& h) { return !h || h.Get() == this; });
}

Camera* Canvas::RenderCamera() const {
    return renderMode == RenderMode::Camera ? camera.Get() : nullptr;
}

Rect Canvas::PixelRect() const {
    if (const Camera* cam = RenderCamera()) return cam->PixelRect();
    return ScreenRect(GetWorld());
}

float Canvas::ScaleFor(const Rect& px) const {
    // An empty pixel rectangle, as with a zero-sized screen, gets scale 1, which keeps zero out of
    // the logarithms here and out of the divisions by the scale in Size and ScreenToLocal.
    if (!(px.width > 0.f && px.height > 0.f && referenceResolution.x > 0.f &&
          referenceResolution.y > 0.f))
        return 1.f;
    float lw = std::log2(px.width / referenceResolution.x);
    float lh = std::log2(px.height / referenceResolution.y);
    // Blending logarithms lets opposite ratios cancel. With 2160 x 960 pixels over a 1080 x 1920
    // reference, lw is 1 and lh is -1; a match of 0.5 gives exp2(0) = 1, where a plain average of
    // 2 and 0.5 would give 1.25.
    return std::exp2(lw + (lh - lw) * ca::Clamp01(matchWidthOrHeight));
}

ca::Vec2 Canvas::Size() const {
    Rect px = PixelRect();
    float s = ScaleFor(px);
    // At match 0 the width always comes out as the reference width: 2160 x 3000 pixels over 1080 x
    // 1920 has scale 2 and size 1080 x 1500.
    return {px.width / s, px.height / s};
}

ca::Vec2 Canvas::CanvasToScreen(ca::Vec2 p) const {
    Rect px = PixelRect();
    // Canvas space has its origin at the centre of the pixel rectangle, so at scale 2 the point
    // (100, 0) lies 200 pixels right of the centre.
    return px.Center() + p * ScaleFor(px);
}

std::vector<Canvas*> Canvas::InDrawOrder(World& world) {
    std::vector<Canvas*> out;
    InDrawOrder(world, out);
    return out;
}

void Canvas::InDrawOrder(World& world, std::vector<Canvas*>& out) {
    // The loop below dereferences each handle unchecked, so dead ones have to go first.
    std::erase_if(EnabledCanvases(), [](const Handle<Canvas>& h) { return !h; });
    out.clear();
    for (const Handle<Canvas>& h : EnabledCanvases()) {
        Canvas* c = h.Get();
        if (&c->GetWorld() == &world && c->IsActiveAndEnabled()) out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        const Camera* camA = a->RenderCamera();
        const Camera* camB = b->RenderCamera();
        if ((camA == nullptr) != (camB == nullptr)) return camA != nullptr;  // overlays last
        if (camA && camB && camA->depth != camB->depth) return camA->depth < camB->depth;
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        // std::sort is not stable; the id keeps canvases with equal keys in the same order from
        // call to call.
        return a->gameObject().InstanceId() < b->gameObject().InstanceId();
    });
}

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const {
    // The blocked flag is ignored because it concerns the pointer alone: such elements are still
    // drawn.
    auto add = [&](Graphic& g, bool) { out.push_back(&g); };
    VisitGraphics(gameObject(), false, add);
}

// ---------------------------------------------------------------- UIRect

void UIRect::DescribeFields(Fields<UIRect>& f) {
    f("size", &UIRect::size);
    f("pivot", &UIRect::pivot);
    f("stretch", &UIRect::stretch);
}

Canvas* UIRect::GetCanvas() const {
    return gameObject().GetComponentInParent<Canvas>();
}

ca::Vec2 UIRect::Size() const {
    const GameObject& o = gameObject();
    if (const Canvas* cv = o.GetComponent<Canvas>()) return cv->Size();
    // A stretched parent asks its own parent in turn, so a chain of stretched rectangles climbs
    // until it meets a fixed size or the canvas. Without a parent, or with one that has neither
    // component, the size field applies.
    if (stretch) {
        if (const GameObject* p = o.Parent()) {
            if (const UIRect* pr = p->GetComponent<UIRect>()) return pr->Size();
            if (const Canvas* pc = p->GetComponent<Canvas>()) return pc->Size();
        }
    }
    return size;
}

ca::Vec2 UIRect::Pivot() const {
    // The canvas object is pinned to its centre whatever the field says, to match the origin that
    // CanvasToScreen uses.
    if (gameObject().GetComponent<Canvas>()) return {0.5f, 0.5f};
    return pivot;
}

Rect UIRect::LocalRect() const {
    ca::Vec2 s = Size();
    ca::Vec2 p = Pivot();
    // Size 100 x 40 with pivot (0, 0.5) gives x = 0, y = -20: the origin sits halfway up the left
    // edge.
    return {-p.x * s.x, -p.y * s.y, s.x, s.y};
}

Affine2 UIRect::LocalToCanvas() const {
    Affine2 m;
    // Each parent is multiplied on the left, so the object's own placement applies first. The loop
    // stops before the canvas object, whose own transform therefore plays no part.
    for (const GameObject* o = &gameObject(); o && !o->GetComponent<Canvas>(); o = o->Parent())
        m = LocalAffine(*o) * m;
    return m;
}

bool UIRect::ScreenToLocal(ca::Vec2 screen, const Rect& px, ca::Vec2& out) const {
    const Canvas* cv = GetCanvas();
    if (!cv) return false;
    float s = cv->ScaleFor(px);
    Affine2 inv;
    if (!LocalToCanvas().Inverse(inv)) return false;
    // Undoes CanvasToScreen, then LocalToCanvas. With the centre at (540, 960) and scale 2, pixel
    // (740, 960) is canvas point (100, 0) before the inverse map.
    out = inv.Apply((screen - px.Center()) / s);
    return true;
}

bool UIRect::ScreenPointToLocalPoint(ca::Vec2 screen, const Camera* cam, ca::Vec2& out) const {
    return ScreenToLocal(screen, cam ? cam->PixelRect() : ScreenRect(GetWorld()), out);
}

std::array<ca::Vec2, 4> UIRect::ScreenCorners() const {
    std::array<ca::Vec2, 4> out{};
    const Canvas* cv = GetCanvas();
    if (!cv) return out;
    Affine2 m = LocalToCanvas();
    Rect r = LocalRect();
    const ca::Vec2 local[4] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = cv->CanvasToScreen(m.Apply(local[i]));
    return out;
}

bool UIRect::Contains(ca::Vec2 screen) const {
    const Canvas* cv = GetCanvas();
    ca::Vec2 local;
    // Testing in local space keeps the check exact for rotated and scaled rectangles. The order
    // matters: local is set only once ScreenToLocal succeeds.
    return cv && ScreenToLocal(screen, cv->PixelRect(), local) && LocalRect().Contains(local);
}

// ---------------------------------------------------------------- elements

void Graphic::DescribeFields(Fields<Graphic>& f) {
    f("color", &Graphic::color);
    f("raycastTarget", &Graphic::raycastTarget);
}

UIRect* Graphic::GetRect() const {
    return gameObject().GetComponent<UIRect>();
}

Canvas* Graphic::GetCanvas() const {
    return gameObject().GetComponentInParent<Canvas>();
}

ca::Rgba Graphic::EffectiveColor() const {
    ca::Rgba c = color;
    // The walk starts at the element's own object and runs to the root, so groups on or above the
    // canvas count too. Alpha 0.8 under two groups of 0.5 ends at 0.2.
    for (const GameObject* o = &gameObject(); o; o = o->Parent()) {
        for (const auto& comp : o->Components())
            if (auto* g = dynamic_cast<CanvasGroup*>(comp.get()); g && g->Enabled())
                c.a *= g->alpha;
    }
    return c;
}

void Image::DescribeFields(Fields<Image>& f) {
    f.Inherit<Graphic>();
    f("sprite", &Image::sprite);
}

void RawImage::DescribeFields(Fields<RawImage>& f) {
    f.Inherit<Graphic>();
    f("texture", &RawImage::texture);
    f("target", &RawImage::target);
    f("uvRect", &RawImage::uvRect);
}

void Text::DescribeFields(Fields<Text>& f) {
    f.Inherit<Graphic>();
    f("text", &Text::text);
    f("fontSize", &Text::fontSize);
    f("alignment", &Text::alignment);
}

void CanvasGroup::DescribeFields(Fields<CanvasGroup>& f) {
    f("alpha", &CanvasGroup::alpha);
    f("interactable", &CanvasGroup::interactable);
    f("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

// ---------------------------------------------------------------- EventSystem

void EventSystem::DescribeFields(Fields<EventSystem>& f) {
    f("dragThreshold", &EventSystem::dragThreshold);
    f("multiClickTime", &EventSystem::multiClickTime);
}

void EventSystem::OnEnable() {
    // Replaces whichever system was current, so the one enabled last is in charge.
    GetWorld().SetCurrentEventSystem(this);
}

void EventSystem::OnDisable() {
    // Another system may have taken over since; it must not be unseated by this one.
    if (GetWorld().CurrentEventSystem() == this) GetWorld().SetCurrentEventSystem(nullptr);
    // A press or hover seen before a pause means nothing after it.
    m_pointer = PointerEventData{};
    m_pressActive = false;
    // Makes the next Process report a zero delta instead of a jump from the old position. The
    // selection and m_time are kept.
    m_havePosition = false;
    m_lastClick = {};
    m_clickCount = 0;
}

Graphic* EventSystem::Raycast(World& world, ca::Vec2 screen) {
    // Every frame: reuse one buffer rather than allocate.
    thread_local std::vector<Canvas*> canvases;
    Canvas::InDrawOrder(world, canvases);
    // Walks from the canvas drawn last to the first, so the first canvas with a hit settles the
    // search.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const Canvas& cv = **it;
        if (!cv.PixelRect().Contains(screen)) continue;
        bool blocked = false;
        // VisitGraphics starts at the canvas object, so groups on the objects above it have to be
        // checked here.
        for (const GameObject* o = cv.gameObject().Parent(); o && !blocked; o = o->Parent())
            blocked = GroupBlocks(*o);
        Graphic* top = nullptr;
        auto test = [&](Graphic& g, bool off) {
            if (off || !g.raycastTarget) return;
            // Elements arrive in draw order, so each later match overwrites the earlier one and
            // the topmost remains. There is no early exit for that reason.
            if (const UIRect* r = g.GetRect(); r && r->Contains(screen)) top = &g;
        };
        VisitGraphics(cv.gameObject(), blocked, test);
        if (top) return top;
    }
    return nullptr;
}

template <class Data>
void EventSystem::Send(GameObject* target, const char* hook,
                       void (PointerReceiver::*handler)(Data&), Data& data) {
    // Accepts null, so callers can pass the result of a handle whose object is gone.
    if (!target || !target->ActiveInHierarchy()) return;
    // Handlers may add or remove components: collect first, check each before its call.
    std::vector<Handle<PointerReceiver>> receivers;
    for (const auto& c : target->Components())
        if (auto* r = dynamic_cast<PointerReceiver*>(c.get())) receivers.emplace_back(r);
    World& w = GetWorld();
    // Receivers added by a handler during this loop miss the current event. All of them share one
    // data object, and its used flag does not stop delivery.
    for (const Handle<PointerReceiver>& h : receivers) {
        PointerReceiver* r = h.Get();
        if (!r || !r->IsActiveAndEnabled()) continue;
        w.Invoke(*r, hook, [&] { (r->*handler)(data); });
    }
}

void EventSystem::SetSelected(GameObject* obj) {
    // Refuses nested changes from OnDeselect or OnSelect handlers, which would interleave two
    // pairs of events. The guard below clears the flag even if a handler's exception passes
    // through.
    if (m_selecting) throw std::logic_error("SetSelected called while the selection is changing");
    ObjectRef old = m_selected;
    if (old.Get() == obj) return;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_selecting);
    // Set before either event goes out, so CurrentSelected already names the new object during
    // OnDeselect.
    m_selected = ObjectRef(obj);
    ObjectRef now = m_selected;
    BaseEventData data;
    data.eventSystem = this;
    Send(old.Get(), "OnDeselect", &PointerReceiver::OnDeselect, data);
    Send(now.Get(), "OnSelect", &PointerReceiver::OnSelect, data);
}

void EventSystem::Press(ObjectRef over, ObjectRef hit) {
    PointerEventData& e = m_pointer;
    // The press state is complete before the selection changes, so select and deselect handlers
    // see the new press. pointerDrag is only a candidate until Process sets dragging.
    e.pressPosition = e.position;
    e.pointerPress = over;
    e.rawPointerPress = hit;
    e.pointerDrag = over;
    e.dragging = false;
    m_pressActive = true;
    if (over.Get() != CurrentSelected()) SetSelected(over.Get());
    Send(e.pointerPress.Get(), "OnPointerDown", &PointerReceiver::OnPointerDown, e);
}

void EventSystem::Release(ObjectRef over) {
    // A release with no press on record, such as one begun before the system was disabled, sends
    // nothing.
    if (!m_pressActive) return;
    m_pressActive = false;
    PointerEventData& e = m_pointer;
    ObjectRef pressed = e.pointerPress;
    Send(pressed.Get(), "OnPointerUp", &PointerReceiver::OnPointerUp, e);
    // Looked up again after OnPointerUp, whose handler may have destroyed the object. Dragging is
    // not considered, so a drag that ends over its own receiver still clicks.
    if (pressed.Get() && pressed.Get() == over.Get()) {
        // The gap is measured from the previous click, not the first. With a limit of 0.3, clicks
        // on one object at 1.0, 1.25 and 1.5 count 1, 2, 3, and one at 2.0 starts again at 1.
        bool again = m_clickCount > 0 && m_lastClick.Get() == pressed.Get() &&
                     m_time - m_lastClickTime < static_cast<double>(multiClickTime);
        m_clickCount = again ? m_clickCount + 1 : 1;
        m_lastClick = pressed;
        m_lastClickTime = m_time;
        e.clickCount = m_clickCount;
        e.clickTime = m_time;
        Send(pressed.Get(), "OnPointerClick", &PointerReceiver::OnPointerClick, e);
    }
    if (e.dragging) {
        ObjectRef dragged = e.pointerDrag;
        // The drop goes out before the end of the drag, while pointerDrag still names the dragged
        // object for the handler.
        if (dragged) Send(over.Get(), "OnDrop", &PointerReceiver::OnDrop, e);
        Send(dragged.Get(), "OnEndDrag", &PointerReceiver::OnEndDrag, e);
    }
    // Cleared last because the handlers above read these fields.
    e.pointerPress = {};
    e.rawPointerPress = {};
    e.pointerDrag = {};
    e.dragging = false;
}

void EventSystem::Process() {
    World& w = GetWorld();
    const InputState& in = w.Input();
    m_time += static_cast<double>(w.UnscaledDeltaTime());

    PointerEventData& e = m_pointer;
    e.eventSystem = this;
    e.used = false;
    ca::Vec2 pos = in.PointerPosition();
    e.delta = m_havePosition ? pos - e.position : ca::Vec2{};
    e.position = pos;
    m_havePosition = true;
    e.scrollDelta = in.ScrollDelta();

    Graphic* g = Raycast(w, pos);
    e.hit = g ? ObjectRef(&g->gameObject()) : ObjectRef{};
    // Held as handles: a handler may destroy objects (at once, outside a frame).
    ObjectRef hit = e.hit;
    ObjectRef over(ReceiverFor(hit.Get()));

    // Compares receivers, not elements, so moving between the children of one button sends
    // nothing. During OnPointerExit, pointerEnter still holds the old receiver.
    if (over.Get() != e.pointerEnter.Get()) {
        ObjectRef old = e.pointerEnter;
        Send(old.Get(), "OnPointerExit", &PointerReceiver::OnPointerExit, e);
        e.pointerEnter = over;
        Send(over.Get(), "OnPointerEnter", &PointerReceiver::OnPointerEnter, e);
    }

    bool pressed = in.PointerPressedThisFrame();
    bool released = in.PointerReleasedThisFrame();
    // When both edges fall in one frame, the held state tells their order: still held means the
    // press came last. Otherwise the press is handled before the release below, so a tap within a
    // single frame still clicks.
    if (pressed && released && in.PointerHeld()) {
        // Released, then pressed again within the frame.
        Release(over);
        Press(over, hit);
    } else {
        if (pressed) Press(over, hit);
        if (m_pressActive && e.pointerDrag) {
            // The distance must exceed the threshold: with 10 pixels and a press at (100, 100),
            // the point (106, 108) is exactly 10 away and starts nothing. Once begun, a drag lasts
            // until release, even if the pointer returns.
            if (!e.dragging && ca::Vec2::Distance(e.position, e.pressPosition) > dragThreshold) {
                e.dragging = true;
                Send(e.pointerDrag.Get(), "OnBeginDrag", &PointerReceiver::OnBeginDrag, e);
            }
            // The first OnDrag can follow OnBeginDrag in the same frame; a pointer at rest sends
            // none.
            if (e.dragging && e.delta.SqrLength() > 0.f)
                Send(e.pointerDrag.Get(), "OnDrag", &PointerReceiver::OnDrag, e);
        }
        if (released) Release(over);
    }

    if (e.scrollDelta.SqrLength() > 0.f)
        Send(over.Get(), "OnScroll", &PointerReceiver::OnScroll, e);

    // Keys go to whatever is selected at the time (a handler may change it).
    BaseEventData basic;
    basic.eventSystem = this;
    if (in.KeyPressedThisFrame(Key::Enter))
        Send(CurrentSelected(), "OnSubmit", &PointerReceiver::OnSubmit, basic);
    if (in.KeyPressedThisFrame(Key::Escape))
        Send(CurrentSelected(), "OnCancel", &PointerReceiver::OnCancel, basic);
    struct Arrow {
        Key key;
        MoveDirection dir;
        ca::Vec2 v;
    };
    // The y axis points up here, as in canvas space.
    static constexpr Arrow kArrows[] = {{Key::Left, MoveDirection::Left, {-1.f, 0.f}},
                                        {Key::Up, MoveDirection::Up, {0.f, 1.f}},
                                        {Key::Right, MoveDirection::Right, {1.f, 0.f}},
                                        {Key::Down, MoveDirection::Down, {0.f, -1.f}}};
    // Several arrows pressed in one frame each send a move, in table order, and the selection is
    // read anew for each, so a second move goes to the object the first one selected.
    for (const Arrow& a : kArrows) {
        if (!in.KeyPressedThisFrame(a.key)) continue;
        AxisEventData axis;
        axis.eventSystem = this;
        axis.moveDir = a.dir;
        axis.moveVector = a.v;
        Send(CurrentSelected(), "OnMove", &PointerReceiver::OnMove, axis);
    }
}

}  // namespace engine

#include "engine/Builtins.h"

namespace engine {
// Lists the concrete components; Graphic and PointerReceiver are bases for others and are left
// out.
void RegisterUiComponents(TypeRegistry& r) {
    r.Register<EventSystem>();
    r.Register<Canvas>();
    r.Register<UIRect>();
    r.Register<Image>();
    r.Register<RawImage>();
    r.Register<Text>();
    r.Register<CanvasGroup>();
}
}  // namespace engine
