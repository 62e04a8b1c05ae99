// Screens and their registry, the countdown, the image tweens and the UI listener.

#include <gtest/gtest.h>

#include "crowd/AIPlayer.h"
#include "crowd/Player.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "flow/GameMain.h"
#include "flow/ImageEffects.h"
#include "flow/Screens.h"
#include "flow/UIManage.h"
#include "support/GameScene.h"

using namespace ca;
using testsupport::GameScene;

namespace {

// Counts its calls and then hands the parameter on to the base class, so a test can tell which of
// two screens the registry chose.
class PlainScreen : public UIBase {
    ENGINE_COMPONENT(PlainScreen)
public:
    int shows = 0;
    void Show(const std::any& p) override {
        ++shows;
        UIBase::Show(p);
    }
};

// The registry is one instance shared by the process, while each test has its own world. Resetting
// in TearDown empties it before the fixture's world and its screens are destroyed.
struct Registry : ::testing::Test {
    void SetUp() override { UIManage::Instance()->Reset(); }
    void TearDown() override { UIManage::Instance()->Reset(); }
    PlainScreen& Screen(const char* name, UIFlag flag) {
        engine::GameObject& o = world.CreateObject(name);
        // The object is inactive while the component is added, so the flag can be set before the
        // first activation registers the screen under it.
        o.SetActive(false);
        auto* s = o.AddComponent<PlainScreen>();
        s->m_UIFlag = flag;
        o.SetActive(true);  // first activation: registers, then hides itself
        return *s;
    }
    // Declared before the world and therefore destroyed after it, so the capture is still there
    // while the world is torn down.
    engine::LogCapture log;
    engine::World world;
};

}  // namespace

TEST_F(Registry, FirstScreenOfAFlagWinsAndMissingFlagsLogOneLine) {
    EXPECT_EQ(UIManage::Instance(), UIManage::Instance());
    PlainScreen& first = Screen("A", UIFlag::Gaming);
    PlainScreen& second = Screen("B", UIFlag::Gaming);
    EXPECT_FALSE(first.gameObject().ActiveSelf()) << "screens hide themselves after registering";
    EXPECT_FALSE(second.gameObject().ActiveSelf());
    // The second screen with the same flag is refused with an error line and not an exception, and
    // the first one keeps its place.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"UIManage RegsitUI, already contain flag : Gaming"}));
    UIManage::Instance()->Show(UIFlag::Gaming, 3.f);
    EXPECT_EQ(first.shows, 1);
    EXPECT_EQ(second.shows, 0);
    EXPECT_TRUE(first.gameObject().ActiveSelf());
    UIManage::Instance()->Show(UIFlag::Gaming, 3.f);
    EXPECT_EQ(first.shows, 2) << "showing a shown screen runs Show again";
    log.Clear();
    // Neither flag was registered. Showing or hiding it logs one line each and otherwise returns
    // normally.
    UIManage::Instance()->Show(UIFlag::MainList);
    UIManage::Instance()->Hide(UIFlag::Result);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"UIManage Show, not contain flag : MainList",
                                                      "UIManage Hide, not contain flag : Result"}));
}

TEST(Countdown, FormatsAndEndsTheRoundOnce) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{60.f, "60"}, {59.5f, "60"}, {59.49f, "59"}, {9.5f, "10"}, {9.4f, "09"}, {0.49f, "00"}, {0.f, "00"}};
    // The number is rounded to the nearest second and padded to two digits: 59.49 gives "59", 59.5
    // gives "60" and 9.4 gives "09". "00" therefore already appears with just under half a second
    // left.
    for (const Case& c : cases) EXPECT_EQ(UI_Gameing::Format00(c.seconds), c.text) << c.seconds;

    GameScene s(8);
    s.RunToPlay();
    // Nobody moves, so the round runs to its time-out.
    s.player().m_nSpeed = 0.f;
    for (AIPlayer* e : s.Enemies()) {
        e->m_nSpeed = 0.f;
        e->m_nCheckTimeLen = 1e9f;
    }
    auto& screen = *s.world().FindObject("UI/Gaming")->GetComponent<UI_Gameing>();
    auto& text = *s.world().FindObject("UI/Gaming/CountDown")->GetComponent<engine::Text>();
    EXPECT_EQ(text.text, "60");
    s.analytics.reports.clear();
    // Until about half a second in (59.5 remain) it shows 60, then 59.
    s.Step(29);
    // At 60 frames a second, 29 frames take about 0.483 s and leave 59.517, which rounds to 60.
    // Two more leave about 59.483, which rounds to 59. The frame right on the border is not
    // tested.
    EXPECT_EQ(text.text, "60");
    s.Step(2);
    EXPECT_EQ(text.text, "59");
    int finishes = 0;
    // The limit of 62 seconds' worth of frames leaves room for the 60 s countdown and the wait
    // before the result screen, and keeps a round that fails to end from looping forever.
    for (int i = 0; i < 60 * 62 && !s.Active("UI/Result"); ++i) {
        s.Step();
        // The result is decided some frames before its screen appears. The latch makes these
        // checks run once, in the first frame in which the end of the round can be seen.
        if (s.game().ResultShown() && finishes == 0) {
            finishes = 1;
            EXPECT_EQ(text.text, "00");
            EXPECT_FALSE(screen.m_isRunning);
        }
    }
    size_t finishReports = 0;
    // A match at position 0 means the report starts with "finish", and the comparison adds 1 or 0.
    // "finish lost 0 0" counts, "start 0" does not.
    for (auto& r : s.analytics.reports) finishReports += r.rfind("finish", 0) == 0;
    EXPECT_EQ(finishReports, 1u) << "exactly one end of the round";
    EXPECT_EQ(text.text, "00");
}

