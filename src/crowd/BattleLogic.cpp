/*
 * Runs each fight as a BattlePack that takes two members out of their crowds, times an attack
 * phase and a death phase, then returns both to the RoleManage pools. StartBattle copies the phase
 * times into the pack, so changing the fields affects later fights only.
 */
#include "crowd/BattleLogic.h"

#include <cmath>

#include "crowd/Role.h"
#include "crowd/RoleItem.h"
#include "crowd/RoleManage.h"
#include "engine/World.h"

namespace ca {

void BattleLogic::DescribeFields(engine::Fields<BattleLogic>& f) {
    f("m_nAttackTime", &BattleLogic::m_nAttackTime);
    f("m_nDeadTime", &BattleLogic::m_nDeadTime);
}

void BattleLogic::ValidateFields(engine::LoadContext& ctx) {
    auto check = [&](const char* name, float v) {
        // The negated test also rejects NaN, which a plain v < 0 would let through.
        if (!(v >= 0.f) || !std::isfinite(v)) {
            ctx.Push(name);
            ctx.Fail("must be a finite number of seconds, not negative");
        }
    };
    check("m_nAttackTime", m_nAttackTime);
    check("m_nDeadTime", m_nDeadTime);
}

void BattleLogic::Awake() {
    s_instance = this;
    m_listPacks.reserve(256);
    listRemove.reserve(256);
}

void BattleLogic::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
}

namespace {
// The slide is stopped because it writes local positions, which mean something else once the
// parent is gone. Unparenting comes before RemoveOne, since a crowd that loses its last member
// deactivates its object and would hide a fighter still attached to it.
void Detach(RoleItem& ri) {
    ri.StopMove();
    ri.gameObject().SetParent(nullptr, true);
    if (Role* crowd = ri.m_Role.Get()) crowd->RemoveOne(&ri);
}
}  // namespace

BattleLogic::BattlePack::BattlePack(RoleItem* ri1, RoleItem* ri2, float nAttackTime, float nDeadTime)
    : m_ri1(ri1), m_ri2(ri2), m_nAttackTime(nAttackTime), m_nDeadTime(nDeadTime) {
    RoleItem& a = m_ri1.Deref();
    RoleItem& b = m_ri2.Deref();
    Detach(a);
    Detach(b);
    a.gameObject().LookAt(b.gameObject());
    b.gameObject().LookAt(a.gameObject());
    a.PlayBattle();
    b.PlayBattle();
    m_nTimeCount = 0.f;
    m_nState = 0;
    m_isRunLogic = true;
}

// Moves on by at most one phase per call. With an attack time of 0.5 and frames of 0.2, PlayDie
// comes at 0.6 and the death phase counts from zero, not from 0.1.
bool BattleLogic::BattlePack::OnUpdate(float deltaTime) {
    if (!m_isRunLogic) return false;
    if (m_nState == 0) {
        m_nTimeCount += deltaTime;
        if (m_nTimeCount >= m_nAttackTime) {
            m_nTimeCount = 0.f;
            m_nState = 1;
            m_ri1->PlayDie();
        }
        return false;
    }
    m_nTimeCount += deltaTime;
    if (m_nTimeCount < m_nDeadTime) return false;
    m_isRunLogic = false;
    RoleManage* rm = RoleManage::Instance();
    for (engine::Handle<RoleItem>* h : {&m_ri1, &m_ri2}) {
        // A member destroyed during the fight is skipped, and the other one still goes back.
        if (RoleItem* ri = h->Get()) {
            ri->gameObject().SetActive(false);
            if (rm) rm->FreeItem(ri);
        }
    }
    return true;
}

void BattleLogic::StartBattle(RoleItem* ri1, RoleItem* ri2) {
    // The pack is complete before it joins the list, so a constructor that throws leaves no
    // half-started fight behind.
    BattlePack pack(ri1, ri2, m_nAttackTime, m_nDeadTime);
    m_listPacks.push_back(std::move(pack));
    ++m_nBattleCount;
}

void BattleLogic::ClearAll() {
    m_listPacks.clear();
    listRemove.clear();
}

void BattleLogic::Update() {
    listRemove.clear();
    const size_t n = m_listPacks.size();
    const float dt = GetWorld().DeltaTime();
    // The count is taken up front, so a fight started during this loop waits for the next frame.
    // The second bound covers a list that shrinks meanwhile.
    for (size_t i = 0; i < n && i < m_listPacks.size(); ++i) {
        if (m_listPacks[i].OnUpdate(dt)) listRemove.push_back(i);
    }
    // Indexes ascend, so erase from the back.
    for (auto it = listRemove.rbegin(); it != listRemove.rend(); ++it) {
        m_listPacks.erase(m_listPacks.begin() + static_cast<std::ptrdiff_t>(*it));
    }
}

}  // namespace ca
