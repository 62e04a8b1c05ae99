#pragma once
// The crowd registry: member pools per member type, the computer crowds of the level, and
// the questions the game asks about crowds.

#include <map>
#include <memory>
#include <vector>

#include "crowd/MonoPool.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Sequence.h"
#include "hud/Mapping3to2Direction.h"

namespace ca {

class Role;
class RoleItem;
class AIPlayer;

class RoleManage : public engine::Component {
    ENGINE_COMPONENT(RoleManage)
public:
    static RoleManage* Instance() { return s_instance; }

    Mapping3to2Direction m_Mapping3to2Dir;
    std::vector<engine::Handle<RoleItem>> m_preRoleItems;
    std::map<int, std::unique_ptr<MonoPool<RoleItem>>> m_dicRoleItem;
    bool m_hasCreateCache = false;
    std::vector<engine::Handle<Role>> m_listRoles;
    int m_nTempCount = 0;
    float m_nTempRadius = 0.f;
    float m_nTempDis = 0.f;

    static void DescribeFields(engine::Fields<RoleManage>& f);
    void ValidateFields(engine::LoadContext& ctx);

    engine::Sequence ItorCreateCacheItems(int nCount);
    RoleItem* GetItem(int nIndex);
    void FreeItem(RoleItem* roleItem);
    void RegRole(Role* role);
    void UnRegRole(Role* role);
    Role* GetNearRole(AIPlayer* center);
    Role* FindMostRoleCount();
    void RankRoleByCount();
    void StopAllMove(bool isStopUpdate);
    void ClearAll();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Member types every crowd draws from.
    static constexpr int kMemberTypes = 4;

private:
    static inline RoleManage* s_instance = nullptr;
};

}  // namespace ca
