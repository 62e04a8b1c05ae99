#pragma once
// A computer-steered crowd: wanders, bounces off the walls, and chases a crowd within reach.

#include "crowd/Role.h"

namespace ca {

class AIPlayer : public Role {
    ENGINE_COMPONENT(AIPlayer)
public:
    float m_nCheckTimeLen = 1.f;
    float m_nCheckTimeCount = 0.f;
    engine::Handle<Role> m_roleTarget;

    static void DescribeFields(engine::Fields<AIPlayer>& f);

    void OnStart() override;
    void RemoveOne(RoleItem* ri) override;
    void OnUpdateMove() override;
    void OnUpdateCheckTarget() override;
};

}  // namespace ca
