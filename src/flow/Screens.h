/*
 * Declares the UI components of the game flow. The ready, in-game and result screens derive from
 * UIBase, so UIManage shows and hides them by flag and passes their argument as std::any. The
 * loading overlay and the blur mask stand outside that registry and are reached through a static
 * Instance(). The click handlers take the same event type as the listener's PointerCb, so they fit
 * its callbacks.
 */
#pragma once
// The game's panels: ready, in-game and result screens, the loading overlay, the blurred
// background, and the listener that forwards UI events to callbacks.

#include <any>

#include "common/Delegate.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "flow/UIManage.h"

namespace engine {
class Camera;
struct RenderTarget;
}  // namespace engine

namespace ca {

class ImageFadeEffect;
class UI_GameingRank;

// The inline overrides pass each event on to the matching delegate, so code can react to input by
// setting a callback instead of deriving from PointerReceiver.
class UIEventListener : public engine::PointerReceiver {
    ENGINE_COMPONENT(UIEventListener)
public:
    using PointerCb = Delegate<void(engine::PointerEventData&)>;
    using BaseCb = Delegate<void(engine::BaseEventData&)>;
    using AxisCb = Delegate<void(engine::AxisEventData&)>;

    PointerCb onClick;
    PointerCb onDoubleClick;
    BaseCb onCancel;
    PointerCb onDrag;
    PointerCb onBeginDrag;
    PointerCb onEndDrag;
    PointerCb onDrop;
    BaseCb onSubmit;
    PointerCb onScroll;
    BaseCb onSelect;
    BaseCb onDeselect;
    PointerCb onPointEnter;
    PointerCb onPointExit;
    PointerCb onPointUp;
    PointerCb onPointDown;
    AxisCb onMove;

    // The listener on go, added if it has none.
    static UIEventListener* Get(engine::GameObject& go);

    void OnPointerClick(engine::PointerEventData& e) override;
    void OnCancel(engine::BaseEventData& e) override { Fire(onCancel, e); }
    void OnDrag(engine::PointerEventData& e) override { Fire(onDrag, e); }
    void OnBeginDrag(engine::PointerEventData& e) override { Fire(onBeginDrag, e); }
    void OnEndDrag(engine::PointerEventData& e) override { Fire(onEndDrag, e); }
    void OnDrop(engine::PointerEventData& e) override { Fire(onDrop, e); }
    void OnSubmit(engine::BaseEventData& e) override { Fire(onSubmit, e); }
    void OnScroll(engine::PointerEventData& e) override { Fire(onScroll, e); }
    void OnSelect(engine::BaseEventData& e) override { Fire(onSelect, e); }
    void OnDeselect(engine::BaseEventData& e) override { Fire(onDeselect, e); }
    void OnPointerEnter(engine::PointerEventData& e) override { Fire(onPointEnter, e); }
    void OnPointerExit(engine::PointerEventData& e) override { Fire(onPointExit, e); }
    void OnPointerUp(engine::PointerEventData& e) override { Fire(onPointUp, e); }
    void OnPointerDown(engine::PointerEventData& e) override { Fire(onPointDown, e); }
    void OnMove(engine::AxisEventData& e) override { Fire(onMove, e); }

private:
    // A template because pointer, base and axis events have different delegate types. The test
    // skips a delegate that nobody set, and e goes on by reference, so changes the callback makes
    // to it reach the event's sender.
    template <class Cb, class Data>
    static void Fire(const Cb& cb, Data& e) {
        if (cb) cb(e);
    }
};

class BlurMaskCtrl : public engine::Component {
    ENGINE_COMPONENT(BlurMaskCtrl)
public:
    // Creates nothing, unlike UIManage::Instance(): the result is null while m_this is unset, so
    // callers have to allow for that.
    static BlurMaskCtrl* Instance() { return m_this; }

