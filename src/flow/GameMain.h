#pragma once
// The level cycle: starts level 0, turns from one level to the next or the same one, and
// ends a round with a result. Also holds scene data other parts read.

#include <vector>

#include "common/Types.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Sequence.h"

namespace engine {
class ParticleSystem;
}

namespace ca {

class PointHelperBase;

class GameMain : public engine::Component {
    ENGINE_COMPONENT(GameMain)
public:
    static GameMain* Instance() { return m_this; }

    std::vector<engine::ObjectRef> m_Levels;
    Vec3 m_v3ResetPos{0, 0, 0};
    std::vector<engine::Handle<PointHelperBase>> m_arrPointHelper;
    std::vector<ColorGroup> m_arrColorGroup;
    float m_nTimeCountDown = 60.f;
    engine::Handle<engine::ParticleSystem> m_psWinEffect;
    engine::ObjectRef m_transLeft;
    engine::ObjectRef m_transTop;
    engine::ObjectRef m_transRight;
    engine::ObjectRef m_transBtm;
    Vec4 m_v4Wall{0, 0, 0, 0};
    int m_nPlayerColorIndex = 0;
    int m_nCurLevel = 0;
    engine::ObjectRef m_objCurLevel;
    bool m_isReady2Play = false;

    static void DescribeFields(engine::Fields<GameMain>& f);
    void ValidateFields(engine::LoadContext& ctx);

    void TurnLevel(int nLevelIndex);
    void TurnNextLevel();
    void RetryLevel() { TurnLevel(m_nCurLevel); }
    void ShowResult(bool isSuc, bool isImm);
    ColorGroup RandomColor();

    // True between a round's first ShowResult and the next level turn.
    bool ResultShown() const { return m_resultShown; }
    // The arguments of the round's ShowResult (valid while ResultShown()).
    bool LastResultWon() const { return m_lastIsSuc; }
    bool LastResultImmediate() const { return m_lastIsImm; }

    // The level the first turn goes to (tools that play one level; the game starts at 0).
    int m_nStartLevel = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Sequence ItorTurnLevel();
    engine::Sequence ItorShowResult(bool isSuc, bool isImm);

    static inline GameMain* m_this = nullptr;
    bool m_resultShown = false;
    bool m_lastIsSuc = false;
    bool m_lastIsImm = false;
    int m_turnId = 0;  // identifies the level turn a fade callback belongs to
};

}  // namespace ca
