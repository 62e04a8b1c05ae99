/*
 * Runs the rounds as two coroutines that hand over to each other. TurnLevel starts ItorTurnLevel,
 * which darkens the screen, swaps the level, waits for the player's tap and sets the crowds
 * moving. ShowResult starts ItorShowResult, which freezes play and opens the result screen, whose
 * callback leads back into TurnLevel. The singletons for loading, crowds and player must exist
 * before a turn begins, and m_resultShown lets one result through per round.
 */
#include "flow/GameMain.h"

#include <memory>
#include <string>

#include "arena/Gates.h"
#include "crowd/BattleLogic.h"
#include "crowd/Player.h"
#include "crowd/RoleManage.h"
#include "engine/Assets.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/World.h"
#include "flow/Analytics.h"
#include "flow/Messenger.h"
#include "flow/MessengerEventDef.h"
#include "flow/Screens.h"
#include "flow/UIManage.h"
#include "formation/PointHelperBase.h"

namespace ca {

namespace {
// Turns an absent scene singleton into an error that names it, instead of a null dereference
// somewhere inside a sequence.
template <class T>
T& Need(T* p, const char* what) {
    if (!p) throw engine::MissingReferenceError(std::string("missing reference: the scene has no ") + what);
    return *p;
}
}  // namespace

void GameMain::DescribeFields(engine::Fields<GameMain>& f) {
    f("m_Levels", &GameMain::m_Levels).Required();
    f("m_v3ResetPos", &GameMain::m_v3ResetPos);
    f("m_arrPointHelper", &GameMain::m_arrPointHelper).Required();
    f("m_arrColorGroup", &GameMain::m_arrColorGroup).Required();
    f("m_nTimeCountDown", &GameMain::m_nTimeCountDown);
    f("m_psWinEffect", &GameMain::m_psWinEffect).Required();
    f("m_transLeft", &GameMain::m_transLeft).Required();
    f("m_transTop", &GameMain::m_transTop).Required();
    f("m_transRight", &GameMain::m_transRight).Required();
    f("m_transBtm", &GameMain::m_transBtm).Required();
    f("m_isReady2Play", &GameMain::m_isReady2Play);
}

void GameMain::ValidateFields(engine::LoadContext& ctx) {
    auto fail = [&](const char* field, const std::string& problem) {
        ctx.Push(field);
        ctx.Fail(problem);
    };
    // RandomColor removes the player's group and draws from the rest, so a single group would
    // leave it nothing to draw.
    if (m_arrColorGroup.size() < 2)
        fail("m_arrColorGroup", "needs at least two colour groups (the player's and one other), has " +
                                    std::to_string(m_arrColorGroup.size()));
    if (m_Levels.empty()) fail("m_Levels", "needs at least one level template");
    for (size_t i = 0; i < m_Levels.size(); ++i) {
        if (!m_Levels[i] || !m_Levels[i]->IsTemplate())
            fail("m_Levels", "entry " + std::to_string(i) + " is not a template (\"@file.json\")");
    }
    if (m_arrPointHelper.empty()) fail("m_arrPointHelper", "needs at least one formation layout");
    for (size_t i = 0; i < m_arrPointHelper.size(); ++i)
        if (!m_arrPointHelper[i]) fail("m_arrPointHelper", "entry " + std::to_string(i) + " is none");
    // Formation pickups live in the level templates; their view must exist in this scene.
    for (size_t i = 0; i < m_Levels.size(); ++i) {
        ctx.Push("m_Levels[" + std::to_string(i) + "]");
        ValidatePickupViews(*m_Levels[i], static_cast<int>(m_arrPointHelper.size()), ctx);
        ctx.Pop();
    }
    // Written as a negated comparison so that NaN is rejected too; a plain "<= 0" test would let
    // it through.
    if (!(m_nTimeCountDown > 0.f)) fail("m_nTimeCountDown", "must be positive");
    if (!m_transLeft || !m_transTop || !m_transRight || !m_transBtm) fail("m_transLeft", "every wall marker is needed");
}

void GameMain::Awake() { m_this = this; }

void GameMain::OnDestroy() {
    // Clears the pointer only if it still refers to this object, so a GameMain that woke later
    // stays registered.
    if (m_this == this) m_this = nullptr;
}

void GameMain::Start() {
    // Packs the walls as left x, top z, right x, bottom z. The markers are read once here, so
    // moving them afterwards does not move the walls.
    m_v4Wall = {m_transLeft->Position().x, m_transTop->Position().z, m_transRight->Position().x,
                m_transBtm->Position().z};
    TurnLevel(m_nStartLevel);
}

void GameMain::TurnLevel(int nLevelIndex) {
    m_nCurLevel = nLevelIndex;
    m_resultShown = false;
    ++m_turnId;
    Analytics::Current().LevelStarted(std::to_string(nLevelIndex));
    StartSequence(ItorTurnLevel());
}

void GameMain::TurnNextLevel() {
    m_nCurLevel = m_nCurLevel + 1;
    // Wraps after the last level: with three levels, index 2 becomes 3 and then 0.
    if (m_nCurLevel >= static_cast<int>(m_Levels.size())) m_nCurLevel = 0;
    TurnLevel(m_nCurLevel);
}

void GameMain::ShowResult(bool isSuc, bool isImm) {
    // One fight can empty the player's crowd and the last computer crowd at once: the first
    // call decides the round, later ones in the same round are ignored.
    if (m_resultShown) return;
    // Set before the broadcast and the sequence, so that a call made from a listener already
    // returns at the check above.
    m_resultShown = true;
    m_lastIsSuc = isSuc;
    m_lastIsImm = isImm;
    // Stops the countdown. The mode is passed because the default one throws when nobody listens,
    // and a round may end without a countdown screen.
    Messenger<bool>::Broadcast(MessengerEventDef::UI_RUN_TIMECOUNT, false, MessengerMode::DONT_REQUIRE_LISTENER);
    Analytics::Current().LevelFinished(isSuc, 0, std::to_string(m_nCurLevel), nullptr);
    StartSequence(ItorShowResult(isSuc, isImm));
}

// Draws a colour other than the player's by removing that entry from a copy. With four groups and
// player index 1, the draw is among the original entries 0, 2 and 3.
ColorGroup GameMain::RandomColor() {
    std::vector<ColorGroup> list = m_arrColorGroup;
    // The index is checked first because erasing at a position outside the vector is undefined
    // behaviour.
    engine::At(list, m_nPlayerColorIndex, "GameMain.m_arrColorGroup");
    list.erase(list.begin() + m_nPlayerColorIndex);
    return engine::At(list, GetWorld().Rand().Range(0, static_cast<int>(list.size())), "GameMain.m_arrColorGroup");
}

engine::Sequence GameMain::ItorTurnLevel() {
    UI_Loading& loading = Need(UI_Loading::Instance(), "UI_Loading");
    RoleManage& registry = Need(RoleManage::Instance(), "RoleManage");
    Player& player = Need(Player::Instance(), "Player");

    // Cleared at the start so that the wait near the end depends on this turn's tap, not on the
    // previous round's.
    m_isReady2Play = false;
    // Shared with the fade callbacks, which may outlive this sequence.
    auto isFinish = std::make_shared<bool>(false);
    // If the mask is already opaque, the callback runs inside this call and the loop below does
    // not wait at all.
    loading.FadeIn(Delegate<void()>([isFinish] { *isFinish = true; }));
    while (!*isFinish) co_await engine::NextFrame();

    // From here until FadeOut the mask covers the screen, so clearing the crowds and replacing the
    // level stay out of sight.
    registry.ClearAll();
    if (engine::GameObject* old = m_objCurLevel.Get()) {
        GetWorld().Destroy(*old);
        m_objCurLevel = {};
    }
    m_psWinEffect->gameObject().SetActive(false);

    // RandomColor leaves out this index, so it is drawn before the new level exists; whatever asks
    // for a colour while the level comes up gets this round's exclusion.
    m_nPlayerColorIndex = GetWorld().Rand().Range(0, static_cast<int>(m_arrColorGroup.size()));
    player.m_nColorGroup = engine::At(m_arrColorGroup, m_nPlayerColorIndex, "GameMain.m_arrColorGroup");
    const engine::Material* mat = player.m_nColorGroup.m_material;
    engine::Log::Info("m_nPlayerColorIndex " + (mat ? mat->name : std::string("none")));
    co_await engine::NextFrame();

    co_await registry.ItorCreateCacheItems(50);

    player.gameObject().SetActive(true);
    player.ResetRole();
    player.gameObject().SetPosition(m_v3ResetPos);

    // The level is a fresh instance of its template, so retrying the same index starts from the
    // template's state and not from what the last round left.
    engine::GameObject& level =
        GetWorld().Instantiate(engine::At(m_Levels, m_nCurLevel, "GameMain.m_Levels").Deref());
    m_objCurLevel = engine::ObjectRef(&level);
    level.SetPosition({0, 0, 0});
    co_await engine::NextFrame();

    // Opened while the screen is still dark, so it is in place when the fade reveals it. A tap
    // during the fade is kept in m_isReady2Play, and the last wait then passes at once.
    UIManage::Instance()->Show(UIFlag::Ready2Begin,
                               std::make_shared<UI_Begin::Param>(Delegate<void()>([this] { m_isReady2Play = true; })));
    *isFinish = false;
    // The flag is reset before this call, not after, because FadeOut can finish immediately if the
    // mask is already transparent. Resetting it afterwards would erase that signal and leave the
    // loop waiting forever.
    loading.FadeOut(Delegate<void()>([isFinish] { *isFinish = true; }));
    co_await engine::NextFrame();
    while (!*isFinish) co_await engine::NextFrame();
    co_await engine::NextFrame();

    while (!m_isReady2Play) co_await engine::NextFrame();

    // UI_Gameing::Show unpacks this value with any_cast<float>, so it must stay a float; an int or
    // a double would throw there.
    UIManage::Instance()->Show(UIFlag::Gaming, m_nTimeCountDown);
    // Must follow Show, which sets the countdown to stopped. Sent earlier, the start signal would
    // be undone.
    Messenger<bool>::Broadcast(MessengerEventDef::UI_RUN_TIMECOUNT, true, MessengerMode::DONT_REQUIRE_LISTENER);
    registry.StopAllMove(false);
    player.m_v3Dir = {0, 0, 1};
    player.IsStopUpdate = false;
    player.PlayRun();
}

engine::Sequence GameMain::ItorShowResult(bool isSuc, bool isImm) {
    if (!isImm) {
        BattleLogic& battle = Need(BattleLogic::Instance(), "BattleLogic");
        // Gives the last fight time to play its attack and death before everything freezes. A
        // result from the countdown passes isImm as true and skips this wait.
        co_await engine::WaitSeconds(battle.m_nAttackTime + battle.m_nDeadTime);
    }
    Need(RoleManage::Instance(), "RoleManage").StopAllMove(true);
    Player& player = Need(Player::Instance(), "Player");
    player.IsStopUpdate = true;
    player.PlayWin();
    if (isSuc) {
        m_psWinEffect->gameObject().SetActive(true);
        m_psWinEffect->Play();
        // Lets the win effect play for a second before the result screen covers it; a lost round
        // goes straight on.
        co_await engine::WaitSeconds(1.f);
    }
    UIManage::Instance()->Hide(UIFlag::Gaming);
    // Runs when a result button is clicked: true moves to the next level, false starts the current
    // index again. Either way a new ItorTurnLevel begins.
    UIManage::Instance()->Show(UIFlag::Result, std::make_shared<UI_Result::Param>(isSuc, Delegate<void(bool)>([this](bool isNext) {
                                                                   if (isNext) {
                                                                       TurnNextLevel();
                                                                   } else {
                                                                       TurnLevel(m_nCurLevel);
                                                                   }
                                                               })));
}

}  // namespace ca
