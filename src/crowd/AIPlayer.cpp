/*
 * Steers a crowd by the direction it holds, or towards a target while it has one.
 * OnUpdateCheckTarget picks and drops the target after the move, so a new target bends the path
 * from the next frame on.
 */
#include "crowd/AIPlayer.h"

#include "crowd/RoleManage.h"
#include "engine/World.h"
#include "flow/GameMain.h"

namespace ca {

void AIPlayer::DescribeFields(engine::Fields<AIPlayer>& f) {
    f.Inherit<Role>();
    f("m_nCheckTimeLen", &AIPlayer::m_nCheckTimeLen);
}

void AIPlayer::OnStart() {
    // Must be drawn before Role::OnStart, which already fetches members of this type.
    m_nRoleType = GetWorld().Rand().Range(0, RoleManage::kMemberTypes);
    Role::OnStart();
    if (RoleManage* rm = RoleManage::Instance()) rm->RegRole(this);
    m_v3Dir = m_v3Dir.Normalized();
    GameMain* g = GameMain::Instance();
    if (!g) throw engine::MissingReferenceError("missing reference: the scene has no GameMain");
    m_nColorGroup = g->RandomColor();
    // The first members were added before the colour was chosen, so they are repainted here.
    RefreshRenderer();
}

void AIPlayer::RemoveOne(RoleItem* ri) {
    Role::RemoveOne(ri);
    if (m_listItems.empty()) {
        if (RoleManage* rm = RoleManage::Instance()) rm->UnRegRole(this);
    }
}

void AIPlayer::OnUpdateMove() {
    if (Role* target = m_roleTarget.Get()) {
        m_v3Dir = (target->gameObject().Position() - gameObject().Position()).Normalized();
    }
    Role::OnUpdateMove();
}

void AIPlayer::OnUpdateCheckTarget() {
    RoleManage* rm = RoleManage::Instance();
    if (!rm) return;
    Role* target = m_roleTarget.Get();
    if (!target) {
        m_nCheckTimeCount += GetWorld().DeltaTime();
        if (m_nCheckTimeCount >= m_nCheckTimeLen) {
            m_roleTarget = engine::Handle<Role>(rm->GetNearRole(this));
            // Subtracting keeps the excess: 1.05 s against a 1 s interval carries 0.05 s over.
            m_nCheckTimeCount -= m_nCheckTimeLen;
        }
        return;
    }
    float dis = Vec3::Distance(gameObject().Position(), target->gameObject().Position());
    // With battle radii 5 and 6, the chase ends beyond a distance of 11.
    bool keep = target->gameObject().ActiveSelf() && dis <= m_nBattleRadius + target->m_nBattleRadius;
    if (!keep) m_roleTarget = {};
}

}  // namespace ca
