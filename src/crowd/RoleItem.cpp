/*
 * Takes a member from joining a crowd to fighting. Init ties it to a crowd and a slot, SetPos
 * starts a slide that Update carries out, and touching a member of another crowd hands both to
 * BattleLogic. Init also clears the battle flags, so a member from the pool must pass through it
 * before it can run or fight again.
 */
#include "crowd/RoleItem.h"

#include "arena/EffectManage.h"
#include "crowd/BattleLogic.h"
#include "crowd/Role.h"
#include "crowd/RoleManage.h"
#include "engine/Animation.h"
#include "engine/Physics.h"
#include "engine/World.h"

namespace ca {

namespace {
constexpr const char* kRun = "Run";
constexpr const char* kIdle = "idle";
constexpr const char* kWin = "Win";
constexpr const char* kAttack = "Attack";
constexpr const char* kDead = "Dead";
}  // namespace

void RoleItem::DescribeFields(engine::Fields<RoleItem>& f) {
    f("debugDestiry", &RoleItem::debugDestiry);
    f("m_nType", &RoleItem::m_nType);
    f("m_nMoveSmoothTime", &RoleItem::m_nMoveSmoothTime);
    f("m_animator", &RoleItem::m_animator);
}

void RoleItem::Awake() {
    m_Collider = engine::Handle<engine::TriggerVolume>(gameObject().GetComponent<engine::TriggerVolume>());
    // Looked up once, so contacts compare plain layer numbers.
    m_roleLayer = GetWorld().NameToLayer("role");
}

void RoleItem::Init(Vec2Int v2iKey, Role* role) {
    m_nGUID = gameObject().InstanceId();
    engine::TriggerVolume& col = m_Collider.Deref();
    // The member's last fight switched its collider off.
    col.SetEnabled(true);
    // Members of one crowd never fight; the group lets the broadphase skip those pairs.
    col.SetGroup(role ? role->gameObject().InstanceId() : 0);
    m_v2iKey = v2iKey;
    m_Role = engine::Handle<Role>(role);
    m_hasDie = false;
    m_isInBattle = false;
    m_isPlaying = false;
}

// Positions are local to the crowd, so the slide goes on correctly while the crowd itself moves. A
// new call replaces a slide still under way.
void RoleItem::SetPos(Vec3 from, Vec3 to) {
    engine::GameObject& o = gameObject();
    o.SetLocalPosition(from);
    o.SetLocalRotation(Quat::Identity());
    m_nTimeCount = 0.f;
    m_v3To = to;
    m_v3From = from;
    m_isPlaying = true;
}

void RoleItem::Update() {
    // Acts once per setting: the flag is cleared first, then the member leaves its crowd before it
    // returns to the pool.
    if (debugDestiry) {
        debugDestiry = false;
        m_Role->RemoveOne(this);
        gameObject().SetActive(false);
        if (RoleManage* rm = RoleManage::Instance()) rm->FreeItem(this);
        return;  // an inactive member takes no further step
    }
    if (m_isPlaying) {
        m_nTimeCount += GetWorld().DeltaTime();
        // With a smooth time of 0.5, 0.25 s is halfway. At 0.6 s the ratio is 1.2, which Lerp
        // clamps to the end point before the slide stops.
        float t = m_nTimeCount / m_nMoveSmoothTime;
        gameObject().SetLocalPosition(Vec3::Lerp(m_v3From, m_v3To, t));
        if (t >= 1.f) m_isPlaying = false;
    }
}

void RoleItem::PlayRun() {
    if (m_hasDie) return;
    m_animator->CrossFade(kRun, 0.1f);
}

void RoleItem::PlayIdle() {
    if (m_hasDie) return;
    m_animator->Play(kIdle);
}

// Does not test m_hasDie. Role::PlayWin walks the crowd's list, which fighters have already left.
void RoleItem::PlayWin() { m_animator->Play(kWin); }

void RoleItem::PlayBattle() {
    if (m_hasDie) return;
    // Set for both fighters, including the one that does not play the death clip, so later run or
    // idle calls cannot interrupt the attack.
    m_hasDie = true;
    m_animator->Play(kAttack);
}

void RoleItem::PlayDie() {
    if (EffectManage* em = EffectManage::Instance()) em->m_effectDestory.CreateEffect(gameObject().Position(), m_nType);
    m_animator->Play(kDead);
}

void RoleItem::StopMove() { m_isPlaying = false; }

// Whichever side is told first marks both, so a matching call on the other side returns at once
// and the pair fights only once.
void RoleItem::OnContactBegin(engine::TriggerVolume& otherVolume) {
    if (m_isInBattle) return;
    engine::GameObject& otherObj = otherVolume.gameObject();
    if (otherObj.Layer() != m_roleLayer) return;
    RoleItem* other = otherObj.GetComponent<RoleItem>();
    if (!other) throw engine::MissingReferenceError("object \"" + otherObj.Path() + "\" on layer role has no RoleItem");
    if (other->m_Role == m_Role) return;
    other->m_isInBattle = true;
    m_isInBattle = true;
    // With both colliders off, neither fighter can touch a third member during the fight.
    m_Collider->SetEnabled(false);
    other->m_Collider->SetEnabled(false);
    BattleLogic* battle = BattleLogic::Instance();
    if (!battle) throw engine::MissingReferenceError("missing reference: the scene has no BattleLogic");
    // The first argument is the one that dies, so the member receiving this call outlasts the one
    // it touched.
    battle->StartBattle(other, this);
}

}  // namespace ca
