#pragma once
// UI layer: canvases, rectangles, images, texts, canvas groups and the pointer-event
// dispatcher with its selected element.
//
// Layout is 2-D, in canvas units. A canvas covers the whole screen (overlay) or its
// camera's pixel rectangle, scaled from a reference resolution. Every UI object's local
// position, z rotation and x/y scale place it relative to its parent's origin, which is the
// parent rectangle's pivot point; the canvas object itself is the origin of canvas space,
// at the centre of the canvas. Elements draw in hierarchy order (a child over its parent,
// a later sibling over an earlier one); canvases draw in sort order.

#include <array>
#include <string>
#include <vector>

#include "common/Vec.h"
#include "engine/Camera.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace engine {

struct Sprite;
struct Texture;
struct RenderTarget;
class Canvas;
class Graphic;
class EventSystem;

// 2-D affine map: p' = (a x + c y + tx, b x + d y + ty).
struct Affine2 {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    ca::Vec2 Apply(ca::Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // This map after o.
    Affine2 operator*(const Affine2& o) const;
    // False (out unchanged) for a map that flattens the plane.
    bool Inverse(Affine2& out) const;
};

// ---------------------------------------------------------------- layout

enum class RenderMode { Overlay, Camera };

template <>
struct EnumNames<RenderMode> {
    static constexpr std::pair<const char*, RenderMode> kValues[] = {
        {"Overlay", RenderMode::Overlay}, {"Camera", RenderMode::Camera}};
};

// The root of a UI tree. Canvases are not nested: a canvas below another one starts a space
// of its own.
class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
public:
    RenderMode renderMode = RenderMode::Overlay;
    Handle<Camera> camera;  // used in Camera mode; without one the canvas acts as an overlay
    ca::Vec2 referenceResolution{1080.f, 1920.f};
    // 0 scales with the width, 1 with the height, between them a log-lerp of the two.
    float matchWidthOrHeight = 0.f;
    int sortOrder = 0;

    static void DescribeFields(Fields<Canvas>& f);
    void ValidateFields(LoadContext& ctx);

    // The camera that renders this canvas: none for an overlay.
    Camera* RenderCamera() const;
    // Pixels covered: the screen, or the render camera's pixel rectangle.
    Rect PixelRect() const;
    // Pixels per canvas unit.
    float ScaleFactor() const { return ScaleFor(PixelRect()); }
    // The scale this canvas would have over the given pixel rectangle.
    float ScaleFor(const Rect& pixels) const;
    // The canvas in canvas units.
    ca::Vec2 Size() const;
    ca::Vec2 CanvasToScreen(ca::Vec2 canvasPoint) const;

    // Enabled canvases of the world, the one drawn first first: cameras' canvases by camera
    // depth, then overlays; within those by sort order, then creation.
    static std::vector<Canvas*> InDrawOrder(World& world);
    static void InDrawOrder(World& world, std::vector<Canvas*>& out);
    // The active, enabled elements of this canvas in draw order.
    void CollectGraphics(std::vector<Graphic*>& out) const;

    void OnEnable() override;
    void OnDisable() override;
};

// The rectangle of a UI object.
class UIRect : public Component {
    ENGINE_COMPONENT(UIRect)
public:
    ca::Vec2 size{100.f, 100.f};  // canvas units
    ca::Vec2 pivot{0.5f, 0.5f};   // where the object's origin sits in the rectangle (0..1)
    bool stretch = false;         // take the parent rectangle's size instead of size

    static void DescribeFields(Fields<UIRect>& f);

    // The canvas whose space this rectangle lives in (the nearest one above); nullptr if none.
    Canvas* GetCanvas() const;
    // The size in effect: the canvas size on the canvas object, the parent's with stretch.
    ca::Vec2 Size() const;
    ca::Vec2 Pivot() const;
    // The rectangle around the object's origin, in its local units.
    Rect LocalRect() const;
    // Local units to canvas units (identity on the canvas object).
    Affine2 LocalToCanvas() const;

    // A screen pixel to this rectangle's local point, through the given camera's pixel
    // rectangle (none: the whole screen, as for an overlay canvas). False without a canvas or
    // when the rectangle is flattened to nothing.
    bool ScreenPointToLocalPoint(ca::Vec2 screen, const Camera* cam, ca::Vec2& out) const;
    // Corners on the screen through this rectangle's canvas: bottom-left, top-left,
    // top-right, bottom-right. Zeros without a canvas.
    std::array<ca::Vec2, 4> ScreenCorners() const;
    // Whether the screen pixel lies on the rectangle (edges included), through its canvas.
    bool Contains(ca::Vec2 screen) const;

private:
    bool ScreenToLocal(ca::Vec2 screen, const Rect& pixels, ca::Vec2& out) const;
};

// ---------------------------------------------------------------- elements

// Something drawn in a UIRect on its object. Without a UIRect it is neither drawn nor hit.
class Graphic : public Component {
public:
    ca::Rgba color{1.f, 1.f, 1.f, 1.f};
    bool raycastTarget = true;  // the pointer can hit it

    static void DescribeFields(Fields<Graphic>& f);

    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    UIRect* GetRect() const;
    Canvas* GetCanvas() const;
    // The colour drawn: alpha multiplied by the enabled canvas groups above, up to the canvas.
    ca::Rgba EffectiveColor() const;
};

class Image : public Graphic {
    ENGINE_COMPONENT(Image)
public:
    const Sprite* sprite = nullptr;  // none: a plain block of colour

