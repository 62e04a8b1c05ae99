#pragma once
// Off-screen pointers, the drawing half: one arrow and one count label per node that is off
// screen, from a pool of image and label pairs that grows on demand and is never shrunk.

#include <vector>

#include "common/Vec.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "hud/Mapping3to2Direction.h"

namespace ca {

class RoleManage;

class UI_GameingArrow : public engine::Component {
    ENGINE_COMPONENT(UI_GameingArrow)
public:
    class Pack {
    public:
        engine::Handle<engine::Image> m_pic;
        engine::Handle<engine::Text> m_txt;

        Pack(engine::Image* pic, engine::Text* txt);
        void Refresh(const Mapping3to2Direction::Node& node);
        void Enable(bool isEnable);
        // Degrees of the turn that points the arrow's up axis from pos towards src.
        static float MathAngle(Vec3 pos, Vec3 src);
    };

    engine::Handle<engine::Image> m_prePic;
    engine::Handle<engine::Text> m_preTxt;
    // The registry's nodes, shared (bound before the first frame).
    const Mapping3to2Direction::NodeMap* m_dicNodes = nullptr;
    std::vector<Pack> m_listPacks;

    static void DescribeFields(engine::Fields<UI_GameingArrow>& f);

    void CreateNewPack();

    void Start() override;
    void Update() override;

private:
    // The owner of m_dicNodes: the nodes are read only while it lives.
    engine::Handle<RoleManage> m_registry;
};

}  // namespace ca
