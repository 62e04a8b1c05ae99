/*
 * Ties each screen to its flag: a screen enters the map as it awakes, and later requests look the
 * flag up and forward to its virtual Show or Hide. A request for a flag without a live screen is
 * logged and dropped, so the caller gets no failure result.
 */
#include "flow/UIManage.h"

#include <string>

#include "engine/Log.h"

namespace ca {

void UIBase::DescribeFields(engine::Fields<UIBase>& f) { f("m_UIFlag", &UIBase::m_UIFlag); }

void UIBase::OnAwake() {
    UIManage::Instance()->RegsitUI(this);
    // Virtual, so a derived Hide runs here and must work before any Show.
    Hide();
}

void UIBase::Show(const std::any& /*objParam*/) { gameObject().SetActive(true); }

void UIBase::Hide() { gameObject().SetActive(false); }

void UIManage::RegsitUI(UIBase* uiBase) {
    auto it = m_dicUIs.find(uiBase->m_UIFlag);
    // A destroyed screen's entry is stale; a new screen may take its flag.
    if (it == m_dicUIs.end() || !it->second) {
        m_dicUIs[uiBase->m_UIFlag] = engine::Handle<UIBase>(uiBase);
        return;
    }
    // The earlier screen keeps the flag; the newcomer cannot be reached by it.
    engine::Log::Error("UIManage RegsitUI, already contain flag : " + std::string(UIFlagName(uiBase->m_UIFlag)));
}

void UIManage::Show(UIFlag uiFlag, const std::any& objParam) {
    auto it = m_dicUIs.find(uiFlag);
    if (it == m_dicUIs.end() || !it->second) {
        engine::Log::Error("UIManage Show, not contain flag : " + std::string(UIFlagName(uiFlag)));
        return;
    }
    it->second->Show(objParam);
}

void UIManage::Hide(UIFlag uiFlag) {
    auto it = m_dicUIs.find(uiFlag);
    if (it == m_dicUIs.end() || !it->second) {
        engine::Log::Error("UIManage Hide, not contain flag : " + std::string(UIFlagName(uiFlag)));
        return;
    }
    it->second->Hide();
}

}  // namespace ca