namespace {

struct Tweens : ::testing::Test {
    // Builds the object inactive so that the effect's first activation already sees the final
    // range and times. Play on enable is off, so the fade waits until a test calls Play. The image
    // is kept in the fixture for reading the alpha.
    ImageFadeEffect& Fade(float from, float to, float delay, float len) {
        engine::GameObject& o = world.CreateObject("Fade");
        o.SetActive(false);
        o.AddComponent<engine::UIRect>();
        image = o.AddComponent<engine::Image>();
        auto* f = o.AddComponent<ImageFadeEffect>();
        f->m_nFrom = from;
        f->m_nTo = to;
        f->m_nDelayTime = delay;
        f->m_nTimeLen = len;
        f->m_isPlayOnEnable = false;
        o.SetActive(true);
        return *f;
    }
    engine::World world;
    engine::Image* image = nullptr;
};

}  // namespace

TEST_F(Tweens, FadeDelayDurationAndCallback) {
    ImageFadeEffect& f = Fade(0.f, 1.f, 0.f, 0.5f);
    EXPECT_FLOAT_EQ(image->Alpha(), 0.f) << "creation sets the start alpha";
    int calls = 0;
    f.Play(Delegate<void()>([&] { ++calls; }));
    world.Step(0.1f);  // delay 0: moves to step 1, no change yet
    EXPECT_EQ(f.m_nStep, 1);
    EXPECT_FLOAT_EQ(image->Alpha(), 0.f);
    world.Step(0.1f);  // the change starts in the next frame
    // One frame of 0.1 s out of a duration of 0.5 s gives t = 0.2, and from 0 to 1 the alpha is
    // the same number.
    EXPECT_NEAR(image->Alpha(), 0.2f, 1e-5f);
    // About four more frames finish the change. The limit of 10 only prevents an endless loop, and
    // the checks below catch a fade that is still running.
    for (int i = 0; i < 10 && f.m_isPlaying; ++i) world.Step(0.1f);
    EXPECT_FALSE(f.m_isPlaying);
    EXPECT_FLOAT_EQ(image->Alpha(), 1.f);
    EXPECT_EQ(calls, 1);
    // Already at the end value: nothing runs and the kept callback fires at once.
    f.Play();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(f.m_isPlaying);
}

TEST_F(Tweens, ZeroDurationEndsInTheFirstFrameOfTheChange) {
    ImageFadeEffect& f = Fade(1.f, 0.f, 0.f, 0.f);
    f.Play();
    // This frame only ends the delay. The next one must go straight to the end value, although
    // there is no duration to divide the elapsed time by.
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_FALSE(f.m_isPlaying);
    EXPECT_FLOAT_EQ(image->Alpha(), 0.f);
}

TEST_F(Tweens, ACurveBelowOneAtTheEndRunsPastTheDuration) {
    ImageFadeEffect& f = Fade(0.f, 1.f, 0.f, 1.f);
    f.m_isUseCurve = true;
    f.m_aniCurve = engine::Curve::Constant(0.5f);
    f.Play();
    int frames = 0;
    // The change alone takes 2.0 / 0.1 = 20 frames, and the delay step makes it 21. The limit of
    // 100 turns a tween that never ends into a failed count.
    while (f.m_isPlaying && frames < 100) {
        world.Step(0.1f);
        ++frames;
    }
    // t x 0.5 reaches 1 only when t = 2: twice the duration, plus the frame that ends the
    // (zero) delay.
    EXPECT_EQ(frames, 21);
}

