#pragma once
// Off-screen pointers, the computing half: one node per registered computer crowd, worked out
// each frame in the coordinates of the pointer layer. Owned by the crowd registry, which keeps
// the nodes in step with its own list; UI_GameingArrow draws them.

#include "common/Vec.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "hud/RoleMap.h"

namespace engine {
class Camera;
class Canvas;
class UIRect;
struct Sprite;
}  // namespace engine

namespace ca {

class Role;

class Mapping3to2Direction {
public:
    struct Node {
        engine::Handle<Role> m_role;
        bool m_isOutScreen = false;
        Vec3 m_v3SrcPos{};     // the player's crowd in the layer (z = 0)
        Vec3 m_v3ScreenPos{};  // the arrow
        Vec3 m_v3TxtPos{};     // the label
    };
    using NodeMap = RoleMap<Node>;

    // Scene. Either all four of the layer, camera, canvas and arrow are set, or none: a
    // registry without a pointer layer (headless tools) computes nothing.
    engine::Handle<engine::UIRect> m_transParent;
    engine::Handle<engine::Camera> m_camera;
    engine::Handle<engine::Canvas> m_UICanvas;
    // The engine's canvas does its own scaling; kept for the scene's sake, never read.
    engine::Handle<engine::Canvas> m_UICanvasScale;
    const engine::Sprite* m_picArrow = nullptr;
    Vec3 m_v3TxtOffset{};
    // Run time.
    NodeMap m_dicInfos;
    Vec2 m_v3Size{};  // half the arrow sprite's pixel size

    // The layout the visible area is measured against.
    static constexpr float kLayoutWidth = 1080.f;
    static constexpr float kLayoutHeight = 1920.f;
    // Far enough along the direction to pass any edge of the layer.
    static constexpr float kFarAway = 3000.f;

    static void DescribeFields(engine::Fields<Mapping3to2Direction>& f);
    // For the registry's ValidateFields: the pointer layer is complete or absent.
    void ValidateFields(engine::LoadContext& ctx);

    void Init();
    void OnUpdate();
    void AddNode(Role* trans);
    void RemoveNode(Role* trans);
    void ClearAll();
    void MathPoint(Node& node);

    // Whether the pointer layer is set up (see the scene fields).
    bool HasLayer() const;
};

}  // namespace ca
