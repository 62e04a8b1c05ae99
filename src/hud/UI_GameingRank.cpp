#include "hud/UI_GameingRank.h"

namespace ca {

void UI_GameingRank::DescribeFields(engine::Fields<UI_GameingRank>& /*f*/) {}

void UI_GameingRank::Init() {}

}  // namespace ca
