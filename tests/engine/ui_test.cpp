// UI layer: canvas mapping, hit testing and the pointer-event dispatcher, driven through
// whole frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/Ui.h"
#include "engine/World.h"

namespace {
// A component the set-up just added; a test fails rather than dereferencing null.
template <class T>
T& Need(T* p) {
    // An exception leaving the test body is reported by GoogleTest as a failure of that test, and
    // the other tests go on.
    if (!p) throw std::logic_error("missing component in the test set-up");
    return *p;
}
}  // namespace

namespace {

using namespace engine;
using ca::Vec2;

// %g drops trailing zeros, so whole numbers print without a decimal point and the expected strings
// can say "(340,960)".
std::string Fmt(Vec2 v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%g,%g)", static_cast<double>(v.x), static_cast<double>(v.y));
    return buf;
}

// Writes every event it gets as "Object:event".
class Recorder : public PointerReceiver {
    ENGINE_COMPONENT(Recorder)
public:
    // Borrowed, not owned. It must be set before the first event arrives, because Add uses it
    // unchecked; Button does so as it adds the component.
    std::vector<std::string>* log = nullptr;

    void Add(const std::string& what) { log->push_back(gameObject().Name() + ":" + what); }
    void OnPointerEnter(PointerEventData&) override { Add("enter"); }
    void OnPointerExit(PointerEventData&) override { Add("exit"); }
    // The position is in screen pixels, not canvas units: a press on A at canvas (-200, 0) is
    // logged as (340,960).
    void OnPointerDown(PointerEventData& e) override { Add("down" + Fmt(e.pressPosition)); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData& e) override {
        Add("click" + std::to_string(e.clickCount));
    }
    void OnBeginDrag(PointerEventData& e) override {
        // The suffix appears if the dragging flag is not yet set when this is called. The drag
        // test expects plain "begindrag", so the dispatcher has to set the flag first.
        Add(std::string("begindrag") + (e.dragging ? "" : "(not dragging)"));
    }
    void OnDrag(PointerEventData& e) override { Add("drag" + Fmt(e.delta)); }
    void OnEndDrag(PointerEventData&) override { Add("enddrag"); }
    void OnDrop(PointerEventData& e) override {
        // pointerDrag is the object being dragged, while the logged name before the colon is the
        // object it was dropped on.
        Add("drop from " + (e.pointerDrag ? e.pointerDrag->Name() : std::string("none")));
    }
    void OnScroll(PointerEventData& e) override { Add("scroll" + Fmt(e.scrollDelta)); }
    void OnSelect(BaseEventData&) override { Add("select"); }
    void OnDeselect(BaseEventData&) override { Add("deselect"); }
    void OnMove(AxisEventData& e) override { Add("move" + Fmt(e.moveVector)); }
    void OnSubmit(BaseEventData&) override { Add("submit"); }
    void OnCancel(BaseEventData&) override { Add("cancel"); }
};

// Fails on a click and handles no other event, to show that one throwing receiver does not stop
// the rest.
class Thrower : public PointerReceiver {
    ENGINE_COMPONENT(Thrower)
public:
    void OnPointerClick(PointerEventData&) override { throw std::runtime_error("boom"); }
};

// Makes a child with a rectangle and an Image, so a raycast can hit it. Position and size are in
// the parent's units. Order of calls matters: among siblings the later one lies on top.
GameObject& AddElement(World& w, const char* name, GameObject& parent, Vec2 pos, Vec2 size) {
    GameObject& o = w.CreateObject(name, &parent);
    o.SetLocalPosition({pos.x, pos.y, 0.f});
    o.AddComponent<UIRect>()->size = size;
    o.AddComponent<Image>();
    return o;
}

// ---------------------------------------------------------------- mapping

struct MapCase {
    const char* name;
    int screenW, screenH;
    // 0 scales by width, 1 by height, and values between blend the two scales in log space.
    float match;
    bool cameraCanvas;  // drawn by a camera filling the middle half of the screen's height
    bool child;         // map into a child at (100, 200), turned 90 degrees, scaled 2
    // The input point in screen pixels; the two fields after it are the expected local point in
    // units and the expected canvas scale in pixels per unit.
    Vec2 screen;
    Vec2 local;
    float scale;
};

