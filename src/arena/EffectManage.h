/*
 * Nests the pools as plain values: EffectManage owns one EffectDestory, which owns one EffectBase
 * per effect type, with the type id as the index into m_effs. Pools refer to their items by
 * handle, so a destroyed item shows up as null rather than as a stale pointer.
 */
#pragma once
// Pooled particle effects, played at a world position by effect type id.

#include "common/RingQueue.h"
#include <vector>

#include "common/Vec.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace engine {
class ParticleSystem;
}

namespace ca {

class EffectItem : public engine::Component {
    ENGINE_COMPONENT(EffectItem)
public:
    std::vector<engine::Handle<engine::ParticleSystem>> m_pss;
    bool m_isLock = false;

    static void DescribeFields(engine::Fields<EffectItem>& f);

    bool isPlaying() const;
    void Play();
    void Stop();

    void Awake() override;
};

class EffectBase {
public:
    engine::Handle<EffectItem> m_preEffect;
    RingQueue<engine::Handle<EffectItem>> m_queueEffects;
    // Items in use, in the order they were handed out; an entry may turn null and stay until
    // OnUpdate or ReleaseAll drops it.
    std::vector<engine::Handle<EffectItem>> m_listUsing;
    // Instances made when the scene starts, so that bursts of deaths in play clone nothing.
    int m_nPrewarm = 0;

    static void DescribeFields(engine::Fields<EffectBase>& f);
    void Prewarm();

    EffectItem* GetOne();
    void FreeOne(EffectItem* ps);
    void ReleaseAll();
    void OnUpdate();
};

class EffectDestory {
public:
    std::vector<EffectBase> m_effs;

    static void DescribeFields(engine::Fields<EffectDestory>& f);

    EffectItem* CreateEffect(Vec3 pos, int nTypeID);
    void OnUpdate();
};

class EffectManage : public engine::Component {
    ENGINE_COMPONENT(EffectManage)
public:
    // Null before the first Awake and after OnDestroy of the current instance.
    static EffectManage* Instance() { return m_this; }

    EffectDestory m_effectDestory;

    static void DescribeFields(engine::Fields<EffectManage>& f);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline EffectManage* m_this = nullptr;
};

void RegisterArenaComponents(engine::TypeRegistry& registry);

}  // namespace ca
