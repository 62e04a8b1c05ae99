// The live ranking: rows built from the crowds, re-sorted and glided on every count event,
// hidden when a crowd is wiped out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HudScene.h"
#include "engine/Log.h"
#include "hud/UI_GameingRank.h"

namespace {

using ca::Role;
using ca::UI_GameingRank;
using ca::UI_GameingRankItem;
using ca::Vec3;

// Four frames make the full glide time of 1 and two make half of it. A quarter adds up exactly in
// float, so the glide ends on the fourth frame and not one later.
constexpr float kDt = 0.25f;

class Ranking : public ::testing::Test, protected ca::test::HudScene {
protected:
    // Prepares the row template and the panel but does not call Init. Init builds rows from the
    // crowds that exist at that moment, so each test creates its crowds first.
    void SetUp() override {
        // The row template: background with a 100 px high sprite, label, marker icon.
        engine::GameObject& row = world.CreateTemplate("Row");
        row.AddComponent<engine::UIRect>();
        auto* bg = row.AddComponent<engine::Image>();
        // The sprite's height sets the distance between places. The expected steps fit 100 * 1.2 +
        // 10 = 130 below the enlarged top row and 100 + 10 = 110 below the others.
        bg->sprite = &AddSprite("row", 400.f, 100.f);
        engine::GameObject& label = world.CreateObject("Label", &row);
        label.AddComponent<engine::UIRect>();
        auto* txt = label.AddComponent<engine::Text>();
        engine::GameObject& icon = world.CreateObject("Icon", &row);
        icon.AddComponent<engine::UIRect>();
        auto* pic = icon.AddComponent<engine::Image>();
        auto* item = row.AddComponent<UI_GameingRankItem>();
        item->m_picBG = engine::Handle<engine::Image>(bg);
        item->m_txtInfo = engine::Handle<engine::Text>(txt);
        item->m_picIcon = engine::Handle<engine::Image>(pic);

        engine::GameObject& panel = world.CreateObject("Rank", uiRoot);
        panel.AddComponent<engine::UIRect>();
        rank = panel.AddComponent<UI_GameingRank>();
        rank->m_preItem = engine::Handle<UI_GameingRankItem>(item);
    }

