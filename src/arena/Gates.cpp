/*
 * Runs gates that act on a crowd when one of its members touches them, and the groups that decide
 * which gates are visible. Load checks make sure that each gate sits in exactly one group of its
 * level. PlusGroup::Init then links every gate back to its group, hides them all and shows a
 * random m_nViewCount of them. A touched gate hides itself, calls BeginWait on its group and
 * changes the crowd; the group's Update later shows hidden gates again, one per elapsed
 * m_nTimeSpace, until the count is restored.
 */
#include "arena/Gates.h"

#include <algorithm>
#include <string>

#include "crowd/Role.h"
#include "crowd/RoleItem.h"
#include "engine/Errors.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "flow/GameMain.h"

namespace ca {

namespace {

constexpr const char* kRoleLayer = "role";

GameMain& TheGame() {
    GameMain* g = GameMain::Instance();
    if (!g) throw engine::MissingReferenceError("missing reference: the scene has no GameMain");
    return *g;
}

// Gates and their groups are parts of one level object: its topmost ancestor.
const engine::GameObject& LevelOf(const engine::GameObject& o) {
    // An object without a parent is its own level.
    const engine::GameObject* top = &o;
    while (top->Parent()) top = top->Parent();
    return *top;
}

std::string Quoted(const engine::GameObject& o) {
    return "\"" + o.Path() + "\"";
}

}  // namespace

// ---------------------------------------------------------------- PlusBase

void PlusBase::DescribeFields(engine::Fields<PlusBase>& /*f*/) {}

void PlusBase::ValidateFields(engine::LoadContext& ctx) {
    // Groups validate their own lists; here each gate counts the groups that list it, so a
    // gate no group mentions is caught too. Every field of the file is loaded by now.
    std::vector<PlusGroup*> groups;
    LevelOf(gameObject()).GetComponentsInChildren<PlusGroup>(groups, true);
    std::vector<const PlusGroup*> listing;
    for (const PlusGroup* g : groups) {
        if (std::find(g->m_arrItem.begin(), g->m_arrItem.end(), this) != g->m_arrItem.end())
            listing.push_back(g);
    }
    if (listing.size() == 1) return;
    ctx.Push("m_PlusGroup");
    if (listing.empty())
        ctx.Fail("no PlusGroup of " + Quoted(LevelOf(gameObject())) +
                 " lists this gate in its m_arrItem; every gate belongs to exactly one group");
    std::string names;
    for (const PlusGroup* g : listing)
        names += (names.empty() ? "" : ", ") + Quoted(g->gameObject());
    ctx.Fail("the gate is listed in the m_arrItem of " + std::to_string(listing.size()) +
             " groups (" + names + "); every gate belongs to exactly one group");
}

void PlusBase::EnableView(bool isEnable) {
    // ShowOne reads this flag, not the object's active state, so the two must change together
    // here.
    m_isEnable = isEnable;
    gameObject().SetActive(isEnable);
}

bool PlusBase::IsRoleContact(const engine::TriggerVolume& other) const {
    // An unknown layer name gives -1, which no object carries.
    return other.gameObject().Layer() == GetWorld().NameToLayer(kRoleLayer);
}

PlusGroup& PlusBase::Group() const {
    PlusGroup* g = m_PlusGroup.Get();
    if (!g)
        throw engine::MissingReferenceError(std::string(TypeName()) + " on " +
                                            Quoted(gameObject()) +
                                            " has no PlusGroup: list it in one group's m_arrItem");
    return *g;
}

Role& PlusBase::CrowdOf(const engine::TriggerVolume& other) const {
    const engine::GameObject& o = other.gameObject();
    // Looks on the touching object itself, so the volume and the RoleItem must share one object.
    RoleItem* member = o.GetComponent<RoleItem>();
    if (!member)
        throw engine::MissingReferenceError("object " + Quoted(o) +
                                            " on layer role has no RoleItem");
    Role* crowd = member->m_Role.Get();
    if (!crowd) throw engine::MissingReferenceError("member " + Quoted(o) + " belongs to no crowd");
    return *crowd;
}

// ---------------------------------------------------------------- DoorItem

void DoorItem::DescribeFields(engine::Fields<DoorItem>& f) {
    f.Inherit<PlusBase>();
    f("m_TimesOrPlus", &DoorItem::m_TimesOrPlus);
    f("m_nCount", &DoorItem::m_nCount).Required();
    f("m_v3MoveRange", &DoorItem::m_v3MoveRange);
    f("m_nSpeed", &DoorItem::m_nSpeed);
}

void DoorItem::Awake() {
    const Vec3 p = gameObject().Position();
    m_v3DefaultPos = p;
    // For a gate at x 10, z 20 with a move range of 3 and 5 this gives left 7, top 25, right 13
    // and bottom 15.
    m_v3Range = {p.x - m_v3MoveRange.x, p.z + m_v3MoveRange.z, p.x + m_v3MoveRange.x,
                 p.z - m_v3MoveRange.z};
    engine::Random& rng = GetWorld().Rand();
    // Both parts are drawn from 0 to 1, so the first drift heads towards larger x and z.
    const float a = rng.Range(0.f, 1.f);
    const float b = rng.Range(0.f, 1.f);
    m_v3Dir = Vec3{a, 0.f, b}.Normalized();
}

void DoorItem::EnableView(bool isEnable) {
    // Every show and hide puts the gate back at its rest position, so it reappears in the middle
    // of its rectangle. Awake must have recorded m_v3DefaultPos before the group's Init calls
    // this.
    gameObject().SetPosition(m_v3DefaultPos);
    PlusBase::EnableView(isEnable);
}

void DoorItem::Update() {
    if (!TheGame().m_isReady2Play) return;
    engine::GameObject& o = gameObject();
    o.Translate(m_v3Dir * (m_nSpeed * GetWorld().DeltaTime()));
    const Vec3 p = o.Position();
    // Negating whatever the sign: a gate still outside at the next check turns again.
    if (p.x < m_v3Range.x) {
        // Flips only the x part: (-0.6, 0, 0.8) becomes (0.6, 0, 0.8). The z test below is
        // separate, so a gate past a corner turns on both axes in one frame.
        m_v3Dir = Vec3::Reflect(m_v3Dir, {1, 0, 0});
    } else if (p.x > m_v3Range.z) {
        m_v3Dir = Vec3::Reflect(m_v3Dir, {-1, 0, 0});
    }
    if (p.z > m_v3Range.y) {
        m_v3Dir = Vec3::Reflect(m_v3Dir, {0, 0, -1});
    } else if (p.z < m_v3Range.w) {
        m_v3Dir = Vec3::Reflect(m_v3Dir, {0, 0, 1});
    }
}

void DoorItem::OnContactBegin(engine::TriggerVolume& other) {
    if (!TheGame().m_isReady2Play) return;
    if (!IsRoleContact(other)) return;
    // Hidden before the group starts waiting, so that ShowOne counts this gate among the hidden
    // ones; it can be the very one drawn next.
    EnableView(false);
    Group().BeginWait();
    Role& crowd = CrowdOf(other);
    if (m_TimesOrPlus) {
        crowd.PlusTimes(m_nCount);
    } else {
        crowd.PlusCount(m_nCount);
    }
}

// ---------------------------------------------------------------- ChangeItem

void ChangeItem::DescribeFields(engine::Fields<ChangeItem>& f) {
    f.Inherit<PlusBase>();
    f("m_nViewType", &ChangeItem::m_nViewType).Required();
}

void ChangeItem::ValidateFields(engine::LoadContext& ctx) {
    // Only the lower bound can be judged here; the upper one needs the number of layouts, which
    // Awake and ValidatePickupViews compare against.
    if (m_nViewType < 0) {
        ctx.Push("m_nViewType");
        ctx.Fail("must not be negative, is " + std::to_string(m_nViewType));
    }
    PlusBase::ValidateFields(ctx);
}

void ChangeItem::Awake() {
    // A level is loaded before the scene's layouts, so a scene load cannot compare the two on
    // its own; a level clone can, before any crowd touches it.
    const GameMain* game = GameMain::Instance();
    if (!game) return;  // a scene without a level owner (development scenes)
    const auto views = static_cast<int>(game->m_arrPointHelper.size());
    if (m_nViewType < 0 || m_nViewType >= views)
        throw engine::IndexError("ChangeItem.m_nViewType " + std::to_string(m_nViewType) +
                                 " names no formation view (GameMain.m_arrPointHelper has " +
                                 std::to_string(views) + ")");
}

void ChangeItem::OnContactBegin(engine::TriggerVolume& other) {
    // Works before the round starts too: a crowd may change shape on the ready screen.
    if (!IsRoleContact(other)) return;
    EnableView(false);
    Group().BeginWait();
    CrowdOf(other).ChangePointsView(m_nViewType);
}

// ---------------------------------------------------------------- PlusGroup

void PlusGroup::DescribeFields(engine::Fields<PlusGroup>& f) {
    f("m_arrItem", &PlusGroup::m_arrItem).Required();
    f("m_nViewCount", &PlusGroup::m_nViewCount).Required();
    f("m_nTimeSpace", &PlusGroup::m_nTimeSpace).Required();
}

void PlusGroup::ValidateFields(engine::LoadContext& ctx) {
    const engine::GameObject& level = LevelOf(gameObject());
    ctx.Push("m_arrItem");
    for (size_t i = 0; i < m_arrItem.size(); ++i) {
        ctx.Push("[" + std::to_string(i) + "]");
        const PlusBase* gate = m_arrItem[i].Get();
        // The lines below use gate at once and rely on Fail not returning.
        if (!gate) ctx.Fail("is none; every entry must be a gate");
        const engine::GameObject& go = gate->gameObject();
        if (&LevelOf(go) != &level)
            ctx.Fail("gate " + Quoted(go) + " is not part of this group's level object " +
                     Quoted(level));
        // Hiding such a gate would switch the group off with it.
        if (gameObject().IsDescendantOf(go))
            ctx.Fail("gate " + Quoted(go) + " is the group's own object or one of its parents");
        // Compares with earlier entries only, so each pair is tested once. A gate listed twice
        // could be drawn twice by Init, leaving fewer gates visible than m_nViewCount.
        for (size_t j = 0; j < i; ++j) {
            if (m_arrItem[j] == gate)
                ctx.Fail("lists gate " + Quoted(go) + " a second time (also at [" +
                         std::to_string(j) + "])");
        }
        ctx.Pop();
    }
    ctx.Pop();
    // The upper bound keeps Init from drawing out of an emptied list. An empty m_arrItem fails
    // with any count, as no number is both at least 1 and at most 0.
    if (m_nViewCount < 1 || m_nViewCount > static_cast<int>(m_arrItem.size())) {
        ctx.Push("m_nViewCount");
        ctx.Fail("must be between 1 and the group's " + std::to_string(m_arrItem.size()) +
                 " gates, is " + std::to_string(m_nViewCount));
    }
    if (m_nTimeSpace < 0.f) {
        ctx.Push("m_nTimeSpace");
        ctx.Fail("must not be negative");
    }
}

void PlusGroup::Init() {
    for (auto& item : m_arrItem) {
        PlusBase& gate = item.Deref();
        // Contacts reach the group through this handle; without it Group throws.
        gate.m_PlusGroup = engine::Handle<PlusGroup>(this);
        gate.EnableView(false);
    }
    // A copy, so that removing drawn gates leaves m_arrItem whole. The removal keeps a gate from
    // being picked twice: with 5 gates and m_nViewCount 2, the draws are from 5 and then from 4.
    std::vector<engine::Handle<PlusBase>> list = m_arrItem;
    engine::Random& rng = GetWorld().Rand();
    for (int i = 0; i < m_nViewCount; ++i) {
        const int index = rng.Range(0, static_cast<int>(list.size()));
        engine::At(list, index, "PlusGroup gates left to show")->EnableView(true);
        list.erase(list.begin() + index);
    }
}

void PlusGroup::Update() {
    // BeginWait sets only the flag, so a gate taken during a wait does not restart the clock.
    if (!m_isRunTime) return;
    m_nTimeCount += GetWorld().DeltaTime();
    if (m_nTimeCount > m_nTimeSpace) {
        ShowOne();
        // Subtracts rather than zeroing, so the excess counts towards the next wait: with
        // m_nTimeSpace 2, a count of 2.25 leaves 0.25.
        m_nTimeCount -= m_nTimeSpace;
    }
}

void PlusGroup::ShowOne() {
    m_listEmptyItems.clear();
    int shown = 0;
    for (auto& item : m_arrItem) {
        if (item->m_isEnable) {
            ++shown;
        } else {
            m_listEmptyItems.push_back(item);
        }
    }
    // Contacts call BeginWait only after hiding a gate, so there is at least one to draw from.
    const int index = GetWorld().Rand().Range(0, static_cast<int>(m_listEmptyItems.size()));
    engine::At(m_listEmptyItems, index, "PlusGroup hidden gates")->EnableView(true);
    // The gate just shown is not in the tally yet, hence the + 1. With m_nViewCount 3 and two
    // gates taken, the first call finds 1 shown and goes on waiting, the second finds 2 and stops.
    if (shown + 1 >= m_nViewCount) m_isRunTime = false;
}

// ---------------------------------------------------------------- level check

void ValidatePickupViews(const engine::GameObject& level, int nViewCount,
                         engine::LoadContext& ctx) {
    std::vector<ChangeItem*> pickups;
    level.GetComponentsInChildren<ChangeItem>(pickups, true);
    for (const ChangeItem* p : pickups) {
        // With 4 views, types 0 to 3 pass and 4 is reported.
        if (p->m_nViewType >= 0 && p->m_nViewType < nViewCount) continue;
        ctx.Fail("pickup " + Quoted(p->gameObject()) + " of level " + Quoted(level) +
                 ": ChangeItem.m_nViewType " + std::to_string(p->m_nViewType) +
                 " names no formation view (m_arrPointHelper has " + std::to_string(nViewCount) +
                 ")");
    }
}

}  // namespace ca
