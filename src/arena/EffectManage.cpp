/*
 * Hands out pooled effect instances by type id and takes them back once they have finished. Each
 * EffectBase moves its items between two lists: GetOne takes from m_queueEffects, or clones the
 * template when that is empty, and records the item in m_listUsing; OnUpdate returns finished
 * items to the queue. EffectManage drives this, warming the pools in Start and stepping them in
 * Update.
 */
#include "arena/EffectManage.h"

#include "arena/Gates.h"
#include "engine/Particles.h"
#include "engine/World.h"

namespace ca {

void EffectItem::DescribeFields(engine::Fields<EffectItem>& f) {
    f("m_isLock", &EffectItem::m_isLock);
}

void EffectItem::Awake() {
    std::vector<engine::ParticleSystem*> systems;
    gameObject().GetComponentsInChildren<engine::ParticleSystem>(systems, false);
    m_pss.clear();
    for (auto* s : systems) m_pss.emplace_back(s);
}

bool EffectItem::isPlaying() const {
    // A locked item counts as playing while the flag is set, so OnUpdate does not take it back;
    // ReleaseAll still does.
    if (m_isLock) return true;
    for (auto& s : m_pss)
        if (s && s->IsPlaying()) return true;
    return false;
}

void EffectItem::Play() {
    for (auto& s : m_pss)
        if (s) s->Play();
}

void EffectItem::Stop() {
    for (auto& s : m_pss)
        if (s) s->Stop();
}

void EffectBase::DescribeFields(engine::Fields<EffectBase>& f) {
    f("m_preEffect", &EffectBase::m_preEffect);
    f("m_nPrewarm", &EffectBase::m_nPrewarm);
}

void EffectBase::Prewarm() {
    // Only the instances made here go back; anything already handed out stays with its user.
    const size_t before = m_listUsing.size();
    // The items stay in m_listUsing until the loop ends; freeing each at once would let the next
    // GetOne hand out the same instance again instead of cloning.
    for (int i = 0; i < m_nPrewarm; ++i) {
        if (!GetOne()) break;
    }
    for (size_t i = before; i < m_listUsing.size(); ++i) {
        if (EffectItem* e = m_listUsing[i].Get()) FreeOne(e);
    }
    m_listUsing.resize(before);
}

EffectItem* EffectBase::GetOne() {
    EffectItem* tmpl = m_preEffect.Get();
    if (!tmpl) return nullptr;
    EffectItem* item = nullptr;
    // Handles whose object is gone yield null and are dropped here until a live item turns up or
    // the queue runs dry.
    while (!item && !m_queueEffects.empty()) {
        item = m_queueEffects.front().Get();
        m_queueEffects.pop_front();
    }
    if (!item) {
        const engine::GameObject& original = tmpl->gameObject();
        engine::GameObject& copy = tmpl->GetWorld().Instantiate(original);
        // A clone keeps the original's local pose; a template inside another object needs
        // its world pose instead.
        copy.SetPosition(original.Position());
        copy.SetRotation(original.Rotation());
        item = copy.GetComponent<EffectItem>();
        if (!item) return nullptr;
    }
    item->Stop();
    m_listUsing.emplace_back(item);
    return item;
}

// Leaves m_listUsing alone: the caller must drop its entry there, or the item would be in both
// lists.
void EffectBase::FreeOne(EffectItem* ps) {
    m_queueEffects.emplace_back(ps);
}

void EffectBase::ReleaseAll() {
    for (auto& h : m_listUsing) {
        if (EffectItem* e = h.Get()) {
            e->Stop();
            FreeOne(e);
        }
    }
    m_listUsing.clear();
}

void EffectBase::OnUpdate() {
    for (auto it = m_listUsing.begin(); it != m_listUsing.end(); ++it) {
        EffectItem* e = it->Get();
        if (!e) {  // destroyed by someone else: drop it
            m_listUsing.erase(it);
            return;
        }
        if (!e->isPlaying()) {
            FreeOne(e);
            // Erasing invalidates the iterator, so a call removes one entry at most; if two
            // effects end together, the second goes back on the next call.
            m_listUsing.erase(it);
            return;
        }
    }
}

void EffectDestory::DescribeFields(engine::Fields<EffectDestory>& f) {
    f("m_effs", &EffectDestory::m_effs);
}

EffectItem* EffectDestory::CreateEffect(Vec3 pos, int nTypeID) {
    // With three pools, ids 0 to 2 pass and -1 or 3 give null.
    if (nTypeID < 0 || nTypeID >= static_cast<int>(m_effs.size())) return nullptr;
    EffectItem* item = m_effs[static_cast<size_t>(nTypeID)].GetOne();
    if (!item) return nullptr;
    item->gameObject().SetPosition(pos);
    item->Play();
    return item;
}

void EffectDestory::OnUpdate() {
    for (EffectBase& b : m_effs) b.OnUpdate();
}

void EffectManage::DescribeFields(engine::Fields<EffectManage>& f) {
    f("m_effectDestory", &EffectManage::m_effectDestory);
}

void EffectManage::Awake() {
    m_this = this;
}

void EffectManage::Start() {
    for (EffectBase& b : m_effectDestory.m_effs) b.Prewarm();
}

void EffectManage::OnDestroy() {
    // A newer instance may have replaced this one in Awake and must keep its place.
    if (m_this == this) m_this = nullptr;
}

void EffectManage::Update() {
    m_effectDestory.OnUpdate();
}

void RegisterArenaComponents(engine::TypeRegistry& r) {
    r.Register<EffectItem>();
    r.Register<EffectManage>();
    r.Register<DoorItem>();
    r.Register<ChangeItem>();
    r.Register<PlusGroup>();
}

}  // namespace ca
