/*
 * Connects the screens to the level cycle: each takes its data in Show, reacts to clicks or time,
 * and reports back through a callback or GameMain. The begin and result screens keep a shared
 * parameter whose callback drives GameMain, then hide themselves, and they switch the shared blur
 * on in Show and off in Hide. The countdown screen starts and stops on bus messages and ends the
 * round when time runs out. The loading mask fades by reusing one ImageFadeEffect in both
 * directions.
 */
#include "flow/Screens.h"

#include <cmath>
#include <cstdio>

#include "crowd/Player.h"
#include "crowd/RoleManage.h"
#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "flow/GameMain.h"
#include "flow/ImageEffects.h"
#include "flow/Messenger.h"
#include "flow/MessengerEventDef.h"
#include "hud/UI_GameingRank.h"

namespace ca {

// ---------------------------------------------------------------- UIEventListener

UIEventListener* UIEventListener::Get(engine::GameObject& go) {
    // Reuses a listener already on the object, so handlers set through an earlier Get survive.
    if (auto* l = go.GetComponent<UIEventListener>()) return l;
    return go.AddComponent<UIEventListener>();
}

void UIEventListener::OnPointerClick(engine::PointerEventData& e) {
    Fire(onClick, e);
    // The second click of a pair fires both handlers, so onClick has already run twice when
    // onDoubleClick runs. A third quick click, with count 3, fires onClick alone.
    if (e.clickCount == 2) Fire(onDoubleClick, e);
}

// ---------------------------------------------------------------- BlurMaskCtrl

void BlurMaskCtrl::DescribeFields(engine::Fields<BlurMaskCtrl>& f) {
    f("m_camera", &BlurMaskCtrl::m_camera).Required();
    f("m_RawImage", &BlurMaskCtrl::m_RawImage).Required();
    f("m_objUIView", &BlurMaskCtrl::m_objUIView).Required();
}

void BlurMaskCtrl::Awake() {
    m_this = this;
    engine::World& w = GetWorld();
    // Sized to the screen as it is now; a later change of screen size does not resize it.
    m_CacheBlur = &w.GetAssets().CreateRenderTarget(w.ScreenWidth(), w.ScreenHeight(), 24);
    m_RawImage->target = m_CacheBlur;
}

void BlurMaskCtrl::OnDestroy() {
    if (m_this == this) m_this = nullptr;
}

void BlurMaskCtrl::EnableBlur(bool isEnable) {
    // While blur is on, the camera draws into the texture that m_RawImage shows. Clearing the
    // target ends that redirection, so each enable needs its matching disable.
    m_camera->target = isEnable ? m_CacheBlur : nullptr;
    m_objUIView->SetActive(isEnable);
}

// ---------------------------------------------------------------- UI_Loading

void UI_Loading::DescribeFields(engine::Fields<UI_Loading>& f) { f("m_picMask", &UI_Loading::m_picMask).Required(); }

void UI_Loading::Awake() { m_this = this; }

void UI_Loading::OnDestroy() {
    if (m_this == this) m_this = nullptr;
}

void UI_Loading::FadeIn(const Delegate<void()>& cbFinish) {
    ImageFadeEffect& mask = m_picMask.Deref();
    // FadeOut leaves the mask inactive when it finishes, so it has to be switched on before the
    // tween can run.
    mask.gameObject().SetActive(true);
    mask.m_nFrom = 0.f;
    mask.m_nTo = 1.f;
    mask.Play(cbFinish);
}

void UI_Loading::FadeOut(const Delegate<void()>& cbFinish) {
    // Rejected here because the wrapper below calls cbFinish without testing it. FadeIn accepts an
    // empty one, since Play checks before calling.
    if (!cbFinish) throw std::invalid_argument("UI_Loading FadeOut needs a callback");
    ImageFadeEffect& mask = m_picMask.Deref();
    mask.m_nFrom = 1.f;
    mask.m_nTo = 0.f;
    // The callback holds a handle rather than a reference, so it can test whether the mask still
    // exists when the fade ends.
    engine::Handle<ImageFadeEffect> maskRef(&mask);
    mask.Play(Delegate<void()>([maskRef, cbFinish] {
        // Switched off before cbFinish runs; in the other order, a FadeIn started by cbFinish
        // would have its mask turned off again.
        if (ImageFadeEffect* m = maskRef.Get()) m->gameObject().SetActive(false);
        cbFinish();
    }));
}

void UI_Loading::KeepDark() {
    ImageFadeEffect& mask = m_picMask.Deref();
    mask.gameObject().SetActive(true);
    // With both ends at 1 there is no visible fade: Play either finds the mask opaque and returns,
    // or sets alpha to 1 immediately.
    mask.m_nFrom = 1.f;
    mask.m_nTo = 1.f;
    mask.Play();
}

// ---------------------------------------------------------------- UI_Begin

void UI_Begin::DescribeFields(engine::Fields<UI_Begin>& f) {
    f.Inherit<UIBase>();
    f("m_objClick", &UI_Begin::m_objClick).Required();
    f("m_txtLevelIndex", &UI_Begin::m_txtLevelIndex).Required();
}

void UI_Begin::OnAwake() {
    UIEventListener::Get(m_objClick.Deref())->onClick = UIEventListener::PointerCb(this, &UI_Begin::OnClickUI);
    UIBase::OnAwake();
}

void UI_Begin::Show(const std::any& objParam) {
    // The pointer form of any_cast gives null for another type instead of throwing, so a wrong or
    // absent parameter ends up as a null m_Param, which OnClickUI handles.
    const auto* p = std::any_cast<std::shared_ptr<Param>>(&objParam);
    m_Param = p ? *p : nullptr;
    GameMain* g = GameMain::Instance();
    // Levels count from 0 inside and from 1 on screen, so index 0 reads "1". Without a GameMain it
    // also reads "1".
    m_txtLevelIndex->text = std::to_string((g ? g->m_nCurLevel : 0) + 1);
    if (BlurMaskCtrl* b = BlurMaskCtrl::Instance()) b->EnableBlur(true);
    UIBase::Show(objParam);
}

void UI_Begin::OnClickUI(engine::PointerEventData& /*data*/) {
    if (!m_Param) {
        // Shown without a parameter: nothing to call back.
        engine::Log::Error("UI_Begin OnClickUI, no parameter to call back");
        return;
    }
    // The callback GameMain passes only sets a flag that its turn sequence polls, so play starts
    // on a later frame, after this screen has been told to hide.
    if (m_Param->m_callback) m_Param->m_callback();
    UIManage::Instance()->Hide(m_UIFlag);
}

void UI_Begin::Hide() {
    if (BlurMaskCtrl* b = BlurMaskCtrl::Instance()) b->EnableBlur(false);
    UIBase::Hide();
}

// ---------------------------------------------------------------- UI_Gameing

void UI_Gameing::DescribeFields(engine::Fields<UI_Gameing>& f) {
    f.Inherit<UIBase>();
    f("m_nCountDown", &UI_Gameing::m_nCountDown).Required();
    f("m_Rank", &UI_Gameing::m_Rank).Required();
}

void UI_Gameing::OnAwake() {
    // Registered once on waking, not in Show, so repeated rounds do not stack up listeners.
    // OnDestroy must build an equal delegate, because removal searches by equality.
    Messenger<bool>::AddListener(MessengerEventDef::UI_RUN_TIMECOUNT, Delegate<void(bool)>(this, &UI_Gameing::OnMsg_TimeStop));
    UIBase::OnAwake();
}

void UI_Gameing::OnDestroy() {
    // The screen lives for the whole run in the game; a destroyed one (a test's world) must
    // not stay on the bus.
    Messenger<bool>::RemoveListener(MessengerEventDef::UI_RUN_TIMECOUNT, Delegate<void(bool)>(this, &UI_Gameing::OnMsg_TimeStop));
}

void UI_Gameing::OnMsg_TimeStop(bool isRun) { m_isRunning = isRun; }

std::string UI_Gameing::Format00(float seconds) {
    // Rounding first makes the result independent of how printf treats halves, which is commonly
    // to even: 2.5 shows "03", not "02". The format then pads to two digits, so 4.4 shows "04" and
    // 60 shows "60".
    double r = std::round(static_cast<double>(seconds));  // halves away from zero
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02.0f", r);
    return buf;
}

void UI_Gameing::Show(const std::any& objParam) {
    // The clock shows the full time but stands still until UI_RUN_TIMECOUNT arrives with true.
    m_isRunning = false;
    // Unlike the pointer form used by the other screens, this throws std::bad_any_cast if the
    // parameter is not a float.
    m_nCount = std::any_cast<float>(objParam);
    m_nCountDown->text = Format00(m_nCount);
    m_Rank->Init();
    UIBase::Show(objParam);
}

void UI_Gameing::Hide() { UIBase::Hide(); }

void UI_Gameing::Update() {
    if (!m_isRunning) return;
    m_nCount -= GetWorld().DeltaTime();
    if (m_nCount <= 0.f) {
        // The last frame usually overshoots, for example from 0.01 to -0.006; clamping keeps a
        // negative time off the display.
        m_nCount = 0.f;
        // Stopped before the result is reported, so the following frames return early and do not
        // report again.
        m_isRunning = false;
        RoleManage* rm = RoleManage::Instance();
        // Time up is a win only if the player has the crowd that FindMostRoleCount picks. Without
        // the test on Player::Instance(), a null result would equal a null player and count as a
        // win.
        bool won = rm && Player::Instance() && rm->FindMostRoleCount() == Player::Instance();
        // The second argument marks the result as immediate, so GameMain skips its wait for a last
        // fight.
        if (GameMain* g = GameMain::Instance()) g->ShowResult(won, true);
    }
    m_nCountDown->text = Format00(m_nCount);
}

// ---------------------------------------------------------------- UI_Result

void UI_Result::DescribeFields(engine::Fields<UI_Result>& f) {
    f.Inherit<UIBase>();
    f("m_objWin", &UI_Result::m_objWin).Required();
    f("m_objLose", &UI_Result::m_objLose).Required();
    f("m_btnNext", &UI_Result::m_btnNext).Required();
    f("m_btnTryAgain", &UI_Result::m_btnTryAgain).Required();
}

void UI_Result::OnAwake() {
    UIEventListener::Get(m_btnNext.Deref())->onClick = UIEventListener::PointerCb(this, &UI_Result::OnClickNext);
    UIEventListener::Get(m_btnTryAgain.Deref())->onClick = UIEventListener::PointerCb(this, &UI_Result::OnClickTryAgain);
    UIBase::OnAwake();
}

void UI_Result::Show(const std::any& objParam) {
    const auto* p = std::any_cast<std::shared_ptr<Param>>(&objParam);
    m_Param = p ? *p : nullptr;
    // Returns before the blur and UIBase::Show, so a bad parameter neither opens the screen nor
    // blurs the view. m_Param is null by then, and the click handlers check for that.
    if (!m_Param) {
        // Another type, or none: nothing to show a result for.
        engine::Log::Error("UI_Result Show, the parameter is not a UI_Result.Param");
        return;
    }
    // The two panels are opposites, and both are set each time because the last result may have
    // left either one on.
    m_objWin->SetActive(m_Param->m_isSuc);
    m_objLose->SetActive(!m_Param->m_isSuc);
    if (BlurMaskCtrl* b = BlurMaskCtrl::Instance()) b->EnableBlur(true);
    UIBase::Show(objParam);
}

void UI_Result::OnClickNext(engine::PointerEventData& /*data*/) {
    if (!m_Param) {
        engine::Log::Error("UI_Result OnClickNext, no parameter to call back");
        return;
    }
    // Passing true advances to the next level. The callback only starts the turn's sequence, which
    // begins with a fade, and this screen is hidden right after.
    if (m_Param->m_callback) m_Param->m_callback(true);
    UIManage::Instance()->Hide(m_UIFlag);
}

void UI_Result::OnClickTryAgain(engine::PointerEventData& /*data*/) {
    if (!m_Param) {
        engine::Log::Error("UI_Result OnClickTryAgain, no parameter to call back");
        return;
    }
    // Passing false replays the current level index, otherwise following the same path as
    // OnClickNext.
    if (m_Param->m_callback) m_Param->m_callback(false);
    UIManage::Instance()->Hide(m_UIFlag);
}

void UI_Result::Hide() {
    // Undoes the blur from Show, so the next round is not drawn into the blur texture.
    if (BlurMaskCtrl* b = BlurMaskCtrl::Instance()) b->EnableBlur(false);
    UIBase::Hide();
}

// ---------------------------------------------------------------- registration

void RegisterFlowComponents(engine::TypeRegistry& r) {
    // Only concrete components are listed. ImageVec3Effect is abstract and takes part through its
    // position and scale subclasses, which inherit its field descriptions.
    r.Register<GameMain>();
    r.Register<UIEventListener>();
    r.Register<BlurMaskCtrl>();
    r.Register<UI_Loading>();
    r.Register<UI_Begin>();
    r.Register<UI_Gameing>();
    r.Register<UI_Result>();
    r.Register<ImageFadeEffect>();
    r.Register<ImagePosEffect>();
    r.Register<ImageScaleEffect>();
}

}  // namespace ca
