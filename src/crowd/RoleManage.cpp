/*
 * Keeps one member pool per member type and a list of registered crowds, and answers questions
 * such as which crowd is in touch or largest. Awake builds the pools from the templates, so
 * GetItem and FreeItem find nothing before it has run. RegRole and UnRegRole keep the list and
 * m_Mapping3to2Dir in step. The player is looked up through Player::Instance() and weighed apart
 * from the list.
 */
#include "crowd/RoleManage.h"

#include <algorithm>

#include "crowd/AIPlayer.h"
#include "crowd/BattleLogic.h"
#include "crowd/Player.h"
#include "crowd/RoleItem.h"
#include "engine/Physics.h"
#include "flow/GameMain.h"

namespace ca {

void RoleManage::DescribeFields(engine::Fields<RoleManage>& f) {
    f("m_Mapping3to2Dir", &RoleManage::m_Mapping3to2Dir);
    f("m_preRoleItems", &RoleManage::m_preRoleItems).Required();
}

void RoleManage::ValidateFields(engine::LoadContext& ctx) {
    ctx.Push("m_Mapping3to2Dir");
    m_Mapping3to2Dir.ValidateFields(ctx);
    ctx.Pop();
    ctx.Push("m_preRoleItems");
    if (m_preRoleItems.size() < kMemberTypes) {
        ctx.Fail("needs a member template for each of the " + std::to_string(kMemberTypes) +
                 " member types, has " + std::to_string(m_preRoleItems.size()));
    }
    for (size_t i = 0; i < m_preRoleItems.size(); ++i) {
        ctx.Push("[" + std::to_string(i) + "]");
        if (!m_preRoleItems[i]) ctx.Fail("missing member template");
        // The index becomes the pool key in Awake, while FreeItem looks the pool up by m_nType. If
        // the two differed, a member would go back to the wrong pool.
        if (m_preRoleItems[i]->m_nType != static_cast<int>(i))
            ctx.Fail("member template has m_nType " + std::to_string(m_preRoleItems[i]->m_nType) +
                     ", expected its index " + std::to_string(i));
        if (!m_preRoleItems[i]->gameObject().GetComponent<engine::TriggerVolume>())
            ctx.Fail("member template has no TriggerVolume");
        ctx.Pop();
    }
    ctx.Pop();
}

void RoleManage::Awake() {
    s_instance = this;
    for (size_t i = 0; i < m_preRoleItems.size(); ++i) {
        m_dicRoleItem[static_cast<int>(i)] =
            std::make_unique<MonoPool<RoleItem>>(m_preRoleItems[i], true, engine::ObjectRef{}, engine::ObjectRef{});
    }
}

void RoleManage::OnDestroy() {
    // Clears the pointer only if it is still this object, so a later instance that has taken over
    // in Awake stays registered.
    if (s_instance == this) s_instance = nullptr;
}

void RoleManage::Start() { m_Mapping3to2Dir.Init(); }

void RoleManage::Update() { m_Mapping3to2Dir.OnUpdate(); }

// Fills the pools ahead of play by drawing nCount members and giving them back, one member type
// per frame to spread the cost. The flag is set after the last pool, and later runs then end at
// once.
engine::Sequence RoleManage::ItorCreateCacheItems(int nCount) {
    if (m_hasCreateCache) co_return;
    for (auto& [type, pool] : m_dicRoleItem) {
        for (int i = 0; i < nCount; ++i) pool->GetOne();
        pool->FreeAll();
        co_await engine::NextFrame();
    }
    m_hasCreateCache = true;
}

RoleItem* RoleManage::GetItem(int nIndex) {
    auto it = m_dicRoleItem.find(nIndex);
    return it == m_dicRoleItem.end() ? nullptr : it->second->GetOne();
}

void RoleManage::FreeItem(RoleItem* roleItem) {
    if (!roleItem) return;
    auto it = m_dicRoleItem.find(roleItem->m_nType);
    if (it != m_dicRoleItem.end()) it->second->FreeOne(roleItem);
}

void RoleManage::RegRole(Role* role) {
    m_listRoles.emplace_back(role);
    m_Mapping3to2Dir.AddNode(role);
}

void RoleManage::UnRegRole(Role* role) {
    auto it = std::find(m_listRoles.begin(), m_listRoles.end(), engine::Handle<Role>(role));
    if (it != m_listRoles.end()) m_listRoles.erase(it);
    m_Mapping3to2Dir.RemoveNode(role);
    // Removing the last crowd brings up the result. ClearAll empties the list directly, so
    // clearing a level does not trigger this.
    if (m_listRoles.empty()) {
        if (GameMain* g = GameMain::Instance()) g->ShowResult(true, false);
    }
}

// Returns the first crowd in touch, not the closest: the player is tested first, then the list in
// its current order. Touching means the distance is below the sum of both battle radii, so radii 2
// and 3 touch at 4.9 but not at 5.
Role* RoleManage::GetNearRole(AIPlayer* center) {
    Player* player = Player::Instance();
    m_nTempRadius = center->m_nBattleRadius;
    if (player) {
        m_nTempDis = Vec3::Distance(center->gameObject().Position(), player->gameObject().Position());
        if (m_nTempDis < m_nTempRadius + player->m_nBattleRadius) return player;
    }
    m_nTempCount = static_cast<int>(m_listRoles.size());
    if (m_nTempCount == 0) return nullptr;
    for (auto& h : m_listRoles) {
        Role* c = h.Get();
        if (!c || c == center) continue;
        m_nTempDis = Vec3::Distance(center->gameObject().Position(), c->gameObject().Position());
        if (m_nTempDis < m_nTempRadius + c->m_nBattleRadius) return c;
    }
    return nullptr;
}

Role* RoleManage::FindMostRoleCount() {
    Role* best = nullptr;
    int bestCount = 0;
    for (auto& h : m_listRoles) {
        Role* c = h.Get();
        // The strict comparison keeps the earlier crowd on a tie and passes over crowds with no
        // members. If none has any, the result is nullptr, whatever the player's count.
        if (c && c->Count() > bestCount) {
            best = c;
            bestCount = c->Count();
        }
    }
    if (!best) return nullptr;
    Player* player = Player::Instance();
    if (player && player->Count() >= best->Count()) return player;
    return best;
}

// Sorts the list by member count, largest first, treating a dead handle as 0. Both loops must
// cover the full range for this exchange sort to work: counts 1, 3, 2 become 3, 1, 2 at i = 1 and
// 3, 2, 1 at i = 2.
void RoleManage::RankRoleByCount() {
    const size_t n = m_listRoles.size();
    auto count = [&](size_t i) { return m_listRoles[i] ? m_listRoles[i]->Count() : 0; };
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            if (count(i) > count(j)) std::swap(m_listRoles[i], m_listRoles[j]);
        }
    }
}

void RoleManage::StopAllMove(bool isStopUpdate) {
    for (auto& h : m_listRoles) {
        if (Role* c = h.Get()) {
            c->IsStopUpdate = isStopUpdate;
            c->PlayAni(isStopUpdate);
        }
    }
}

void RoleManage::ClearAll() {
    // Fights of the old level end here, so none of them frees a member a new crowd took.
    if (BattleLogic* b = BattleLogic::Instance()) b->ClearAll();
    for (auto& [type, pool] : m_dicRoleItem) pool->FreeAll();
    m_listRoles.clear();
    m_Mapping3to2Dir.ClearAll();
}

}  // namespace ca
