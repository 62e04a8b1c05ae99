// Sprite digits: pictures per character, laid out with their own widths and centred on the
// alignment object; the UI and the world-sprite versions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "hud/SpriteNumText.h"

namespace {

using ca::SpriteNumText;
using ca::SpriteRenderNumText;

// Digit k is 40 + 5k pixels wide, except 1 (60) and 2 (80).
float DigitWidth(int k) {
    // The x values expected below are sums of these widths: 0 is 40, 3 is 55, 4 is 60, 5 is 65 and
    // 8 is 80. A change here moves them.
    return k == 1 ? 60.f : k == 2 ? 80.f : 40.f + 5.f * static_cast<float>(k);
}

// Builds one number object with its pictures, holders and alignment object, for either component.
// The fields are filled while the object is inactive, so the component starts with its scene value
// in place; activate = false leaves that start to the test.
template <class Num, class Holder>
struct DigitScene {
    explicit DigitScene(std::optional<std::string> sceneValue, int holders = 3,
                        bool activate = true) {
        for (int k = 0; k < 10; ++k) {
            engine::Sprite s;
            s.name = "digit" + std::to_string(k);
            s.width = DigitWidth(k);
            s.height = 90.f;
            digits.push_back(&world.GetAssets().AddSprite(s));
        }
        align = &world.CreateObject("Align");
        // No layout in these tests puts the alignment at 99, so finding 99 later means that it was
        // not touched.
        align->SetLocalPosition({99.f, 0.f, 0.f});
        obj = &world.CreateObject("Number");
        obj->SetActive(false);
        num = obj->AddComponent<Num>();
        for (int i = 0; i < holders; ++i) {
            engine::GameObject& h = world.CreateObject("Digit" + std::to_string(i), align);
            // The 1 by 1 size differs from each picture's own size, so a resize to the picture
            // shows up. World sprites get no rect.
            if constexpr (std::is_same_v<Holder, engine::Image>)
                h.AddComponent<engine::UIRect>()->size = {1.f, 1.f};
            num->m_picImage.emplace_back(h.AddComponent<Holder>());
        }
        num->m_transAlign = engine::ObjectRef(align);
        num->m_arrNums = digits;
        num->m_nSpace = 10.f;
        num->m_strNum = std::move(sceneValue);
        if (activate) obj->SetActive(true);
    }
    engine::GameObject& HolderObj(size_t i) { return num->m_picImage.at(i)->gameObject(); }
    // -1 for a hidden holder, else the digit it shows.
    int Shown(size_t i) {
        if (!HolderObj(i).ActiveSelf()) return -1;
        // Pictures are compared by address. A visible holder with an unknown picture gives -2,
        // which matches no expected value.
        for (int k = 0; k < 10; ++k)
            if (num->m_picImage[i]->sprite == digits[static_cast<size_t>(k)]) return k;
        return -2;
    }

