#pragma once
// The game-wide plain types: colour sets of crowds and screen identifiers.

#include <string_view>

#include "common/Quat.h"
#include "common/Vec.h"

namespace engine {
struct Material;
}

namespace ca {

// A crowd's colours. The material is an asset owned by the engine for the whole run.
struct ColorGroup {
    Rgba m_picColor{1, 1, 1, 1};
    Rgba m_txtColor{0, 0, 0, 1};
    const engine::Material* m_material = nullptr;
};

enum class UIFlag : int { None = 0, MainList = 1, Ready2Begin = 2, Gaming = 3, Result = 4 };

inline std::string_view UIFlagName(UIFlag f) {
    switch (f) {
        case UIFlag::None: return "None";
        case UIFlag::MainList: return "MainList";
        case UIFlag::Ready2Begin: return "Ready2Begin";
        case UIFlag::Gaming: return "Gaming";
        case UIFlag::Result: return "Result";
    }
    return "Unknown";
}

}  // namespace ca
