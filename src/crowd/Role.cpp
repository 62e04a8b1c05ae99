/*
 * Moves a crowd as one object whose members are children sliding to slots given out by the current
 * PointCtrl. The member list, the slot table and the formation's own record describe the same
 * members, so they have to change together. Each frame the crowd moves, is held inside the walls,
 * looks for targets and, at intervals, fills a gap in the formation. Adding, removing or shifting
 * members ends in MathRadius, because wall and battle distances depend on the rings in use.
 */
#include "crowd/Role.h"

#include <algorithm>

#include "crowd/RoleItem.h"
#include "crowd/RoleManage.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/World.h"
#include "flow/GameMain.h"
#include "flow/Messenger.h"
#include "flow/MessengerEventDef.h"
#include "formation/PointCtrl.h"
#include "formation/PointHelperBase.h"

namespace ca {

namespace {
GameMain& TheGame() {
    GameMain* g = GameMain::Instance();
    if (!g) throw engine::MissingReferenceError("missing reference: the scene has no GameMain");
    return *g;
}
RoleManage& TheRegistry() {
    RoleManage* r = RoleManage::Instance();
    if (!r) throw engine::MissingReferenceError("missing reference: the scene has no RoleManage");
    return *r;
}
void SetMaterial(engine::GameObject& root, const engine::Material* m) {
    // Active meshes only: an inactive part of a member keeps its own look.
    thread_local std::vector<engine::SkinnedMesh*> meshes;
    // The buffer outlives the call to save allocations, so the meshes of the previous root must be
    // dropped.
    meshes.clear();
    root.GetComponentsInChildren<engine::SkinnedMesh>(meshes, false);
    for (engine::SkinnedMesh* mesh : meshes) mesh->material = m;
}
}  // namespace

void Role::DescribeFields(engine::Fields<Role>& f) {
    f("m_nColorGroup", &Role::m_nColorGroup);
    f("m_nDefaultCount", &Role::m_nDefaultCount);
    f("m_arrPointsCtrl", &Role::m_arrPointsCtrl);
    f("m_nSpeed", &Role::m_nSpeed);
    f("m_nBattleRadiusPlus", &Role::m_nBattleRadiusPlus);
    f("m_v3Dir", &Role::m_v3Dir);
    f("m_nCheckEmptyTimeLen", &Role::m_nCheckEmptyTimeLen);
}

// ChangePointsView sets the handle, so it has to run before anything that takes or frees a slot.
PointCtrl& Role::CurrentFormation() { return m_curPoinstCtrl.Deref(); }

void Role::BroadcastCountChange() {
    Messenger<>::Broadcast(MessengerEventDef::UI_GAMING_COUNT_CHANGE, MessengerMode::DONT_REQUIRE_LISTENER);
}

// The move comes before the target check, so distances are measured from this frame's position.
void Role::Update() {
    OnNormalUpdate();
    if (IsStopUpdate) return;
    OnUpdateMove();
    OnUpdateCheckTarget();
    OnUpdateCheckEmpty();
}

// The order matters: each formation gets its point helper, then one formation is chosen, and only
// then can members take slots in it. Formation i uses helper i, so GameMain's list must be at
// least as long as this one.
void Role::OnStart() {
    GameMain& game = TheGame();
    for (size_t i = 0; i < m_arrPointsCtrl.size(); ++i) {
        m_arrPointsCtrl[i]->m_phb = engine::At(game.m_arrPointHelper, static_cast<long long>(i), "GameMain.m_arrPointHelper");
    }
    ChangePointsView(GetWorld().Rand().Range(0, static_cast<int>(m_arrPointsCtrl.size())));
    AddItem(m_nDefaultCount);
}

void Role::OnUpdateMove() {
    engine::GameObject& o = gameObject();
    // m_nSpeed is in units per second only while m_v3Dir has length 1: speed 6 over a 0.02 s frame
    // moves 0.12.
    o.SetPosition(o.Position() + m_v3Dir * (m_nSpeed * GetWorld().DeltaTime()));
    OnUpdateFaceTo();
    CheckWall(true);
}

void Role::OnUpdateFaceTo() {
    // With no direction the crowd keeps facing the way it last moved.
    gameObject().SetForward(m_v3Dir);
}

// In m_v4Wall, x and z are the lower and upper limits on the x axis, while w and y are those on
// the z axis. The crowd counts as a circle of m_nColliderRadius. With y = 20, radius 3.5 and the
// crowd at z = 17, the edge reaches 20.5, so z becomes 16.5 and the z direction is flipped. The
// two axes are corrected separately, so in a corner the crowd is pulled back on both.
bool Role::CheckWall(bool isReflectDir) {
    const Vec4 w = TheGame().m_v4Wall;
    const float r = m_nColliderRadius;
    engine::GameObject& o = gameObject();
    const Vec3 p = o.Position();
    const Vec3 d = m_v3Dir;
    Vec3 dir = d;
    float x = p.x, z = p.z;
    bool hit = false;
    if (p.z + r >= w.y) {
        dir = {d.x, d.y, -d.z};
        z = w.y - r;
        hit = true;
    }
    if (p.z - r <= w.w) {
        dir = {d.x, d.y, -d.z};
        z = w.w + r;
        hit = true;
    }
    if (p.x - r <= w.x) {
        dir = {-d.x, d.y, d.z};
        x = w.x + r;
        hit = true;
    }
    if (p.x + r >= w.z) {
        dir = {-d.x, d.y, d.z};
        x = w.z - r;
        hit = true;
    }
    if (isReflectDir) m_v3Dir = dir;
    o.SetPosition({x, p.y, z});
    return hit;
}

// The radius and the broadcast wait until the loop is done, so adding ten members notifies
// listeners once. A count of zero or less adds nobody but still does both.
void Role::AddItem(int nCount) {
    for (int i = 0; i < nCount; ++i) AddOne();
    MathRadius();
    BroadcastCountChange();
}

void Role::AddOne() {
    PointCtrl& pc = CurrentFormation();
    // Reserves a slot and fills v3From and v3To with the start and end of the member's slide.
    Vec2Int key = pc.MathNew(v3From, v3To);
    RoleItem* member = TheRegistry().GetItem(m_nRoleType);
    if (!member) {
        // The slot taken above goes back, so the table stays consistent with the members.
        pc.EnablePos(key, false);
        pc.RemoveCount();
        throw engine::MissingReferenceError("Role AddOne: the registry has no member pool for type " +
                                            std::to_string(m_nRoleType));
    }
    engine::GameObject& mo = member->gameObject();
    // Parenting comes before SetPos, which writes a position local to the crowd.
    mo.SetParent(&gameObject(), true);
    member->Init(key, this);
    member->SetPos(v3From, v3To);
    mo.SetActive(true);
    m_listItems.emplace_back(member);
    m_dicItems.set(key, engine::Handle<RoleItem>(member));
    // Has to follow SetActive, because SetMaterial passes over inactive meshes.
    SetMaterial(mo, m_nColorGroup.m_material);
}

// Takes a member off the crowd's books only. Hiding it and returning it to its pool is left to the
// caller, and ri->m_Role still points here afterwards. A null or unknown member is logged and
// changes nothing.
void Role::RemoveOne(RoleItem* ri) {
    engine::Handle<RoleItem> h(ri);
    auto it = std::find(m_listItems.begin(), m_listItems.end(), h);
    if (!ri || it == m_listItems.end()) {
        engine::Log::Error("Role RemoveOne, m_listItems not Contains item");
        return;
    }
    PointCtrl& pc = CurrentFormation();
    pc.EnablePos(ri->m_v2iKey, false);
    pc.RemoveCount();
    m_listItems.erase(it);
    m_dicItems.erase(ri->m_v2iKey);
    MathRadius();
    BroadcastCountChange();
    // Overrides call this function first and then test for an empty list, so by then the crowd
    // object is already inactive.
    if (m_listItems.empty()) gameObject().SetActive(false);
}

void Role::MathRadius() {
    PointCtrl& pc = CurrentFormation();
    m_nLineCount = pc.FirstEmptyRing();
    // With a spacing of 1 and ring 3 the first empty one, the collider radius is 1 * 4 + 0.5 =
    // 4.5. The default plus of 3 then makes the battle radius 7.5.
    m_nColliderRadius = pc.m_phb->m_nRadiusSpace * static_cast<float>(m_nLineCount + 1) + 0.5f;
    m_nBattleRadius = m_nColliderRadius + m_nBattleRadiusPlus;
}

void Role::OnUpdateCheckEmpty() {
    m_nCheckEmptyTimeCount += GetWorld().DeltaTime();
    if (m_nCheckEmptyTimeCount >= m_nCheckEmptyTimeLen) {
        // At most one gap is filled per interval, so a damaged formation closes up gradually.
        DoEmptyMoveLogic();
        m_nCheckEmptyTimeCount -= m_nCheckEmptyTimeLen;
    }
}

void Role::DoEmptyMoveLogic() {
    PointCtrl& pc = CurrentFormation();
    if (pc.MathEmptyMove(m_tempFrom, m_tempTo, m_tKeyFrom, m_tKeyTo)) {
        if (!m_dicItems.count(m_tKeyFrom))
            throw engine::MissingReferenceError("Role DoEmptyMoveLogic: no member stands on the slot being moved");
        // The handle is copied out before its entry is erased, then stored under the new key. The
        // member's own key must follow, since RemoveOne frees the slot by that key.
        engine::Handle<RoleItem> member = m_dicItems.at(m_tKeyFrom);
        m_dicItems.erase(m_tKeyFrom);
        m_dicItems.set(m_tKeyTo, member);
        member->m_v2iKey = m_tKeyTo;
        member->SetPos(m_tempFrom, m_tempTo);
    }
    MathRadius();
}

// Seats every member again in the chosen formation, after clearing the slots it held. The new
// table is built in m_dicScratch because m_dicItems is being walked, and the swap keeps both
// buffers for reuse.
void Role::ChangePointsView(int nPointView) {
    m_curPoinstCtrl = engine::At(m_arrPointsCtrl, nPointView, "Role.m_arrPointsCtrl");
    PointCtrl& pc = CurrentFormation();
    pc.ClearAll();
    m_dicScratch.clear();
    m_dicItems.ForEach([&](Vec2Int, engine::Handle<RoleItem>& member) {
        Vec2Int newKey = pc.MathNew(v3From, v3To);
        m_dicScratch.set(newKey, member);
        RoleItem& m = member.Deref();
        m.m_v2iKey = newKey;
        // The slide starts from where the member stands now, not from v3From, so the change of
        // formation causes no jump.
        m.SetPos(m.gameObject().LocalPosition(), v3To);
    });
    std::swap(m_dicItems, m_dicScratch);
}

void Role::PlusCount(int nCount) {
    AddItem(nCount);
    PlayRun();
}

void Role::PlusTimes(int nTimes) {
    // Adds to the present members rather than replacing them: 10 members with nTimes = 2 gain 20
    // and end at 30.
    AddItem(nTimes * Count());
    PlayRun();
}

void Role::PlayRun() {
    if (IsStopUpdate) return;
    for (auto& m : m_listItems) m->PlayRun();
}

void Role::PlayWin() {
    for (auto& m : m_listItems) m->PlayWin();
}

// Unlike PlayRun, this works while the crowd is halted.
void Role::PlayAni(bool isIdle) {
    for (auto& m : m_listItems) {
        if (isIdle) {
            m->PlayIdle();
        } else {
            m->PlayRun();
        }
    }
}

void Role::RefreshRenderer() { SetMaterial(gameObject(), m_nColorGroup.m_material); }

}  // namespace ca
