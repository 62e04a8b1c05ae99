/*
 * Steers the player's crowd from the joystick and links its size to the camera and the end of the
 * round. ResetRole fills the crowd, because OnStart is empty for this class.
 */
#include "crowd/Player.h"

#include "crowd/RoleItem.h"
#include "crowd/RoleManage.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "flow/GameMain.h"
#include "input/VirtualJoystick.h"

namespace ca {

namespace {
// The debug key adds members in development builds, or when a program turns it on.
#ifdef NDEBUG
bool g_debugKeys = false;
#else
bool g_debugKeys = true;
#endif
}  // namespace

void Player::SetDebugKeysEnabled(bool enabled) { g_debugKeys = enabled; }
bool Player::DebugKeysEnabled() { return g_debugKeys; }

void Player::DescribeFields(engine::Fields<Player>& f) {
    f.Inherit<Role>();
    f("m_CameraFade", &Player::m_CameraFade).Required();
}

void Player::ValidateFields(engine::LoadContext& ctx) {
    ctx.Push("m_CameraFade");
    m_CameraFade.ValidateFields(ctx);
    ctx.Pop();
}

void Player::Awake() {
    m_CameraFade.Init();
    s_instance = this;
}

void Player::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
}

// Forgets the old members without returning them to the pools, so that must be done separately.
// Both containers are emptied before Role::OnStart, whose formation change would otherwise seat
// the old members again.
void Player::ResetRole() {
    m_listItems.clear();
    m_dicItems.clear();
    IsStopUpdate = true;
    m_CameraFade.ResetPos();
    m_nRoleType = GetWorld().Rand().Range(0, RoleManage::kMemberTypes);
    RefreshRenderer();
    m_isMouseDown = false;
    m_v3Dir = {0, 0, 1};
    Role::OnStart();
}

void Player::AddItem(int nCount) {
    Role::AddItem(nCount);
    // Comes second because Role::AddItem recalculates m_nLineCount.
    m_CameraFade.Play(m_nLineCount);
}

void Player::RemoveOne(RoleItem* ri) {
    Role::RemoveOne(ri);
    if (m_listItems.empty()) {
        if (RoleManage* rm = RoleManage::Instance()) rm->StopAllMove(true);
        if (GameMain* g = GameMain::Instance()) g->ShowResult(false, false);
    }
}

// Role::Update calls this even while IsStopUpdate is set, so the camera keeps updating when the
// crowd is halted.
void Player::OnNormalUpdate() { m_CameraFade.OnUpdate(); }

void Player::OnUpdateMove() {
    // Input is read first, so a new direction applies to this frame's move.
    OnUpdateMouseDrag();
    Role::OnUpdateMove();
}

// Ignores the request to reflect: the position is still held inside the walls, but the steering
// direction stays as the player set it.
bool Player::CheckWall(bool /*isReflectDir*/) { return Role::CheckWall(false); }

void Player::OnUpdateMouseDrag() {
    engine::InputState& in = GetWorld().Input();
    if (g_debugKeys && in.KeyPressedThisFrame(engine::Key::Q)) AddItem(10);
    if (in.PointerPressedThisFrame()) {
        engine::EventSystem* es = GetWorld().CurrentEventSystem();
        // A press starts a drag only when no UI object is selected. Without an event system, any
        // press does.
        m_isMouseDown = !es || es->CurrentSelected() == nullptr;
    }
    if (in.PointerReleasedThisFrame()) {
        // m_v3Dir is left alone, so the crowd goes on in its last direction after release.
        m_isMouseDown = false;
    } else if (m_isMouseDown) {
        VirtualJoystick* stick = VirtualJoystick::Instance();
        if (!stick) throw engine::MissingReferenceError("missing reference: the scene has no VirtualJoystick");
        Vec2 v = stick->v3Dir;
        // Stick y becomes world z. {0.3, 0.4} gives {0.6, 0, 0.8}, so a half push still means full
        // speed, while a centred stick gives zero and stops the crowd.
        m_v3Dir = Vec3{v.x, 0.f, v.y}.Normalized();
    }
}

}  // namespace ca
