/*
 * Lays out a text as a row of digit pictures through one template that serves UI images and scene
 * sprites alike; the two differ in how a picture is applied and in the error line. SetNum stores
 * the text and redraws at once. Awake draws the stored text only if no SetNum has run yet, which
 * spares a second drawing. Holders are reused, and those beyond the text's length are hidden.
 */
#include "hud/SpriteNumText.h"

#include "engine/Assets.h"
#include "engine/Errors.h"
#include "engine/Log.h"

namespace ca {

namespace {

template <class Holder>
void HideAll(std::vector<engine::Handle<Holder>>& holders, size_t from = 0) {
    // A start beyond the end hides nothing, which the call after the digit loop relies on when the
    // text outnumbers the holders.
    for (size_t i = from; i < holders.size(); ++i) holders[i]->gameObject().SetActive(false);
}

// The shared layout. notEnough is the error line for a character without a holder of its
// own; withString appends the whole string to it.
template <class Holder, class Apply>
void ShowDigits(const std::optional<std::string>& str, std::vector<engine::Handle<Holder>>& holders,
                const std::vector<const engine::Sprite*>& nums, float space,
                const engine::ObjectRef& align, const char* notEnough, bool withString,
                Apply apply) {
    // An absent text leaves the alignment object where it was; an empty one skips the loop, hides
    // the holders and sets the alignment to 0.
    if (!str) {
        HideAll(holders);
        return;
    }
    const std::string& s = *str;
    const size_t n = s.size();
    float x = 0.f;
    for (size_t k = 0; k < n; ++k) {
        // Characters below '0' have no picture either: they show picture 0, as letters do.
        long long g = static_cast<long long>(static_cast<unsigned char>(s[k])) - 48;
        // '7' has code 55 and gives picture 7; a space has code 32, gives -16 and falls back to 0.
        if (g < 0 || static_cast<size_t>(g) >= nums.size()) g = 0;
        Holder* holder = nullptr;
        if (k < holders.size()) {
            holder = &holders[k].Deref();
        } else {
            // Surplus characters share holder 0, which ends up with the last one: "1234" on three
            // holders moves holder 0 to the fourth place, showing 4.
            holder = &engine::At(holders, 0, "m_picImage").Deref();
            engine::Log::Error(withString ? std::string(notEnough) + s : std::string(notEnough));
        }
        const engine::Sprite* pic = engine::At(nums, g, "m_arrNums");
        if (!pic) {
            throw engine::MissingReferenceError("missing reference: m_arrNums[" +
                                                std::to_string(g) + "] has no sprite");
        }
        apply(*holder, pic);
        engine::GameObject& o = holder->gameObject();
        o.SetLocalPosition({x, 0.f, 0.f});
        // The last character adds no step, so x ends at the last holder's position: three pictures
        // 20 wide with a gap of 2 stand at 0, 22 and 44, and the alignment object moves to -22.
        if (k + 1 < n) x = x + pic->width + space;
        o.SetActive(true);
    }
    HideAll(holders, n);
    align->SetLocalPosition({-x * 0.5f, 0.f, 0.f});
}

}  // namespace

// ---------------------------------------------------------------- SpriteNumText

void SpriteNumText::DescribeFields(engine::Fields<SpriteNumText>& f) {
    // Required because any present text moves it, even one without characters.
    f("m_transAlign", &SpriteNumText::m_transAlign).Required();
    f("m_picImage", &SpriteNumText::m_picImage);
    f("m_arrNums", &SpriteNumText::m_arrNums);
    f("m_strNum", &SpriteNumText::m_strNum);
    f("m_nSpace", &SpriteNumText::m_nSpace);
}

void SpriteNumText::Awake() {
    if (m_hasSet) return;
    // Hiding first matters if drawing throws part way: the holders not yet reached are then
    // already inactive.
    HideAll(m_picImage);
    // Passed by value, so SetNum moves a copy back into m_strNum and not the member into itself.
    SetNum(m_strNum);
}

void SpriteNumText::SetNum(std::optional<std::string> strNum) {
    m_hasSet = true;
    m_strNum = std::move(strNum);
    ShowDigits(m_strNum, m_picImage, m_arrNums, m_nSpace, m_transAlign,
               "SpriteNumText SetNum, not enough image ", true,
               [](engine::Image& img, const engine::Sprite* pic) {
                   img.sprite = pic;
                   // Native size: the picture's own pixels.
                   if (engine::UIRect* r = img.GetRect()) r->size = {pic->width, pic->height};
               });
}

void SpriteNumText::SetNum(int nNum) {
    SetNum(std::optional<std::string>(std::to_string(nNum)));
}

// ---------------------------------------------------------------- SpriteRenderNumText

void SpriteRenderNumText::DescribeFields(engine::Fields<SpriteRenderNumText>& f) {
    f("m_transAlign", &SpriteRenderNumText::m_transAlign).Required();
    f("m_picImage", &SpriteRenderNumText::m_picImage);
    f("m_arrNums", &SpriteRenderNumText::m_arrNums);
    f("m_strNum", &SpriteRenderNumText::m_strNum);
    f("m_nSpace", &SpriteRenderNumText::m_nSpace);
}

void SpriteRenderNumText::Awake() {
    if (m_hasSet) return;
    HideAll(m_picImage);
    SetNum(m_strNum);
}

void SpriteRenderNumText::SetNum(std::optional<std::string> strNum) {
    m_hasSet = true;
    m_strNum = std::move(strNum);
    // Nothing is resized here: the renderer only swaps its sprite.
    ShowDigits(m_strNum, m_picImage, m_arrNums, m_nSpace, m_transAlign,
               "SpriteNumText SetNum, not enough image", false,
               [](engine::SpriteRenderer& sr, const engine::Sprite* pic) { sr.sprite = pic; });
}

void SpriteRenderNumText::SetNum(int nNum) {
    SetNum(std::optional<std::string>(std::to_string(nNum)));
}

}  // namespace ca
