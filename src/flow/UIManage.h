#pragma once
// Screens and their registry: every full-screen panel registers under its flag and is shown
// and hidden by flag.

#include <any>
#include <map>

#include "common/Types.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace ca {

// Lazily created plain-object singleton.
template <class T>
class SingletonBase {
public:
    static T* Instance() {
        if (!instance) instance = new T();  // lives until the program ends
        return instance;
    }

protected:
    SingletonBase() = default;
    static inline T* instance = nullptr;
};

class UIBase : public engine::Component {
    ENGINE_COMPONENT(UIBase)
public:
    UIFlag m_UIFlag = UIFlag::None;

    static void DescribeFields(engine::Fields<UIBase>& f);

    virtual void Show(const std::any& objParam);
    virtual void Hide();

    void Awake() override { OnAwake(); }

protected:
    virtual void OnAwake();
};

class UIManage : public SingletonBase<UIManage> {
public:
    std::map<UIFlag, engine::Handle<UIBase>> m_dicUIs;

    void RegsitUI(UIBase* uiBase);
    void Show(UIFlag uiFlag, const std::any& objParam = {});
    void Hide(UIFlag uiFlag);

    // Forgets every registration (a test, or a new scene in the same process).
    void Reset() { m_dicUIs.clear(); }

private:
    friend class SingletonBase<UIManage>;
    UIManage() = default;
};

}  // namespace ca
