/*
 * Hands the registry six component types, including the base Role, whose field descriptions Player
 * and AIPlayer inherit.
 */
#include "crowd/Crowd.h"

#include "crowd/AIPlayer.h"
#include "crowd/BattleLogic.h"
#include "crowd/Player.h"
#include "crowd/RoleItem.h"
#include "crowd/RoleManage.h"

namespace ca {

void RegisterCrowdComponents(engine::TypeRegistry& r) {
    r.Register<Role>();
    r.Register<Player>();
    r.Register<AIPlayer>();
    r.Register<RoleItem>();
    r.Register<RoleManage>();
    r.Register<BattleLogic>();
}

}  // namespace ca
