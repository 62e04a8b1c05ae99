#pragma once
// The live ranking panel of the in-game screen.

#include "engine/Fields.h"
#include "engine/Object.h"

namespace ca {

class UI_GameingRank : public engine::Component {
    ENGINE_COMPONENT(UI_GameingRank)
public:
    static void DescribeFields(engine::Fields<UI_GameingRank>& f);
    // Rebuilds the rows from the crowds present now.
    void Init();
};

}  // namespace ca
