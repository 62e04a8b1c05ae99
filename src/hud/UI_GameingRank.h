#pragma once
// The live ranking of the in-game screen: one row per crowd, largest first, the top row
// enlarged. Rows glide to their new place and scale whenever a crowd's count changes.

#include <vector>

#include "common/Vec.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "hud/RoleMap.h"

namespace ca {

class Role;

class UI_GameingRankItem : public engine::Component {
    ENGINE_COMPONENT(UI_GameingRankItem)
public:
    engine::Handle<engine::Image> m_picBG;
    engine::Handle<engine::Text> m_txtInfo;
    engine::Handle<engine::Image> m_picIcon;
    Vec3 m_v3PosFrom{};
    Vec3 m_v3PosTo{};
    Vec3 m_v3ScaleFrom{};
    Vec3 m_v3ScaleTo{};
    float m_nTimeLen = 0.f;
    float m_nTimeCount = 0.f;
    bool m_isPlaying = false;

    static void DescribeFields(engine::Fields<UI_GameingRankItem>& f);

    // Pixel height of the background sprite's rectangle in its texture.
    float Height() const;
    void Init(bool isPlayer, Rgba picColor, Rgba txtColor);
    void SetCount(int nCount);
    void Play(Vec3 to, Vec3 scale, float nTime);

    void Update() override;
};

class UI_GameingRank : public engine::Component {
    ENGINE_COMPONENT(UI_GameingRank)
public:
    engine::Handle<UI_GameingRankItem> m_preItem;
    float m_nTopScale = 1.2f;
    float m_nMoveTime = 1.f;
    float m_nSpace = 10.f;
    RoleMap<engine::Handle<UI_GameingRankItem>> m_dicItem;
    std::vector<float> m_listYPos;

    ~UI_GameingRank() override;
    static void DescribeFields(engine::Fields<UI_GameingRank>& f);
    void ValidateFields(engine::LoadContext& ctx);

    // Rebuilds the rows from the crowds present now.
    void Init();
    // The ranking now, first place first, the player's crowd included (below computer crowds
    // of the same size).
    std::vector<Role*> GetRoleList();
    void OnMsg_CountChange();

    void OnEnable() override;
    void OnDisable() override;

private:
    // GetRoleList into a kept buffer: a count change re-sorts without allocating.
    void FillRoleList(std::vector<Role*>& out);

    std::vector<Role*> m_listRank;
    bool m_isListening = false;
};

}  // namespace ca