    // Fails with the crowd's name both when there is no entry and when the entry's row object is
    // gone, so the helpers below can use the result directly.
    UI_GameingRankItem& Row(const Role& c) {
        auto* h = rank->m_dicItem.Find(&c);
        if (!h || !*h) throw std::runtime_error("no row for " + c.gameObject().Name());
        return h->Deref();
    }
    float RowY(const Role& c) { return Row(c).gameObject().LocalPosition().y; }
    float RowScale(const Role& c) { return Row(c).gameObject().LocalScale().x; }
    std::string Label(const Role& c) { return Row(c).m_txtInfo->text; }
    bool Shown(const Role& c) { return Row(c).gameObject().ActiveSelf(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }

    UI_GameingRank* rank = nullptr;
};

TEST_F(Ranking, BuildsOneRowPerCrowdLargestFirstThePlayerBelowEqualCrowds) {
    Role& a = Crowd("A", 8);
    Role& b = Crowd("B", 5);
    Role& c = Crowd("C", 3);
    SetCount(*player, 5);
    rank->Init();

    const std::vector<Role*> order = rank->GetRoleList();
    // B and the player both have 5, and the tie goes against the player.
    EXPECT_EQ(order, (std::vector<Role*>{&a, &b, player, &c}));
    EXPECT_EQ(rank->m_listYPos, (std::vector<float>{0.f, -130.f, -240.f, -350.f}));
    ASSERT_EQ(rank->m_dicItem.size(), 4u);
    struct Want {
        Role* crowd;
        float y, scale;
        const char* label;
    };
    for (const Want& w :
         {Want{&a, 0.f, 1.2f, "8 - Player"}, Want{&b, -130.f, 1.f, "5 - Player"},
          Want{player, -240.f, 1.f, "5 - Player"}, Want{&c, -350.f, 1.f, "3 - Player"}}) {
        SCOPED_TRACE(w.crowd->gameObject().Name());
        UI_GameingRankItem& row = Row(*w.crowd);
        EXPECT_EQ(row.gameObject().Parent(), &rank->gameObject());
        // Init puts rows straight at their places without a glide, so no frame has to run before
        // this check.
        EXPECT_EQ(RowY(*w.crowd), w.y);
        EXPECT_EQ(row.gameObject().LocalScale(), (Vec3{w.scale, w.scale, w.scale}));
        EXPECT_EQ(Label(*w.crowd), w.label);
        EXPECT_EQ(row.m_picBG->color, w.crowd->m_nColorGroup.m_picColor);
        EXPECT_EQ(row.m_txtInfo->color, w.crowd->m_nColorGroup.m_txtColor);
        EXPECT_EQ(row.m_picIcon->gameObject().ActiveSelf(), w.crowd == player)
            << "marker on the player's row only";
        EXPECT_TRUE(row.gameObject().ActiveInHierarchy());
    }

    // A second Init rebuilds: the old rows go.
    engine::ObjectRef old(&Row(a).gameObject());
    rank->Init();
    EXPECT_FALSE(old);
    EXPECT_EQ(rank->m_dicItem.size(), 4u);
    EXPECT_EQ(rank->m_listYPos.size(), 4u);
}

TEST_F(Ranking, WithoutComputerCrowdsThePlayerTakesTheTop) {
    SetCount(*player, 10);
    rank->Init();
    ASSERT_EQ(rank->m_dicItem.size(), 1u);
    EXPECT_EQ(RowY(*player), 0.f);
    EXPECT_EQ(RowScale(*player), 1.2f);
    EXPECT_EQ(Label(*player), "10 - Player");
}

TEST_F(Ranking, ACountChangeRelabelsAtOnceAndGlidesEveryRowToItsNewPlace) {
    Role& a = Crowd("A", 8);
    Role& b = Crowd("B", 5);
    Role& c = Crowd("C", 3);
    SetCount(*player, 5);
    rank->Init();
    Frames(1);

    // The order becomes C, A, B, player. A goes from 0 to -130 and C from -350 to 0.
    SetCount(c, 12);
    BroadcastCountChange();
    EXPECT_EQ(Label(c), "12 - Player") << "labels change at once";
    EXPECT_EQ(RowY(c), -350.f) << "places change over the glide";
    for (Role* r : {&a, &b, static_cast<Role*>(player), &c}) EXPECT_TRUE(Row(*r).m_isPlaying);

    Frames(2);  // half of m_nMoveTime
    // The glide is linear: halfway A is at -65 with scale 1.1, midway between 1.2 and 1, and C is
    // at -175.
    EXPECT_FLOAT_EQ(RowY(a), -65.f);
    EXPECT_FLOAT_EQ(RowScale(a), 1.1f);
    EXPECT_FLOAT_EQ(RowY(c), -175.f);

    // A second event midway: every row starts again from where it is, with the full time.
    const float midA = RowY(a);
    // Raising B to 6 leaves the order as it was, so what the second event changes is the timing:
    // each glide starts again.
    SetCount(b, 6);
    BroadcastCountChange();
    EXPECT_EQ(Row(a).m_v3PosFrom.y, midA);
    EXPECT_EQ(Row(a).m_nTimeCount, 0.f);
    EXPECT_EQ(Row(a).m_nTimeLen, 1.f);
    // Five frames have now passed since the first event, more than one glide. The row still moves
    // because the second event set the clock back to 0.
    Frames(3);
    EXPECT_TRUE(Row(a).m_isPlaying);
    Frames(1);
    for (auto [crowd, y, s] :
         {std::tuple{&c, 0.f, 1.2f}, std::tuple{&a, -130.f, 1.f}, std::tuple{&b, -240.f, 1.f},
          std::tuple{static_cast<Role*>(player), -350.f, 1.f}}) {
        SCOPED_TRACE(crowd->gameObject().Name());
        // Compared exactly, so a finished glide must end on the place itself and not on a rounded
        // value near it.
        EXPECT_EQ(RowY(*crowd), y);
        EXPECT_EQ(RowScale(*crowd), s);
        EXPECT_FALSE(Row(*crowd).m_isPlaying);
    }

    // An event that changes no place still restarts every glide (in place) and relabels.
    SetCount(*player, 4);
    BroadcastCountChange();
    EXPECT_TRUE(Row(a).m_isPlaying);
    EXPECT_EQ(Row(a).m_v3PosFrom, Row(a).m_v3PosTo);
    EXPECT_EQ(Label(*player), "4 - Player");
}

TEST_F(Ranking, AWipedOutCrowdIsHiddenAndTheOneBelowMovesUp) {
    Role& a = Crowd("A", 8);
    Role& b = Crowd("B", 5);
    Role& c = Crowd("C", 3);
    SetCount(*player, 5);
    rank->Init();

    // B is wiped out: it broadcasts while still registered, with no members.
    SetCount(b, 0);
    BroadcastCountChange();
    EXPECT_FALSE(Shown(b));
    EXPECT_EQ(Label(b), "5 - Player") << "a hidden row is left as it was";
    EXPECT_EQ(Row(*player).m_v3PosTo.y, -130.f) << "the player, tied below B, moves up";
    EXPECT_EQ(Row(c).m_v3PosTo.y, -240.f);
    EXPECT_EQ(Row(a).m_v3PosTo.y, 0.f);

    // Then it leaves the registry; later events skip its row.
    registry->UnRegRole(&b);
    // C rises to 4 but stays below the player's 5, so the targets do not change.
    SetCount(c, 4);
    BroadcastCountChange();
    EXPECT_FALSE(Shown(b));
    EXPECT_FALSE(Row(b).m_isPlaying);
    EXPECT_EQ(Row(c).m_v3PosTo.y, -240.f);
    EXPECT_EQ(Label(c), "4 - Player");
    Frames(4);
    EXPECT_EQ(RowY(*player), -130.f);
    EXPECT_EQ(RowY(c), -240.f) << "the lowest place stays empty";

    // The player's crowd wiped out: its row hides the same way.
    SetCount(*player, 0);
    BroadcastCountChange();
    EXPECT_FALSE(Shown(*player));
}

TEST_F(Ranking, ACrowdRegisteredAfterInitGetsNoRowAndPushesNoRowPastThePlaces) {
    Role& a = Crowd("A", 8);
    SetCount(*player, 5);
    rank->Init();
    // Init makes one place for each crowd it finds, here A and the player. The list does not grow
    // later.
    ASSERT_EQ(rank->m_listYPos.size(), 2u);
    const Vec3 playerPos = Row(*player).gameObject().LocalPosition();

    // With 20 members this crowd ranks first, which moves A to the second place and the player to
    // index 2, past the end of the two places.
    Role& late = Crowd("Late", 20);
    engine::LogCapture log;
    SetCount(*player, 6);
    EXPECT_NO_THROW(BroadcastCountChange());
    // The role list is read live and includes the late crowd, while the rows stay those made by
    // Init.
    EXPECT_EQ(rank->GetRoleList().size(), 3u);
    EXPECT_EQ(rank->m_dicItem.Find(&late), nullptr);
    EXPECT_EQ(Row(a).m_v3PosTo.y, -130.f);
    // The player now ranks third of two places: no place, so it stays, but its count is shown.
    EXPECT_FALSE(Row(*player).m_isPlaying);
    EXPECT_EQ(Row(*player).gameObject().LocalPosition(), playerPos);
    EXPECT_EQ(Label(*player), "6 - Player");
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(Ranking, ListensOnlyWhileEnabled) {
    Role& a = Crowd("A", 8);
    rank->Init();
    // Disabling the panel must end its listening, so the broadcast that follows leaves the label
    // at 8.
    rank->gameObject().SetActive(false);
    SetCount(a, 9);
    BroadcastCountChange();
    EXPECT_EQ(Label(a), "8 - Player");
    rank->gameObject().SetActive(true);
    // The label is checked after a new broadcast, so the test proves that listening resumes, not
    // that enabling refreshes the rows by itself.
    BroadcastCountChange();
    EXPECT_EQ(Label(a), "9 - Player");
}

TEST_F(Ranking, TheTemplateRowMustHaveABackgroundSprite) {
    Crowd("A", 1);
    // The change is made on the template before Init, which needs the sprite and so throws.
    rank->m_preItem->m_picBG->sprite = nullptr;
    EXPECT_THROW(rank->Init(), engine::MissingReferenceError);
}

TEST(RankingItem, LabelIsTheCountAndTheSameSuffixOnEveryRow) {
    engine::World world;
    engine::GameObject& o = world.CreateObject("Row");
    // Just the label is set on this item: SetCount must work without the background and the icon.
    auto* item = o.AddComponent<UI_GameingRankItem>();
    auto* txt = world.CreateObject("Label", &o).AddComponent<engine::Text>();
    item->m_txtInfo = engine::Handle<engine::Text>(txt);
    // Zero and the largest int are included because the number is written in full, without a sign,
    // grouping or shortening.
    for (auto [n, text] :
         {std::pair{7, "7 - Player"}, std::pair{25, "25 - Player"}, std::pair{0, "0 - Player"},
          std::pair{2147483647, "2147483647 - Player"}}) {
        item->SetCount(n);
        EXPECT_EQ(txt->text, text);
    }
}

}  // namespace