    static void DescribeFields(Fields<Image>& f);
};

class RawImage : public Graphic {
    ENGINE_COMPONENT(RawImage)
public:
    const Texture* texture = nullptr;
    RenderTarget* target = nullptr;  // when set, shown instead of texture
    Rect uvRect{0.f, 0.f, 1.f, 1.f};

    static void DescribeFields(Fields<RawImage>& f);
};

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

template <>
struct EnumNames<TextAlign> {
    static constexpr std::pair<const char*, TextAlign> kValues[] = {
        {"UpperLeft", TextAlign::UpperLeft},       {"UpperCenter", TextAlign::UpperCenter},
        {"UpperRight", TextAlign::UpperRight},     {"MiddleLeft", TextAlign::MiddleLeft},
        {"MiddleCenter", TextAlign::MiddleCenter}, {"MiddleRight", TextAlign::MiddleRight},
        {"LowerLeft", TextAlign::LowerLeft},       {"LowerCenter", TextAlign::LowerCenter},
        {"LowerRight", TextAlign::LowerRight}};
};

class Text : public Graphic {
    ENGINE_COMPONENT(Text)
public:
    Text() { raycastTarget = false; }  // labels rarely take taps; their buttons do

    std::string text;
    int fontSize = 36;  // canvas units
    TextAlign alignment = TextAlign::MiddleCenter;

    static void DescribeFields(Fields<Text>& f);
};

// Fades and switches off the pointer for everything below it.
class CanvasGroup : public Component {
    ENGINE_COMPONENT(CanvasGroup)
public:
    float alpha = 1.f;
    bool interactable = true;    // false: receivers below get no events (they still block)
    bool blocksRaycasts = true;  // false: elements below are not hit at all

    static void DescribeFields(Fields<CanvasGroup>& f);
};

// ---------------------------------------------------------------- events

struct BaseEventData {
    EventSystem* eventSystem = nullptr;
    bool used = false;
    void Use() { used = true; }
};

struct PointerEventData : BaseEventData {
    ca::Vec2 position;       // screen pixels
    ca::Vec2 delta;          // movement since the last frame
    ca::Vec2 pressPosition;  // where the current press began
    ca::Vec2 scrollDelta;
    int clickCount = 0;      // 1 for a click, 2 for a double click, ...
    double clickTime = 0.0;  // unscaled seconds of the last click
    int button = 0;          // primary pointer
    bool dragging = false;
    ObjectRef hit;              // the element under the pointer this frame
    ObjectRef pointerEnter;     // the receiver the pointer is over
    ObjectRef pointerPress;     // the receiver of the current press
    ObjectRef rawPointerPress;  // the element hit by the current press
    ObjectRef pointerDrag;      // the receiver being dragged
};

enum class MoveDirection { None, Left, Up, Right, Down };

struct AxisEventData : BaseEventData {
    MoveDirection moveDir = MoveDirection::None;
    ca::Vec2 moveVector;
};

// Base for components that take pointer and selection events. The receiving object is the
// nearest one, from the element hit up through its parents, that has an enabled receiver;
// each enabled receiver on it gets the event. Handlers do nothing unless overridden.
class PointerReceiver : public Component {
public:
    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
    virtual void OnDrop(PointerEventData&) {}
    virtual void OnScroll(PointerEventData&) {}
    virtual void OnSelect(BaseEventData&) {}
    virtual void OnDeselect(BaseEventData&) {}
    virtual void OnMove(AxisEventData&) {}
    virtual void OnSubmit(BaseEventData&) {}
    virtual void OnCancel(BaseEventData&) {}
};

// Turns each frame's input into pointer and selection events.
//
// Per frame: enter/exit when the receiver under the pointer changes; on a press the selection
// moves to the pressed receiver (none when the press hits no receiver), then down; a drag
// begins once the pointer has moved more than dragThreshold pixels from the press; on release
// up, then click when released over the pressed receiver, then drop and end-drag after a
// drag; scroll to the receiver under the pointer; submit (Enter), cancel (Escape) and move
// (arrow keys) to the selected object.
class EventSystem : public Component {
    ENGINE_COMPONENT(EventSystem)
public:
    float dragThreshold = 10.f;   // pixels
    float multiClickTime = 0.3f;  // unscaled seconds between clicks that count up

    static void DescribeFields(Fields<EventSystem>& f);

    // Turns this frame's input into pointer and selection events (called by the world).
    void Process();
    GameObject* CurrentSelected() const { return m_selected.Get(); }
    // Deselect to the old object, then select to the new one; nothing if unchanged.
    void SetSelected(GameObject* obj);
    // The receiver object the pointer is over (as of the last Process).
    GameObject* Hovered() const { return m_pointer.pointerEnter.Get(); }

    // The topmost element under a screen pixel that takes the pointer; nullptr if none.
    static Graphic* Raycast(World& world, ca::Vec2 screen);

    void OnEnable() override;
    void OnDisable() override;

private:
    template <class Data>
    void Send(GameObject* target, const char* hook, void (PointerReceiver::*handler)(Data&),
              Data& data);
    void Press(ObjectRef over, ObjectRef hit);
    void Release(ObjectRef over);

    ObjectRef m_selected;
    bool m_selecting = false;
    PointerEventData m_pointer;
    bool m_pressActive = false;
    bool m_havePosition = false;
    double m_time = 0.0;  // unscaled seconds this system has run
    ObjectRef m_lastClick;
    double m_lastClickTime = 0.0;
    int m_clickCount = 0;
};

}  // namespace engine
