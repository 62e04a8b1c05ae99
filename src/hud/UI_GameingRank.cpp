/*
 * Keeps a panel of ranking rows in step with the crowds' sizes. Init builds the rows, ties each to
 * its crowd and records the y of every place. After that, a count change message ranks the crowds
 * again and sends the rows to their new places, while each row advances its own glide in Update.
 * Messages arrive only between OnEnable and OnDisable. A crowd that registers later gets no row
 * until Init runs again.
 */
#include "hud/UI_GameingRank.h"

#include <charconv>

#include "crowd/Player.h"
#include "crowd/Role.h"
#include "crowd/RoleManage.h"
#include "engine/Assets.h"
#include "engine/Errors.h"
#include "engine/World.h"
#include "flow/Messenger.h"
#include "flow/MessengerEventDef.h"

namespace ca {

// ---------------------------------------------------------------- UI_GameingRankItem

void UI_GameingRankItem::DescribeFields(engine::Fields<UI_GameingRankItem>& f) {
    f("m_picBG", &UI_GameingRankItem::m_picBG).Required();
    f("m_txtInfo", &UI_GameingRankItem::m_txtInfo).Required();
    f("m_picIcon", &UI_GameingRankItem::m_picIcon).Required();
}

float UI_GameingRankItem::Height() const {
    const engine::Sprite* s = m_picBG->sprite;
    if (!s) {
        throw engine::MissingReferenceError("missing reference: UI_GameingRankItem on \"" +
                                            gameObject().Path() + "\" has no sprite on m_picBG");
    }
    return s->height;
}

void UI_GameingRankItem::Init(bool isPlayer, Rgba picColor, Rgba txtColor) {
    m_picBG->color = picColor;
    m_txtInfo->color = txtColor;
    m_picIcon->gameObject().SetActive(isPlayer);
}

void UI_GameingRankItem::SetCount(int nCount) {
    static constexpr char kSuffix[] = " - Player";
    char buf[16];
    // An int needs at most 11 characters (-2147483648), so the buffer cannot run out and res.ec
    // goes unchecked.
    const auto res = std::to_chars(buf, buf + sizeof buf, nCount);
    std::string& text = m_txtInfo->text;
    text.assign(buf, res.ptr);
    // The size less one leaves out the terminating zero, which would otherwise become part of the
    // label.
    text.append(kSuffix, sizeof kSuffix - 1);
}

// Starts from where the row stands now, so a change in mid-glide redirects it without a jump and
// spends the full nTime again. nTime has to be above 0 because Update divides by it;
// ValidateFields holds m_nMoveTime to that.
void UI_GameingRankItem::Play(Vec3 to, Vec3 scale, float nTime) {
    const engine::GameObject& o = gameObject();
    m_v3PosFrom = o.LocalPosition();
    m_v3PosTo = to;
    m_v3ScaleFrom = o.LocalScale();
    m_v3ScaleTo = scale;
    m_nTimeCount = 0.f;
    m_nTimeLen = nTime;
    m_isPlaying = true;
}

void UI_GameingRankItem::Update() {
    if (!m_isPlaying) return;
    m_nTimeCount += GetWorld().DeltaTime();
    const float t = m_nTimeCount / m_nTimeLen;
    engine::GameObject& o = gameObject();
    o.SetLocalPosition(Vec3::Lerp(m_v3PosFrom, m_v3PosTo, t));
    o.SetLocalScale(Vec3::Lerp(m_v3ScaleFrom, m_v3ScaleTo, t));
    // Tested after the move, so the step that passes the end is still applied: with a length of 1
    // and frames of 0.4 seconds, t runs 0.4, 0.8, 1.2 and the glide stops.
    if (t >= 1.f) m_isPlaying = false;
}

// ---------------------------------------------------------------- UI_GameingRank

namespace {
// Adding and removing both build their delegate here, so they name the same object and method.
Delegate<void()> CountHandler(UI_GameingRank* self) {
    return Delegate<void()>(self, &UI_GameingRank::OnMsg_CountChange);
}
}  // namespace

UI_GameingRank::~UI_GameingRank() {
    // A world torn down without hooks must not leave this panel on the bus.
    if (!m_isListening) return;
    auto& table = MessengerInternal::eventTable;
    // The event may have left the table before this panel dies; there is nothing to take off then.
    if (table.find(MessengerEventDef::UI_GAMING_COUNT_CHANGE) == table.end()) return;
    Messenger<>::RemoveListener(MessengerEventDef::UI_GAMING_COUNT_CHANGE, CountHandler(this));
}

void UI_GameingRank::DescribeFields(engine::Fields<UI_GameingRank>& f) {
    f("m_preItem", &UI_GameingRank::m_preItem).Required();
    f("m_nTopScale", &UI_GameingRank::m_nTopScale);
    f("m_nMoveTime", &UI_GameingRank::m_nMoveTime);
    f("m_nSpace", &UI_GameingRank::m_nSpace);
}

void UI_GameingRank::ValidateFields(engine::LoadContext& ctx) {
    // The negated comparison also rejects NaN, which m_nMoveTime <= 0 would let through.
    if (!(m_nMoveTime > 0.f)) {
        ctx.Push("m_nMoveTime");
        ctx.Fail("must be positive");
    }
}

void UI_GameingRank::OnEnable() {
    Messenger<>::AddListener(MessengerEventDef::UI_GAMING_COUNT_CHANGE, CountHandler(this));
    m_isListening = true;
}

void UI_GameingRank::OnDisable() {
    if (!m_isListening) return;
    // Cleared so that the destructor does not remove the handler a second time.
    m_isListening = false;
    Messenger<>::RemoveListener(MessengerEventDef::UI_GAMING_COUNT_CHANGE, CountHandler(this));
}

void UI_GameingRank::FillRoleList(std::vector<Role*>& out) {
    RoleManage* rm = RoleManage::Instance();
    if (!rm) throw engine::MissingReferenceError("missing reference: the scene has no RoleManage");
    Player* player = Player::Instance();
    if (!player) throw engine::MissingReferenceError("missing reference: the scene has no Player");
    // The search below needs m_listRoles sorted largest first, so the ranking has to come before
    // the copy.
    rm->RankRoleByCount();
    out.clear();
    // A destroyed crowd counts as none and has no place.
    for (const engine::Handle<Role>& h : rm->m_listRoles)
        if (Role* r = h.Get()) out.push_back(r);
    const int p = player->Count();
    for (size_t i = 0; i < out.size(); ++i) {
        // Strictly smaller, so the player lands behind equals: with crowds of 9, 5, 5 and 2 and a
        // player of 5, the insert happens at index 3. The return is needed, as going on would meet
        // the shifted crowd and insert the player again.
        if (out[i]->Count() < p) {
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(i), player);
            return;
        }
    }
    out.push_back(player);
}