// GoogleTest finds this by argument type and prints the case name in a failure instead of a dump
// of the bytes.
void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.name;
}

class UiMapping : public ::testing::TestWithParam<MapCase> {};

// Builds one canvas per case and maps a screen point back into it, undoing the viewport, the
// canvas scale and, where there is one, the child's own transform.
TEST_P(UiMapping, ScreenPointToLocalPoint) {
    const MapCase& c = GetParam();
    World w;
    w.SetScreenSize(c.screenW, c.screenH);
    Camera* cam = nullptr;
    if (c.cameraCanvas) {
        cam = w.CreateObject("UICam").AddComponent<Camera>();
        // The values are x, y, width and height as fractions of the screen. In
        // CameraCanvasByHeight the 960 rows covered stand for 1920 units, a scale of 0.5; 1080 px
        // are then 2160 units wide, which puts the lower left corner at (-1080, -960).
        cam->viewport = {0.f, 0.25f, 1.f, 0.5f};
    }
    GameObject& root = w.CreateObject("Canvas");
    Canvas* canvas = root.AddComponent<Canvas>();
    canvas->matchWidthOrHeight = c.match;
    if (cam) {
        canvas->renderMode = RenderMode::Camera;
        canvas->camera = cam;
    }
    UIRect* rect = root.AddComponent<UIRect>();
    if (c.child) {
        GameObject& ch = AddElement(w, "Child", root, {100.f, 200.f}, {50.f, 50.f});
        ch.SetLocalEulerAngles({0.f, 0.f, 90.f});
        ch.SetLocalScale({2.f, 2.f, 1.f});
        // From here the child's rectangle is the one mapped into. Screen (640, 1180) is canvas
        // (100, 220); less the child's position that is (0, 20), turned back by 90 degrees (20,
        // 0), and divided by the scale of 2 gives (10, 0).
        rect = ch.GetComponent<UIRect>();
    }
    // The reference size is 1080x1920. For HalfSizeScreen the scale is 540 / 1080 = 0.5, so screen
    // x 320, 50 px right of the centre at 270, is local x 100.
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5f);
    // cam is null for the overlay cases, so this also checks that such a canvas reports no camera.
    EXPECT_EQ(canvas->RenderCamera(), cam);

    Vec2 local;
    // Fatal, because a failed mapping leaves the output unwritten and comparing it would mean
    // nothing.
    ASSERT_TRUE(rect->ScreenPointToLocalPoint(c.screen, canvas->RenderCamera(), local));
    EXPECT_NEAR(local.x, c.local.x, 1e-3f);
    EXPECT_NEAR(local.y, c.local.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiMapping,
    ::testing::Values(
        MapCase{"ReferenceCentre", 1080, 1920, 0.f, false, false, {540, 960}, {0, 0}, 1.f},
        MapCase{"ReferenceCorner", 1080, 1920, 0.f, false, false, {0, 0}, {-540, -960}, 1.f},
        MapCase{"HalfSizeScreen", 540, 960, 0.f, false, false, {320, 480}, {100, 0}, 0.5f},
        MapCase{"TallScreenByWidth", 1080, 2340, 0.f, false, false, {0, 0}, {-540, -1170}, 1.f},
        // 2340 / 1920 = 1.21875 pixels per unit; 1080 px are 886.15 units wide.
        MapCase{"TallScreenByHeight",
                1080,
                2340,
                1.f,
                false,
                false,
                {0, 0},
                {-443.0769f, -960},
                1.21875f},
        // Half-way in log space between 1 (width) and 2 (height): sqrt(2).
        MapCase{"LogLerpMatch",
                1080,
                3840,
                0.5f,
                false,
                false,
                {540 + 141.42136f, 1920},
                {100, 0},
                1.4142136f},
        MapCase{"TurnedScaledChild", 1080, 1920, 0.f, false, true, {640, 1180}, {10, 0}, 1.f},
        // The camera covers y 480..1440: its centre is the canvas origin.
        MapCase{"CameraCanvasCentre", 1080, 1920, 0.f, true, false, {540, 960}, {0, 0}, 1.f},
        MapCase{"CameraCanvasCorner", 1080, 1920, 0.f, true, false, {0, 480}, {-540, -480}, 1.f},
        MapCase{
            "CameraCanvasByHeight", 1080, 1920, 1.f, true, false, {0, 480}, {-1080, -960}, 0.5f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(UiRect, CornersFollowPivotAndMappingFailsWithoutCanvasOrScale) {
    World w;
    w.SetScreenSize(540, 960);  // half the reference: 0.5 px per unit
    GameObject& root = w.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    GameObject& e = AddElement(w, "E", root, {100.f, 0.f}, {200.f, 100.f});
    UIRect* r = e.GetComponent<UIRect>();
    r->pivot = {0.f, 1.f};  // the origin is the top-left corner
    auto c = r->ScreenCorners();
    // Canvas x 100..300, y -100..0 -> screen 320..420, 430..480.
    const Vec2 want[4] = {{320, 430}, {320, 480}, {420, 480}, {420, 430}};
    // The corners run clockwise from the lower left, with y pointing up. With the screen centre at
    // (270, 480), canvas x 100 becomes 270 + 50 = 320 and canvas y -100 becomes 480 - 50 = 430.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[static_cast<size_t>(i)].x, want[i].x, 1e-3f) << i;
        EXPECT_NEAR(c[static_cast<size_t>(i)].y, want[i].y, 1e-3f) << i;
    }
    // One point just inside the left edge at 320, then one just outside it, then one just above
    // the top edge at 480.
    EXPECT_TRUE(r->Contains({321, 431}));
    EXPECT_FALSE(r->Contains({319, 431}));
    EXPECT_FALSE(r->Contains({321, 481}));

    // A stretched child takes its parent's size.
    GameObject& fill = AddElement(w, "Fill", e, {0.f, 0.f}, {1.f, 1.f});
    // Stretch overrides the 1x1 size given above.
    fill.GetComponent<UIRect>()->stretch = true;
    EXPECT_EQ(fill.GetComponent<UIRect>()->Size(), Vec2(200.f, 100.f));

    // A marker value: both failing calls below must return false and leave it as it is.
    Vec2 out{7.f, 7.f};
    // A scale of zero flattens the rectangle to a line, so the transform has no inverse and a
    // screen point has no single local point.
    e.SetLocalScale({0.f, 1.f, 1.f});
    EXPECT_FALSE(r->ScreenPointToLocalPoint({10, 10}, nullptr, out));
    // This object has no canvas above it, so there is no scale to map with.
    GameObject& loose = w.CreateObject("Loose");
    EXPECT_FALSE(loose.AddComponent<UIRect>()->ScreenPointToLocalPoint({10, 10}, nullptr, out));
    EXPECT_EQ(out, Vec2(7.f, 7.f));
}

// ---------------------------------------------------------------- hit testing

// Low canvas (sort 0): Panel 400x400 with child Icon 100x100, then Cover 200x200, all
// centred. High canvas (sort 5, made first): Popup 50x50 at (150, 150).
struct HitScene {
    // The world owns the objects, and the pointers below stay usable as long as it lives.
    World w;
    GameObject* low = nullptr;
    GameObject* high = nullptr;
    GameObject *panel = nullptr, *icon = nullptr, *cover = nullptr, *popup = nullptr;

    HitScene() {
        // Being made first, High cannot owe its place on top to creation order; the sort order has
        // to do it.
        high = &w.CreateObject("High");
        high->AddComponent<Canvas>()->sortOrder = 5;
        low = &w.CreateObject("Low");
        low->AddComponent<Canvas>();
        panel = &AddElement(w, "Panel", *low, {0, 0}, {400, 400});
        icon = &AddElement(w, "Icon", *panel, {0, 0}, {100, 100});
        cover = &AddElement(w, "Cover", *low, {0, 0}, {200, 200});
        // Covers 125 to 175 on both axes: inside Panel, which reaches 200, but outside Cover,
        // which ends at 100. With Popup out of the way the next hit there is therefore Panel.
        popup = &AddElement(w, "Popup", *high, {150, 150}, {50, 50});
    }
    // Expects an object from AddElement, which gives each one an Image; the result is used
    // unchecked.
    static Image* Img(GameObject* o) { return o->GetComponent<Image>(); }
    // A camera canvas of sort order 10 with an element "Far" over the popup.
    void AddCameraCanvas(bool withCamera) {
        GameObject& o = w.CreateObject("CamCanvas");
        Canvas* cv = o.AddComponent<Canvas>();
        cv->renderMode = RenderMode::Camera;
        // Higher than High's 5, so sort order alone would put Far on top. With a camera it still
        // loses to Popup, because overlay canvases lie over camera canvases; without a camera the
        // canvas counts as an overlay and its 10 wins.
        cv->sortOrder = 10;
        if (withCamera) cv->camera = w.CreateObject("UICam").AddComponent<Camera>();
        AddElement(w, "Far", o, {150, 150}, {50, 50});
    }
};

struct HitCase {
    const char* name;
    // Alters a freshly built scene before the raycast, so no case sees another's changes.
    std::function<void(HitScene&)> change;
    Vec2 screen;
    const char* expected;  // "" for nothing
};

void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

class UiHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(UiHit, TopmostTarget) {
    HitScene s;
    GetParam().change(s);
    // Static and given just the world: no EventSystem component and no frame is needed for a hit
    // test. A miss returns null, which the next line turns into the empty name.
    Graphic* g = EventSystem::Raycast(s.w, GetParam().screen);
    EXPECT_EQ(g ? g->gameObject().Name() : std::string(), GetParam().expected);
}

// The middle of a 1080x1920 screen, where Panel, Icon and Cover all overlap.
const Vec2 kCentre{540, 960};
// The centre of Popup: 540 + 150 and 960 + 150.
const Vec2 kPopupPoint{690, 1110};

INSTANTIATE_TEST_SUITE_P(
    Cases, UiHit,
    ::testing::Values(
        HitCase{"LaterSiblingOnTop", [](HitScene&) {}, kCentre, "Cover"},
        HitCase{"ChildOverParent",
                [](HitScene& s) { HitScene::Img(s.cover)->raycastTarget = false; }, kCentre,
                "Icon"},
        HitCase{"InactiveAndDisabledSkipped",
                [](HitScene& s) {
                    // Two ways of dropping out: Cover's whole object is inactive, while Icon stays
                    // active with just its Image switched off.
                    s.cover->SetActive(false);
                    HitScene::Img(s.icon)->SetEnabled(false);
                },
                kCentre, "Panel"},
        HitCase{"TextIsNoTargetByDefault",
                [](HitScene& s) {
                    s.cover->SetActive(false);
                    // With the Image off, the Text is the one enabled graphic on Icon. Its
                    // raycastTarget starts out false, so the hit falls through to Panel.
                    s.icon->GetComponent<Image>()->SetEnabled(false);
                    s.icon->AddComponent<Text>();
                },
                kCentre, "Panel"},
        HitCase{"GroupStopsItsSubtree",
                [](HitScene& s) { s.panel->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
                {540 + 150, 960},
                ""},
        HitCase{"GroupLeavesOthers",
                [](HitScene& s) { s.panel->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
                kCentre, "Cover"},
        HitCase{"GroupOnCanvasParent",
                [](HitScene& s) {
                    // The group sits above the canvas, not inside it, and must still block what
                    // the canvas holds.
                    GameObject& holder = s.w.CreateObject("Holder");
                    holder.AddComponent<CanvasGroup>()->blocksRaycasts = false;
                    s.low->SetParent(&holder);
                },
                kCentre, ""},
        HitCase{"HigherSortOrderWins", [](HitScene&) {}, kPopupPoint, "Popup"},
        HitCase{"LowerSortOrderLoses",
                [](HitScene& s) { Need(s.high->GetComponent<Canvas>()).sortOrder = -1; }, kPopupPoint,
                "Panel"},
        HitCase{"OverlayOverCameraCanvas", [](HitScene& s) { s.AddCameraCanvas(true); },
                kPopupPoint, "Popup"},
        HitCase{"CameraCanvasWithoutCameraIsAnOverlay",
                [](HitScene& s) { s.AddCameraCanvas(false); }, kPopupPoint, "Far"},
        HitCase{"DisabledCanvas",
                [](HitScene& s) { Need(s.high->GetComponent<Canvas>()).SetEnabled(false); }, kPopupPoint,
                "Panel"},
        HitCase{"NothingThere", [](HitScene&) {}, {10, 10}, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- events

// A canvas with buttons A (left) and B (right), each 200x200, and a plain backdrop image
// without a receiver at the bottom.
class UiEvents : public ::testing::Test {
protected:
    void SetUp() override {
        es = w.CreateObject("Events").AddComponent<EventSystem>();
        canvas = &w.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        a = &Button("A", {-200, 0});
        b = &Button("B", {200, 0});
        AddElement(w, "Backdrop", *canvas, {0, -600}, {1080, 200});
    }
    // Both buttons write into the one log, so its order is the order of dispatch across objects.
    GameObject& Button(const char* name, Vec2 pos) {
        GameObject& o = AddElement(w, name, *canvas, pos, {200, 200});
        o.AddComponent<Recorder>()->log = &log;
        return o;
    }
    // Holds for a 1080x1920 screen at scale 1, where the canvas origin is the screen centre.
    static Vec2 Screen(Vec2 canvasPoint) { return canvasPoint + Vec2{540, 960}; }

    // Input calls only queue what happened; the events go out when a frame runs. That is why each
    // helper below ends its input with a frame. The step length matters to the click timing.
    void Frame(float dt = 0.05f) { w.Step(dt); }
    void Move(Vec2 p) {
        w.Input().SetPointerPosition(Screen(p));
        Frame();
    }
    void Press(Vec2 p) {
        w.Input().PressPointer(Screen(p));
        Frame();
    }
    void Release(Vec2 p) {
        w.Input().ReleasePointer(Screen(p));
        Frame();
    }
    // Takes two frames, one for the press and one for the release.
    void Tap(Vec2 p) {
        Press(p);
        Release(p);
    }
    void PressKey(engine::Key k) {
        w.Input().PressKey(k);
        Frame();
        // Let go after the frame that handled the press, so the key is not still held during the
        // next test step.
        w.Input().ReleaseKey(k);
    }
    // Hands over what was logged since the last call and empties the log. The vector is swapped,
    // not replaced, so the pointers in the Recorders stay good.
    std::vector<std::string> Take() {
        std::vector<std::string> r;
        r.swap(log);
        return r;
    }
    using Events = std::vector<std::string>;

    World w;
    EventSystem* es = nullptr;
    GameObject* canvas = nullptr;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    std::vector<std::string> log;
    // kEmpty hits no graphic at all, while kBackdrop hits an image that has no receiver; both must
    // behave as nothing.
    const Vec2 kA{-200, 0}, kB{200, 0}, kEmpty{0, 600}, kBackdrop{0, -600};
};

TEST_F(UiEvents, ClickCountsRepeatedClicksWithinTheWindow) {
    Move(kA);
    // Throws away the enter event, so the list below starts with the press.
    Take();
    Tap(kA);
    EXPECT_EQ(Take(), (Events{"A:select", "A:down(340,960)", "A:up", "A:click1"}));

    // Each tap takes two 0.05 s frames; the clicks are 0.1 s apart unless we wait.
    struct Step {
        int waitFrames;
        Vec2 where;
        const char* click;
    };
    const Step steps[] = {
        {0, kA, "A:click2"},  // 0.1 s after the first
        {1, kA, "A:click3"},  // 0.15 s
        {6, kA, "A:click1"},  // 0.4 s: too late
        {0, kB, "B:click1"},  // another object starts over
        {0, kA, "A:click1"},  // and so does coming back
    };
    for (const Step& s : steps) {
        // Six waiting frames add 0.3 s to the 0.1 s between taps, giving the 0.4 s that is too
        // late.
        for (int i = 0; i < s.waitFrames; ++i) Frame();
        Tap(s.where);
        Events got = Take();
        // Fatal, since back() on an empty list is undefined.
        ASSERT_FALSE(got.empty());
        // The click comes last in a tap. Comparing just that leaves out the enter, exit and select
        // lines that a change of object adds.
        EXPECT_EQ(got.back(), s.click);
    }
}

TEST_F(UiEvents, ReleaseElsewhereGivesUpButNoClick) {
    // B is 400 px away, far past the usual threshold.
    es->dragThreshold = 1000.f;  // the jump to B is no drag here
    Press(kA);
    Release(kB);
    // The release goes to A, which took the press, although the pointer is over B. B gets neither
    // an up nor a click.
    EXPECT_EQ(Take(),
              (Events{"A:enter", "A:select", "A:down(340,960)", "A:exit", "B:enter", "A:up"}));
    // The next click on A is a first click again: nothing was clicked in between.
    Tap(kA);
    EXPECT_EQ(Take().back(), "A:click1");
}

TEST_F(UiEvents, PressMovesSelectionAndPressOnNothingClearsIt) {
    Tap(kA);
    EXPECT_EQ(es->CurrentSelected(), a);
    Take();
    Tap(kB);
    EXPECT_EQ(es->CurrentSelected(), b);
    // Hover changes come first, then the selection moves, old object before new, and the press
    // itself follows.
    EXPECT_EQ(Take(), (Events{"A:exit", "B:enter", "A:deselect", "B:select", "B:down(740,960)",
                              "B:up", "B:click1"}));
    // Keys go to the selected object.
    PressKey(engine::Key::Enter);
    PressKey(engine::Key::Escape);
    PressKey(engine::Key::Left);
    EXPECT_EQ(Take(), (Events{"B:submit", "B:cancel", "B:move(-1,0)"}));

    // A plain image without a receiver counts as nothing.
    Tap(kBackdrop);
    // The backdrop is hit, but with no receiver on it the press clears the selection as a press on
    // empty space does.
    EXPECT_EQ(es->CurrentSelected(), nullptr);
    EXPECT_EQ(Take(), (Events{"B:exit", "B:deselect"}));
    PressKey(engine::Key::Enter);
    EXPECT_EQ(Take(), Events{});

    // Selecting from code sends the same events; selecting the same object again sends none.
    es->SetSelected(a);
    es->SetSelected(a);
    // The pointer goes from the backdrop to empty space. Neither has a receiver, so no enter or
    // exit lines join the two selection events.
    Tap(kEmpty);
    EXPECT_EQ(Take(), (Events{"A:select", "A:deselect"}));
}

TEST_F(UiEvents, DragBeginsPastTheThresholdAndDropsOnTheTarget) {
    Press(kA);
    Take();
    Move(kA + Vec2{6, 0});  // within 10 px of the press
    EXPECT_EQ(Take(), Events{});
    Move(kA + Vec2{30, 0});
    // The drag starts at 30 px from the press, but the delta counts from the previous frame's
    // position: 30 - 6 = 24.
    EXPECT_EQ(Take(), (Events{"A:begindrag", "A:drag(24,0)"}));
    Frame();  // no movement: no drag step
    Move(kB);
    Release(kB);
    // The last step runs from x -170 to 200, hence 370. Enter and exit still follow the pointer
    // during a drag. On release the order is up, drop on the object below, then enddrag, and A
    // gets no click.
    EXPECT_EQ(Take(),
              (Events{"A:exit", "B:enter", "A:drag(370,0)", "A:up", "B:drop from A", "A:enddrag"}));
    // The drag is over: moving on gives no more drag steps.
    Move(kEmpty);
    EXPECT_EQ(Take(), Events{"B:exit"});
}

TEST_F(UiEvents, EnterExitFollowTheReceiverAndScrollGoesUnderThePointer) {
    // A child element without a receiver belongs to its button.
    GameObject& label = AddElement(w, "Label", *a, {50, 0}, {40, 40});
    // Starts off the buttons, so that reaching A gives an enter event.
    Move(kEmpty);
    Move(kA);
    Move(kA + Vec2{50, 0});  // over the label: still A
    // The raycast returns the label's own Image; it is the dispatcher that goes up to the button's
    // receiver. So moving onto the label gives no exit and enter pair in the list below.
    EXPECT_EQ(label.GetComponent<Image>(), EventSystem::Raycast(w, Screen(kA + Vec2{50, 0})));
    Move(kB);
    // Needs no press and no selection: the scroll goes to B because the pointer is there.
    w.Input().AddScroll({0, -3});
    Frame();
    Move(kEmpty);
    EXPECT_EQ(Take(), (Events{"A:enter", "A:exit", "B:enter", "B:scroll(0,-3)", "B:exit"}));
    EXPECT_EQ(es->Hovered(), nullptr);
}

TEST_F(UiEvents, GroupThatIsNotInteractableSwallowsEvents) {
    a->AddComponent<CanvasGroup>()->interactable = false;
    // Nothing at all arrives, not even enter or select.
    Tap(kA);
    EXPECT_EQ(Take(), Events{});
    // The button still takes the hit, so nothing behind it gets the press either.
    EXPECT_EQ(EventSystem::Raycast(w, Screen(kA))->gameObject().Name(), "A");
    a->GetComponent<CanvasGroup>()->interactable = true;
    Tap(kA);
    // Still the first click, though this tap follows at once: the swallowed one was not counted.
    EXPECT_EQ(Take().back(), "A:click1");
}

TEST_F(UiEvents, HandlerExceptionIsLoggedAndTheOthersStillRun) {
    // C ends up with three receivers in this order: Button's Recorder, the Thrower and a second
    // Recorder.
    GameObject& c = Button("C", {0, 300});
    c.AddComponent<Thrower>();
    c.AddComponent<Recorder>()->log = &log;  // a second receiver after the throwing one
    // Made before the tap so that it catches the error logged during it.
    LogCapture capture;
    Tap({0, 300});
    EXPECT_EQ(
        capture.Errors(),
        std::vector<std::string>{"exception in OnPointerClick of Thrower on \"Canvas/C\": boom"});
    Events got = Take();
    // Two lines, one per Recorder, so the receiver after the throwing one was reached too.
    EXPECT_EQ(std::count(got.begin(), got.end(), "C:click1"), 2);
    Tap({0, 300});
    // One more error for the second tap: the throwing receiver stays in use and is reported again.
    EXPECT_EQ(capture.Errors().size(), 2u);
}

TEST_F(UiEvents, ReleaseAndNewPressInOneFrame) {
    Press(kA);
    Take();
    // Released over A, then pressed again over A before the frame ran.
    w.Input().ReleasePointer(Screen(kA));
    // Both changes wait for the same frame and must be handled in the order they came; looking at
    // the final button state alone would miss the release. A is already selected and hovered, so
    // neither event repeats.
    w.Input().PressPointer(Screen(kA));
    Frame();
    EXPECT_EQ(Take(), (Events{"A:up", "A:click1", "A:down(340,960)"}));
    Release(kA);
    // The two releases are one frame, 0.05 s, apart, so the second click counts on from the first.
    EXPECT_EQ(Take(), (Events{"A:up", "A:click2"}));
}

// ---------------------------------------------------------------- scene files

TEST(UiScene, FieldsLoadFromSceneFiles) {
    World w;
    // The content folder is not read here, as the scene names no template file.
    SceneLoader loader(w, ".");
    loader.LoadSceneText(R"({
      "assets": { "renderTargets": [ { "name": "blur", "width": 64, "height": 32 } ] },
      "objects": [
        { "name": "Events", "components": [ { "type": "EventSystem", "dragThreshold": 4 } ] },
        { "name": "Cam", "components": [ { "type": "Camera", "viewport": [0, 0.25, 1, 0.5],
            "isMain": true, "fieldOfView": 40, "clearMode": "DepthOnly" } ] },
        { "name": "Canvas", "components": [
            { "type": "Canvas", "renderMode": "Camera", "camera": "/Cam", "sortOrder": 3,
              "matchWidthOrHeight": 1 },
            { "type": "UIRect" } ],
          "children": [
            { "name": "Group", "position": [10, 20, 0], "components": [
                { "type": "UIRect", "size": [300, 40], "pivot": [0, 0] },
                { "type": "CanvasGroup", "alpha": 0.5, "blocksRaycasts": false },
                { "type": "Image", "color": [1, 0, 0, 0.5], "raycastTarget": false },
                { "type": "RawImage", "target": "blur", "uvRect": [0, 0, 0.5, 1] },
                { "type": "Text", "text": "12", "fontSize": 48, "alignment": "LowerRight" } ] }
          ] }
      ] })",
                         "ui.json");
    EXPECT_EQ(w.FindObject("Events")->GetComponent<EventSystem>()->dragThreshold, 4.f);
    Camera* cam = w.FindObject("Cam")->GetComponent<Camera>();
    // Chosen through "isMain" in the file.
    EXPECT_EQ(Camera::Main(w), cam);
    EXPECT_EQ(cam->viewport, Rect(0, 0.25f, 1, 0.5f));
    EXPECT_EQ(cam->clearMode, ClearMode::DepthOnly);
    Canvas* cv = w.FindObject("Canvas")->GetComponent<Canvas>();
    // The camera is given by its object path and ends up as a pointer to the component on that
    // object.
    EXPECT_EQ(cv->RenderCamera(), cam);
    EXPECT_EQ(cv->sortOrder, 3);
    // The viewport's 0.25 and 0.5 of 1920 rows are 480 and 960.
    EXPECT_EQ(cv->PixelRect(), Rect(0, 480, 1080, 960));
    // Matching by height uses the camera's 960 px, not the full screen: 960 / 1920 = 0.5.
    EXPECT_FLOAT_EQ(cv->ScaleFactor(), 0.5f);

    GameObject* g = w.FindObject("Canvas/Group");
    // A pivot of (0, 0) puts the origin at the lower left corner. The position (10, 20) belongs to
    // the object and does not show in the local rectangle.
    EXPECT_EQ(g->GetComponent<UIRect>()->LocalRect(), Rect(0, 0, 300, 40));
    EXPECT_FALSE(g->GetComponent<CanvasGroup>()->blocksRaycasts);
    Image* img = g->GetComponent<Image>();
    EXPECT_FALSE(img->raycastTarget);
    EXPECT_FLOAT_EQ(img->EffectiveColor().a, 0.25f);  // 0.5 of the image, 0.5 of the group
    RawImage* raw = g->GetComponent<RawImage>();
    // "blur" is looked up by name among the render targets declared at the top of the scene.
    ASSERT_NE(raw->target, nullptr);
    EXPECT_EQ(raw->target->width, 64);
    EXPECT_EQ(raw->uvRect, Rect(0, 0, 0.5f, 1));
    Text* txt = g->GetComponent<Text>();
    EXPECT_EQ(txt->text, "12");
    EXPECT_EQ(txt->fontSize, 48);
    EXPECT_EQ(txt->alignment, TextAlign::LowerRight);
    // The file does not mention this field for the Text, so this is its default.
    EXPECT_FALSE(txt->raycastTarget);

    std::vector<Graphic*> drawn;
    cv->CollectGraphics(drawn);
    // Image, RawImage and Text on the one object each count. The switched-off raycastTarget and
    // the group's blocksRaycasts affect hits, not drawing.
    EXPECT_EQ(drawn.size(), 3u);
}

TEST(UiScene, BadValuesNameTheField) {
    struct Bad {
        // A whole component object in JSON, placed into the scene text below; field is the name
        // the error must mention.
        const char* component;
        const char* field;
    };
    // A match above 1, a reference width of zero, a zero field of view, a far plane nearer than
    // the near one, and an unknown enum name. Where two fields disagree, as with the planes, the
    // error names farClip.
    const Bad cases[] = {
        {R"({ "type": "Canvas", "matchWidthOrHeight": 2 })", "matchWidthOrHeight"},
        {R"({ "type": "Canvas", "referenceResolution": [0, 1920] })", "referenceResolution"},
        {R"({ "type": "Camera", "fieldOfView": 0 })", "fieldOfView"},
        {R"({ "type": "Camera", "nearClip": 5, "farClip": 1 })", "farClip"},
        {R"({ "type": "Text", "alignment": "Middle" })", "alignment"},
    };
    for (const Bad& c : cases) {
        // A new world for each case keeps them independent.
        World w;
        SceneLoader loader(w, ".");
        std::string text = std::string(R"({ "objects": [ { "name": "X", "components": [ )") +
                           c.component + "] } ] }";
        try {
            loader.LoadSceneText(text, "bad.json");
            // Reached if no exception came. The failure is not fatal, so the remaining cases still
            // run.
            ADD_FAILURE() << c.component << " loaded";
        } catch (const SceneError& e) {
            // Looks for the field name and not the full wording, so the messages may be rephrased
            // as long as they keep "field " in front of the name.
            EXPECT_NE(std::string(e.what()).find(std::string("field ") + c.field),
                      std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
