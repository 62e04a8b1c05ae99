#include "hud/Mapping3to2Direction.h"

#include <algorithm>

#include "crowd/Role.h"
#include "engine/Log.h"

namespace ca {

void Mapping3to2Direction::DescribeFields(engine::Fields<Mapping3to2Direction>& /*f*/) {}

void Mapping3to2Direction::Init() {}

void Mapping3to2Direction::OnUpdate() {}

void Mapping3to2Direction::AddNode(Role* role) {
    for (const Node& n : m_listNodes) {
        if (n.m_role == role) {
            engine::Log::Error("Mapping3to2Direction AddNode, already has a node for " + role->gameObject().Path());
            return;
        }
    }
    m_listNodes.push_back({engine::Handle<Role>(role)});
}

void Mapping3to2Direction::RemoveNode(Role* role) {
    std::erase_if(m_listNodes, [&](const Node& n) { return n.m_role == role; });
}

void Mapping3to2Direction::ClearAll() { m_listNodes.clear(); }

}  // namespace ca
