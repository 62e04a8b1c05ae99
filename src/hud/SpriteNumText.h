#pragma once
// Numbers drawn with digit pictures: one holder per character, left to right with a fixed
// gap, the row centred on an alignment object. SpriteNumText fills UI images (resized to each
// picture), SpriteRenderNumText fills sprites drawn in the 3-D scene.

#include <optional>
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Render.h"
#include "engine/Ui.h"

namespace engine {
// A text that may be absent: JSON null or a string.
template <>
struct FieldCodec<std::optional<std::string>> {
    static void Load(std::optional<std::string>& out, const Json& v, LoadContext& ctx) {
        if (v.is_null()) {
            out.reset();
            return;
        }
        std::string s;
        FieldCodec<std::string>::Load(s, v, ctx);
        out = std::move(s);
    }
    static void Copy(std::optional<std::string>& d, const std::optional<std::string>& s,
                     CloneContext&) {
        d = s;
    }
};
}  // namespace engine

namespace ca {

class SpriteNumText : public engine::Component {
    ENGINE_COMPONENT(SpriteNumText)
public:
    engine::ObjectRef m_transAlign;
    std::vector<engine::Handle<engine::Image>> m_picImage;
    // Element k is the picture of the character with code 48 + k.
    std::vector<const engine::Sprite*> m_arrNums;
    std::optional<std::string> m_strNum;  // none: nothing shown
    float m_nSpace = 0.f;
    bool m_hasSet = false;

    static void DescribeFields(engine::Fields<SpriteNumText>& f);

    void SetNum(std::optional<std::string> strNum);
    void SetNum(int nNum);

    void Awake() override;
};

class SpriteRenderNumText : public engine::Component {
    ENGINE_COMPONENT(SpriteRenderNumText)
public:
    engine::ObjectRef m_transAlign;
    std::vector<engine::Handle<engine::SpriteRenderer>> m_picImage;
    std::vector<const engine::Sprite*> m_arrNums;
    std::optional<std::string> m_strNum;
    float m_nSpace = 0.f;  // in pixels: the holders step by picture pixel widths
    bool m_hasSet = false;

    static void DescribeFields(engine::Fields<SpriteRenderNumText>& f);

    void SetNum(std::optional<std::string> strNum);
    void SetNum(int nNum);

    void Awake() override;
};

}  // namespace ca