    engine::Handle<engine::Camera> m_camera;
    engine::Handle<engine::RawImage> m_RawImage;
    // A raw pointer, so destroying the component does not release the target by itself.
    engine::RenderTarget* m_CacheBlur = nullptr;
    engine::ObjectRef m_objUIView;

    static void DescribeFields(engine::Fields<BlurMaskCtrl>& f);
    void EnableBlur(bool isEnable);

    void Awake() override;
    void OnDestroy() override;

private:
    // One pointer for the whole class, so two live instances cannot both be reached through
    // Instance().
    static inline BlurMaskCtrl* m_this = nullptr;
};

// Not a UIBase: it has no flag, and UIBase::OnAwake neither registers nor hides it at start.
class UI_Loading : public engine::Component {
    ENGINE_COMPONENT(UI_Loading)
public:
    static UI_Loading* Instance() { return m_this; }

    engine::Handle<ImageFadeEffect> m_picMask;

    static void DescribeFields(engine::Fields<UI_Loading>& f);

    void FadeIn(const Delegate<void()>& cbFinish);
    void FadeOut(const Delegate<void()>& cbFinish);
    void KeepDark();

    void Awake() override;
    void OnDestroy() override;

private:
    static inline UI_Loading* m_this = nullptr;
};

class UI_Begin : public UIBase {
    ENGINE_COMPONENT(UI_Begin)
public:
    struct Param {
        Delegate<void()> m_callback;
        // Takes the delegate by value and moves it into place, which spares a second copy. Being
        // explicit keeps a bare delegate from turning into a Param unnoticed.
        explicit Param(Delegate<void()> callback) : m_callback(std::move(callback)) {}
    };

    engine::ObjectRef m_objClick;
    engine::Handle<engine::Text> m_txtLevelIndex;
    std::shared_ptr<Param> m_Param;

    static void DescribeFields(engine::Fields<UI_Begin>& f);

    // std::any gives its content back only for the exact type stored, so the caller and this
    // override must agree on that type.
    void Show(const std::any& objParam) override;
    void Hide() override;
    void OnClickUI(engine::PointerEventData& data);

protected:
    // UIBase::Awake calls this in place of UIBase::OnAwake, which registers and hides the screen;
    // both steps are lost unless the override calls the base.
    void OnAwake() override;
};

class UI_Gameing : public UIBase {
    ENGINE_COMPONENT(UI_Gameing)
public:
    engine::Handle<engine::Text> m_nCountDown;
    engine::Handle<UI_GameingRank> m_Rank;
    bool m_isRunning = false;
    float m_nCount = 0.f;

    static void DescribeFields(engine::Fields<UI_Gameing>& f);

    void OnMsg_TimeStop(bool isRun);
    void Show(const std::any& objParam) override;
    void Hide() override;
    void Update() override;

    // The countdown's text: rounded half away from zero, at least two digits.
    static std::string Format00(float seconds);

protected:
    void OnAwake() override;
    void OnDestroy() override;
};

class UI_Result : public UIBase {
    ENGINE_COMPONENT(UI_Result)
public:
    struct Param {
        bool m_isSuc = false;
        Delegate<void(bool)> m_callback;
        Param(bool isSuc, Delegate<void(bool)> callback) : m_isSuc(isSuc), m_callback(std::move(callback)) {}
    };

    engine::ObjectRef m_objWin;
    engine::ObjectRef m_objLose;
    engine::ObjectRef m_btnNext;
    engine::ObjectRef m_btnTryAgain;
    std::shared_ptr<Param> m_Param;

    static void DescribeFields(engine::Fields<UI_Result>& f);

    void Show(const std::any& objParam) override;
    void Hide() override;
    void OnClickNext(engine::PointerEventData& data);
    void OnClickTryAgain(engine::PointerEventData& data);

protected:
    void OnAwake() override;
};

// Registers the game-flow components with a world's type registry.
void RegisterFlowComponents(engine::TypeRegistry& registry);

}  // namespace ca