TEST_F(Tweens, PositionAndScaleRestartOnEveryEnable) {
    engine::GameObject& o = world.CreateObject("Mover");
    o.SetActive(false);
    auto* pos = o.AddComponent<ImagePosEffect>();
    pos->m_nFrom = {0, 0, 0};
    pos->m_nTo = {10, 0, 0};
    pos->m_nTimeLen = 1.f;
    auto* scale = o.AddComponent<ImageScaleEffect>();
    scale->m_nFrom = {1, 1, 1};
    scale->m_nTo = {2, 2, 2};
    scale->m_nTimeLen = 1.f;
    // Neither effect is started by a Play call here: activating the object starts both, and they
    // run side by side on it.
    o.SetActive(true);
    for (int i = 0; i < 7; ++i) world.Step(0.1f);  // one frame ends the delay, then t = 0.6
    // At t = 0.6 the position is 0 + 0.6 x 10 = 6 and the scale is 1 + 0.6 x 1 = 1.6.
    EXPECT_NEAR(o.LocalPosition().x, 6.f, 1e-4f);
    EXPECT_NEAR(o.LocalScale().x, 1.6f, 1e-4f);
    o.SetActive(false);
    o.SetActive(true);
    // No frame has passed since the object was enabled, so the start value is set by the
    // activation itself and not by the first update.
    EXPECT_EQ(o.LocalPosition(), (Vec3{0, 0, 0})) << "enabling again restarts from the start value";
    EXPECT_TRUE(pos->m_isPlaying);
}

TEST(Listener, ForwardsClicksAndDoubleClicks) {
    engine::World world;
    engine::GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::UIRect>();
    world.CreateObject("Events").AddComponent<engine::EventSystem>();
    engine::GameObject& button = world.CreateObject("Button", &canvas);
    button.AddComponent<engine::UIRect>()->size = {400, 400};
    button.AddComponent<engine::Image>();
    int clicks = 0, doubles = 0;
    // Adds the listener if the button has none. The second call must return the same one, or
    // callbacks set through one pointer would be missed by the other.
    UIEventListener* l = UIEventListener::Get(button);
    EXPECT_EQ(UIEventListener::Get(button), l) << "one listener per object";
    l->onClick = UIEventListener::PointerCb([&](engine::PointerEventData&) { ++clicks; });
    l->onDoubleClick = UIEventListener::PointerCb([&](engine::PointerEventData&) { ++doubles; });
    const Vec2 centre{540, 960};
    // Press and release each get a frame of their own, so the input system sees both. The second
    // press follows the first by 0.1 s, close enough for a double click.
    for (int i = 0; i < 2; ++i) {
        world.Input().PressPointer(centre);
        world.Step(0.05f);
        world.Input().ReleasePointer(centre);
        world.Step(0.05f);
    }
    EXPECT_EQ(clicks, 2);
    // The double click comes in addition to the second click and does not replace it, so a handler
    // for single clicks runs twice.
    EXPECT_EQ(doubles, 1);
    // Clicking also makes the button the event system's selected object.
    EXPECT_EQ(world.CurrentEventSystem()->CurrentSelected(), &button);
}

TEST(ScreenParams, AMissingOrWrongParameterLogsOneLineAndCallsNothing) {
    GameScene s(2);
    s.RunToReady();
    s.log.Clear();
    auto& ready = *s.world().FindObject("UI/Ready")->GetComponent<UI_Begin>();
    const bool readyBefore = s.game().m_isReady2Play;
    // The ready screen accepts a parameter of the wrong type without a message. The error appears
    // only when the click finds nothing to call back.
    ready.Show(std::string("not a parameter"));
    engine::PointerEventData data;
    ready.OnClickUI(data);
    EXPECT_EQ(s.log.Errors(), (std::vector<std::string>{"UI_Begin OnClickUI, no parameter to call back"}));
    EXPECT_EQ(s.game().m_isReady2Play, readyBefore);
    EXPECT_TRUE(s.Active("UI/Ready")) << "nothing hidden either";

    s.log.Clear();
    auto& result = *s.world().FindObject("UI/Result")->GetComponent<UI_Result>();
    // The result screen, unlike the ready screen, checks the type in Show: it logs at once and
    // stays hidden. The two clicks are then called directly, as a hidden screen cannot be tapped,
    // and each logs its own line.
    result.Show(3.f);
    EXPECT_FALSE(s.Active("UI/Result"));
    result.OnClickNext(data);
    result.OnClickTryAgain(data);
    EXPECT_EQ(s.log.Errors(), (std::vector<std::string>{"UI_Result Show, the parameter is not a UI_Result.Param",
                                                        "UI_Result OnClickNext, no parameter to call back",
                                                        "UI_Result OnClickTryAgain, no parameter to call back"}));
    EXPECT_EQ(s.game().m_nCurLevel, 0) << "no level turn";
}
