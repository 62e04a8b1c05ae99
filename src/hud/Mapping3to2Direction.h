#pragma once
// Off-screen pointers: the crowds it tracks, kept in step with the crowd registry.

#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"

namespace ca {

class Role;

class Mapping3to2Direction {
public:
    struct Node {
        engine::Handle<Role> m_role;
    };

    std::vector<Node> m_listNodes;

    static void DescribeFields(engine::Fields<Mapping3to2Direction>& f);

    void Init();
    void OnUpdate();
    void AddNode(Role* role);
    void RemoveNode(Role* role);
    void ClearAll();
};

}  // namespace ca