std::vector<Role*> UI_GameingRank::GetRoleList() {
    std::vector<Role*> list;
    FillRoleList(list);
    return list;
}

void UI_GameingRank::Init() {
    m_listYPos.clear();
    engine::World& w = GetWorld();
    for (auto& e : m_dicItem)
        if (UI_GameingRankItem* row = e.value.Get()) w.Destroy(row->gameObject());
    m_dicItem.Clear();

    // m_listRank holds raw pointers, so it is refilled before each use, here and in
    // OnMsg_CountChange, and no pointer from an earlier ranking is followed.
    FillRoleList(m_listRank);
    const size_t n = m_listRank.size();
    if (n == 0) return;
    const Player* player = Player::Instance();
    const UI_GameingRankItem& tmpl = m_preItem.Deref();
    const float h = tmpl.Height();
    float y = 0.f;
    for (size_t k = 0; k < n; ++k) {
        Role* c = m_listRank[k];
        engine::GameObject& clone = w.Instantiate(tmpl.gameObject(), &gameObject());
        UI_GameingRankItem* row = clone.GetComponent<UI_GameingRankItem>();
        if (!row)
            throw engine::MissingReferenceError(
                "missing reference: a ranking row clone lost its UI_GameingRankItem");
        row->Init(c == player, c->m_nColorGroup.m_picColor, c->m_nColorGroup.m_txtColor);
        row->SetCount(c->Count());
        clone.SetLocalPosition({0.f, y, 0.f});
        const float s = k == 0 ? m_nTopScale : 1.f;
        clone.SetLocalScale({s, s, s});
        m_listYPos.push_back(y);
        m_dicItem.Add(c, engine::Handle<UI_GameingRankItem>(row));
        // The step uses the row's scaled height: with h = 100, a top scale of 1.2 and a space of
        // 10, the places are 0, -130 and -240.
        y = y - h * s - m_nSpace;
    }
}

void UI_GameingRank::OnMsg_CountChange() {
    FillRoleList(m_listRank);
    for (auto& e : m_dicItem) {
        Role* c = e.key.Get();
        UI_GameingRankItem* row = e.value.Get();
        // A row whose crowd is destroyed is left as it stands.
        if (!c || !row) continue;
        size_t k = 0;
        while (k < m_listRank.size() && m_listRank[k] != c) ++k;
        // Not ranked: a computer crowd already gone from the registry.
        if (k == m_listRank.size()) continue;
        const int m = c->Count();
        // Nothing in this handler switches a row on again, so a crowd that grows from zero gets a
        // visible row only through Init.
        if (m == 0) {
            row->gameObject().SetActive(false);
            continue;
        }
        // A crowd that registered after the rows were built can push a row past the last
        // place: that row keeps where it is.
        if (k < m_listYPos.size()) {
            const float s = k == 0 ? m_nTopScale : 1.f;
            // A glide starts even when the place is unchanged; the row then keeps heading for the
            // same spot.
            row->Play({0.f, m_listYPos[k], 0.f}, {s, s, s}, m_nMoveTime);
        }
        // The label changes at once, ahead of the glide, and also for a row that found no place.
        row->SetCount(m);
    }
}

}  // namespace ca
