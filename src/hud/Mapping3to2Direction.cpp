/*
 * Projects each registered crowd into the pointer layer and, for one outside the visible box,
 * works out where on the border an arrow and its label go. AddNode and RemoveNode decide which
 * crowds are followed; OnUpdate then overwrites the results inside the nodes, where the drawing
 * side reads them. Init has to run before the first OnUpdate, because it supplies the half sprite
 * size by which the box is inset.
 */
#include "hud/Mapping3to2Direction.h"

#include "crowd/Player.h"
#include "crowd/Role.h"
#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "hud/Util.h"

namespace ca {

void Mapping3to2Direction::DescribeFields(engine::Fields<Mapping3to2Direction>& f) {
    f("m_transParent", &Mapping3to2Direction::m_transParent);
    f("m_camera", &Mapping3to2Direction::m_camera);
    f("m_UICanvas", &Mapping3to2Direction::m_UICanvas);
    f("m_UICanvasScale", &Mapping3to2Direction::m_UICanvasScale);
    f("m_picArrow", &Mapping3to2Direction::m_picArrow);
    f("m_v3TxtOffset", &Mapping3to2Direction::m_v3TxtOffset);
}

// Setting just one of the four references makes the other three required; m_UICanvasScale does not
// count either way.
void Mapping3to2Direction::ValidateFields(engine::LoadContext& ctx) {
    const bool any = m_transParent || m_camera || m_UICanvas || m_picArrow;
    if (!any) return;
    auto need = [&](const char* field, bool set) {
        if (set) return;
        ctx.Push(field);
        ctx.Fail(
            "missing: the pointer layer needs m_transParent, m_camera, m_UICanvas and m_picArrow");
    };
    need("m_transParent", static_cast<bool>(m_transParent));
    need("m_camera", static_cast<bool>(m_camera));
    need("m_UICanvas", static_cast<bool>(m_UICanvas));
    need("m_picArrow", m_picArrow != nullptr);
}

bool Mapping3to2Direction::HasLayer() const {
    return m_transParent && m_camera && m_UICanvas;
}

void Mapping3to2Direction::Init() {
    // A 100 by 60 sprite gives {50, 30}. Without a sprite the inset is zero.
    m_v3Size = m_picArrow ? Vec2{m_picArrow->width / 2.f, m_picArrow->height / 2.f} : Vec2{};
}

void Mapping3to2Direction::OnUpdate() {
    if (!HasLayer()) return;
    for (auto& e : m_dicInfos) MathPoint(e.value);
}

// Both refusals log and leave the map untouched, which upholds RoleMap::Add's demand for a crowd
// without an entry.
void Mapping3to2Direction::AddNode(Role* trans) {
    if (!trans) {
        engine::Log::Error("Mapping3to2Direction AddNode, no crowd given");
        return;
    }
    if (m_dicInfos.Contains(trans)) {
        engine::Log::Error("Mapping3to2Direction AddNode, already has a node for " +
                           trans->gameObject().Path());
        return;
    }
    Node node;
    node.m_role = engine::Handle<Role>(trans);
    m_dicInfos.Add(trans, node);
}

void Mapping3to2Direction::RemoveNode(Role* trans) {
    m_dicInfos.Remove(trans);
}

void Mapping3to2Direction::ClearAll() {
    m_dicInfos.Clear();
}

void Mapping3to2Direction::MathPoint(Node& node) {
    // Cleared first so that either early return below means no pointer; the positions of an
    // earlier frame stay in the node and count for nothing then.
    node.m_isOutScreen = false;
    // A destroyed crowd counts as none: no pointer.
    Role* role = node.m_role.Get();
    if (!role) return;
    const engine::Camera& cam = m_camera.Deref();
    const engine::UIRect& layer = m_transParent.Deref();
    const engine::Canvas& canvas = m_UICanvas.Deref();

    const Vec2 s = Util::MathScreenSize(canvas, kLayoutWidth, kLayoutHeight);
    const float hx = m_v3Size.x;
    const float hy = m_v3Size.y;
    const float halfW = kLayoutWidth / 2.f;
    const float halfH = s.y / 2.f;
    // The box is centred on the layer's origin and inset by half the sprite, so that an upright
    // arrow fits whole: a 100 pixel wide one gives x from -490 to 490. Only the height follows the
    // canvas.
    const float xMax = halfW - hx;
    const float xMin = hx - halfW;
    const float yMax = halfH - hy;
    const float yMin = hy - halfH;

    const Vec3 rolePos = role->gameObject().Position();
    const Vec2 l = Util::TransPos2UI(rolePos, cam, layer, canvas);
    if (xMin < l.x && l.x < xMax && yMin < l.y && l.y < yMax) return;

    // Looked up after the visibility test, so a missing player throws only once some crowd is
    // outside the box.
    Player* player = Player::Instance();
    if (!player) throw engine::MissingReferenceError("missing reference: the scene has no Player");
    const Vec3 playerPos = player->gameObject().Position();
    const Vec2 p = Util::TransPos2UI(playerPos, cam, layer, canvas);
    node.m_v3SrcPos = {p.x, p.y, 0.f};

    const Vec3 d = (rolePos - playerPos).Normalized();
    // The arena's x runs along the layer's x, its z along the layer's y.
    Vec2 q{p.x + d.x * kFarAway, p.y + d.z * kFarAway};
    float offX = 0.f;
    float offY = 0.f;
    // Each axis is clamped on its own, so a diagonal can end in a corner: from p = {0, 0} with d =
    // {0.8, 0, 0.6}, q = {2400, 1800} becomes {xMax, yMax}. The label offset is signed against the
    // edge that was hit, so a positive m_v3TxtOffset moves the label inwards.
    if (q.x > xMax) {
        q.x = xMax;
        offX = -m_v3TxtOffset.x;
        node.m_isOutScreen = true;
    } else if (q.x < xMin) {
        q.x = xMin;
        offX = m_v3TxtOffset.x;
        node.m_isOutScreen = true;
    }
    if (q.y > yMax) {
        q.y = yMax;
        offY = -m_v3TxtOffset.y;
        node.m_isOutScreen = true;
    } else if (q.y < yMin) {
        q.y = yMin;
        offY = m_v3TxtOffset.y;
        node.m_isOutScreen = true;
    }
    node.m_v3ScreenPos = {q.x, q.y, 0.f};
    node.m_v3TxtPos = {q.x + offX, q.y + offY, 0.f};
}

}  // namespace ca
