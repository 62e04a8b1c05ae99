/*
 * Holds the state and the update steps shared by player and computer crowds. The engine's Start
 * and Update lead into virtual steps that subclasses replace or extend, while AddOne and the
 * animation calls are the same for all crowds. Each member is held twice, in a list for walking
 * and in a map by slot key, and both must name the same members.
 */
#pragma once
// A crowd: members standing on formation slots, moving as one body.

#include <map>
#include <vector>

#include "common/Types.h"
#include "crowd/SlotMap.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace ca {

class RoleItem;
class PointCtrl;

class Role : public engine::Component {
    ENGINE_COMPONENT(Role)
public:
    ColorGroup m_nColorGroup;
    int m_nDefaultCount = 10;
    std::vector<engine::Handle<PointCtrl>> m_arrPointsCtrl;
    engine::Handle<PointCtrl> m_curPoinstCtrl;
    float m_nSpeed = 0.f;
    // Derived by MathRadius from the collider radius, so a value set by hand is lost at the next
    // change.
    float m_nBattleRadius = 0.f;
    float m_nBattleRadiusPlus = 3.f;
    float m_nColliderRadius = 0.f;
    Vec3 m_v3Dir{0, 0, 1};
    std::vector<engine::Handle<RoleItem>> m_listItems;
    // In key order, so that a formation change re-seats members in the same order everywhere.
    SlotMap<engine::Handle<RoleItem>> m_dicItems;
    // Selects the member pool, so set it before adding members.
    int m_nRoleType = 0;
    // True at first: the crowd stands still until this is cleared.
    bool IsStopUpdate = true;
    int m_nLineCount = 0;
    // Results of the latest slot request, overwritten for each member.
    Vec3 v3From{};
    Vec3 v3To{};
    // Seconds between two attempts to fill a gap.
    float m_nCheckEmptyTimeLen = 1.f;
    float m_nCheckEmptyTimeCount = 0.f;
    Vec3 m_tempFrom{};
    Vec3 m_tempTo{};
    Vec2Int m_tKeyFrom{};
    Vec2Int m_tKeyTo{};

    static void DescribeFields(engine::Fields<Role>& f);

    // Virtual operations, in slot order.
    virtual void OnStart();
    virtual void OnNormalUpdate() {}
    virtual void MathRadius();
    virtual void OnUpdateMove();
    virtual bool CheckWall(bool isReflectDir);
    virtual void OnUpdateFaceTo();
    virtual void OnUpdateCheckTarget() {}
    virtual void AddItem(int nCount);
    // Overrides must call the base version, which frees the slot.
    virtual void RemoveOne(RoleItem* ri);
    virtual void OnUpdateCheckEmpty();
    virtual void DoEmptyMoveLogic();

    void AddOne();
    void PlusCount(int nCount);
    void PlusTimes(int nTimes);
    void ChangePointsView(int nPointView);
    void PlayRun();
    void PlayWin();
    void PlayAni(bool isIdle);
    void RefreshRenderer();

    int Count() const { return static_cast<int>(m_listItems.size()); }

    void Start() override { OnStart(); }
    void Update() override;

protected:
    PointCtrl& CurrentFormation();
    SlotMap<engine::Handle<RoleItem>> m_dicScratch;  // reused by formation changes
    void BroadcastCountChange();
};

}  // namespace ca