    engine::World world;
    std::vector<const engine::Sprite*> digits;
    engine::GameObject* align = nullptr;
    engine::GameObject* obj = nullptr;
    Num* num = nullptr;
};

using UiDigits = DigitScene<SpriteNumText, engine::Image>;
using WorldDigits = DigitScene<SpriteRenderNumText, engine::SpriteRenderer>;

// x may be shorter than shown: a holder without an x entry has its position left unchecked.
struct Case {
    const char* name;
    std::optional<std::string> text;
    std::vector<int> shown;       // per holder
    std::vector<float> x;         // per holder, for the shown ones
    std::optional<float> alignX;  // none: left where it was
    int errors;
};

TEST(SpriteDigits, LaysOutTheStringOnTheHolders) {
    // Each picture starts at the sum of the earlier widths plus a gap of 10 for each, and the
    // alignment moves by minus half the last start. For "12345" the starts are 0, 70, 160, 225 and
    // 295, so the alignment is at -147.5. Characters 4 and 5 find no holder of their own: each
    // logs an error and lands on holder 0, which ends up with the 5 at 295.
    const std::vector<Case> cases = {
        {"empty string", std::string(""), {-1, -1, -1}, {}, 0.f, 0},
        {"null leaves the alignment alone", std::nullopt, {-1, -1, -1}, {}, std::nullopt, 0},
        {"one digit", std::string("7"), {7, -1, -1}, {0.f}, 0.f, 0},
        {"12 with widths 60 and 80 and a gap of 10",
         std::string("12"),
         {1, 2, -1},
         {0.f, 70.f},
         -35.f,
         0},
        {"a letter shows picture 0", std::string("1A"), {1, 0, -1}, {0.f, 70.f}, -35.f, 0},
        {"more characters than holders",
         std::string("12345"),
         {5, 2, 3},
         {295.f, 70.f, 160.f},
         -147.5f,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from "888" shows all three holders, so SetNum itself has to hide the surplus
        // ones. It also leaves the alignment at -90, half of the last start 180, which the null
        // case must keep.
        UiDigits s(std::string("888"));
        const float alignBefore = s.align->LocalPosition().x;
        // Capturing starts after the scene is built, so the errors counted come from SetNum.
        engine::LogCapture log;
        s.num->SetNum(c.text);
        EXPECT_EQ(s.num->m_strNum, c.text);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(s.Shown(i), c.shown[i]) << "holder " << i;
            if (i < c.x.size()) {
                EXPECT_EQ(s.HolderObj(i).LocalPosition(), (ca::Vec3{c.x[i], 0.f, 0.f})) << i;
            }
        }
        EXPECT_EQ(s.align->LocalPosition().x, c.alignX.value_or(alignBefore));
        ASSERT_EQ(static_cast<int>(log.Errors().size()), c.errors);
        for (const std::string& e : log.Errors())
            EXPECT_EQ(e, "SpriteNumText SetNum, not enough image 12345");
    }
}

TEST(SpriteDigits, IntegersAndNativeSize) {
    UiDigits s(std::nullopt);
    // The integer goes through its decimal text. Widths 55 and 40 give starts 0, 65 and 115, and
    // half of 115 gives the alignment -57.5.
    s.num->SetNum(305);
    EXPECT_EQ(s.num->m_strNum, std::optional<std::string>("305"));
    EXPECT_EQ((std::vector<int>{s.Shown(0), s.Shown(1), s.Shown(2)}), (std::vector<int>{3, 0, 5}));
    EXPECT_EQ(s.HolderObj(1).LocalPosition().x, 65.f);
    EXPECT_EQ(s.HolderObj(2).LocalPosition().x, 115.f);
    EXPECT_EQ(s.align->LocalPosition().x, -57.5f);
    // Each image takes its picture's own pixel size.
    EXPECT_EQ(s.num->m_picImage[0]->GetRect()->size, (ca::Vec2{55.f, 90.f}));
    EXPECT_EQ(s.num->m_picImage[1]->GetRect()->size, (ca::Vec2{40.f, 90.f}));
}

TEST(SpriteDigits, CreationShowsTheSceneValueUnlessSetBefore) {
    UiDigits shown(std::string("42"));
    EXPECT_TRUE(shown.num->m_hasSet);
    EXPECT_EQ((std::vector<int>{shown.Shown(0), shown.Shown(1), shown.Shown(2)}),
              (std::vector<int>{4, 2, -1}));

    // The object is still inactive here, so SetNum runs before the component starts. Activation
    // must then keep the 9 and not go back to the scene's "42".
    UiDigits early(std::string("42"), 3, false);
    early.num->SetNum(9);
    early.obj->SetActive(true);
    EXPECT_EQ((std::vector<int>{early.Shown(0), early.Shown(1), early.Shown(2)}),
              (std::vector<int>{9, -1, -1}));
    EXPECT_EQ(early.num->m_strNum, std::optional<std::string>("9"));

    UiDigits none(std::nullopt);
    EXPECT_EQ((std::vector<int>{none.Shown(0), none.Shown(1), none.Shown(2)}),
              (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(none.align->LocalPosition().x, 99.f);
}

TEST(SpriteDigits, WorldSpritesStepByPixelsWithoutResizingAndLogTheShortMessage) {
    // With two holders the third character of "120" goes to holder 0, at 60 + 10 + 80 + 10 = 160.
    WorldDigits s(std::nullopt, 2);
    // A size that is no picture's size, so that a resize would be noticed.
    for (auto& h : s.num->m_picImage) h->size = {0.5f, 0.5f};
    engine::LogCapture log;
    s.num->SetNum(std::string("120"));
    EXPECT_EQ(s.Shown(0), 0) << "the extra character lands on the first holder";
    EXPECT_EQ(s.Shown(1), 2);
    EXPECT_EQ(s.HolderObj(0).LocalPosition().x, 160.f);
    EXPECT_EQ(s.HolderObj(1).LocalPosition().x, 70.f);
    EXPECT_EQ(s.align->LocalPosition().x, -80.f);
    EXPECT_EQ(s.num->m_picImage[0]->size, (ca::Vec2{0.5f, 0.5f}));
    // Unlike the UI version's message, this one does not carry the string.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"SpriteNumText SetNum, not enough image"}));
}

TEST(SpriteDigits, BadSetUpFailsAtThePointOfUse) {
    UiDigits noPictures(std::nullopt);
    noPictures.num->m_arrNums.clear();
    EXPECT_THROW(noPictures.num->SetNum(1), engine::IndexError);
    // With no holders even the fallback to the first one has nothing to index.
    UiDigits noHolders(std::nullopt, 0);
    EXPECT_THROW(noHolders.num->SetNum(1), engine::IndexError);
    UiDigits blankPicture(std::nullopt);
    // The other pictures stay valid; the null one fails when its digit is asked for.
    blankPicture.num->m_arrNums[3] = nullptr;
    EXPECT_THROW(blankPicture.num->SetNum(3), engine::MissingReferenceError);
}

}  // namespace
