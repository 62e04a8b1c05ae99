/*
 * Draws the registry's pointer nodes by pairing node i with pack i afresh each frame, so a pack
 * belongs to no crowd and Refresh rewrites its place, angle and label whenever it is shown. Start
 * has to bind the node map before the first Update, which throws otherwise. Update adds packs as
 * needed and hides the leftovers.
 */
#include "hud/UI_GameingArrow.h"

#include <charconv>
#include <cmath>

#include "crowd/Role.h"
#include "crowd/RoleManage.h"
#include "engine/Errors.h"
#include "engine/World.h"

namespace ca {

UI_GameingArrow::Pack::Pack(engine::Image* pic, engine::Text* txt) : m_pic(pic), m_txt(txt) {}

float UI_GameingArrow::Pack::MathAngle(Vec3 pos, Vec3 src) {
    // With x passed before y, the angle counts from +y toward +x: src straight above pos gives 0,
    // src straight to the right gives 90. The factor is 180 / pi.
    return std::atan2(src.x - pos.x, src.y - pos.y) * 57.295776f;
}

void UI_GameingArrow::Pack::Enable(bool isEnable) {
    m_pic->gameObject().SetActive(isEnable);
    m_txt->gameObject().SetActive(isEnable);
}

void UI_GameingArrow::Pack::Refresh(const Mapping3to2Direction::Node& node) {
    const Role* role = node.m_role.Get();
    if (!node.m_isOutScreen || !role) {
        Enable(false);
        return;
    }
    engine::GameObject& pic = m_pic->gameObject();
    engine::GameObject& txt = m_txt->gameObject();
    pic.SetLocalPosition(node.m_v3ScreenPos);
    txt.SetLocalPosition(node.m_v3TxtPos);
    const float theta = MathAngle(node.m_v3ScreenPos, node.m_v3SrcPos);
    pic.SetLocalEulerAngles({0.f, 0.f, -theta});
    // Written in place: the label changes every frame and must not allocate.
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, role->Count());
    m_txt->text.assign(buf, res.ptr);
    Enable(true);
}

void UI_GameingArrow::DescribeFields(engine::Fields<UI_GameingArrow>& f) {
    f("m_prePic", &UI_GameingArrow::m_prePic).Required();
    f("m_preTxt", &UI_GameingArrow::m_preTxt).Required();
}

void UI_GameingArrow::Start() {
    RoleManage* rm = RoleManage::Instance();
    if (!rm) throw engine::MissingReferenceError("missing reference: the scene has no RoleManage");
    m_registry = engine::Handle<RoleManage>(rm);
    // Points into the registry object itself, so Update tests m_registry before reading through
    // it.
    m_dicNodes = &rm->m_Mapping3to2Dir.m_dicInfos;
}

void UI_GameingArrow::CreateNewPack() {
    engine::World& w = GetWorld();
    engine::GameObject& pic = w.Instantiate(m_prePic->gameObject(), &gameObject());
    engine::GameObject& txt = w.Instantiate(m_preTxt->gameObject(), &gameObject());
    m_listPacks.emplace_back(pic.GetComponent<engine::Image>(), txt.GetComponent<engine::Text>());
}

void UI_GameingArrow::Update() {
    if (!m_dicNodes || !m_registry) {
        throw engine::MissingReferenceError(
            "missing reference: UI_GameingArrow has no crowd registry to draw");
    }
    size_t i = 0;
    for (const auto& e : *m_dicNodes) {
        // i grows by one per node, so it never passes the pool size and one new pack is enough.
        if (i == m_listPacks.size()) CreateNewPack();
        m_listPacks[i].Refresh(e.value);
        ++i;
    }
    // When three nodes become two, the later nodes move up a pack and pack 2 is hidden here.
    for (; i < m_listPacks.size(); ++i) m_listPacks[i].Enable(false);
}

}  // namespace ca
