/*
 * Registers five component types with the given registry; Mapping3to2Direction is absent because
 * it is a plain class.
 */
#include "hud/Hud.h"

#include "hud/SpriteNumText.h"
#include "hud/UI_GameingArrow.h"
#include "hud/UI_GameingRank.h"

namespace ca {

void RegisterHudComponents(engine::TypeRegistry& r) {
    r.Register<UI_GameingRank>();
    r.Register<UI_GameingRankItem>();
    r.Register<UI_GameingArrow>();
    r.Register<SpriteNumText>();
    r.Register<SpriteRenderNumText>();
}

}  // namespace ca
