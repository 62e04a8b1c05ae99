#pragma once
// A pool of cloned scene objects with one component type T: free objects wait in a queue,
// objects handed out are listed. It never destroys an object and has no size limit.

#include <algorithm>
#include "common/RingQueue.h"
#include <stdexcept>
#include <vector>

#include "engine/Object.h"
#include "engine/World.h"

namespace ca {

template <class T>
class MonoPool {
public:
    bool m_isAutoActive = true;
    engine::ObjectRef m_transNewParent;
    engine::ObjectRef m_transFreeParent;
    engine::Handle<T> m_preObj;
    RingQueue<engine::Handle<T>> m_queueObjs;
    std::vector<engine::Handle<T>> m_listUsing;

    MonoPool(engine::Handle<T> preObj, bool isAutoActive, engine::ObjectRef transNewParent,
             engine::ObjectRef transFreeParent)
        : m_isAutoActive(isAutoActive),
          m_transNewParent(transNewParent),
          m_transFreeParent(transFreeParent),
          m_preObj(preObj) {}

    T* GetOne() {
        T* obj = nullptr;
        while (!obj && !m_queueObjs.empty()) {
            obj = m_queueObjs.front().Get();  // a destroyed object is skipped
            m_queueObjs.pop_front();
        }
        if (!obj) {
            T& tmpl = m_preObj.Deref();
            engine::GameObject& copy = tmpl.GetWorld().Instantiate(tmpl.gameObject());
            obj = copy.GetComponent<T>();
            if (!obj) throw std::logic_error("pool template \"" + tmpl.gameObject().Path() + "\" lost its component");
        }
        if (engine::GameObject* p = m_transNewParent.Get()) obj->gameObject().SetParent(p);
        if (m_isAutoActive) obj->gameObject().SetActive(true);
        m_listUsing.emplace_back(obj);
        return obj;
    }

    void FreeOne(T* obj) {
        auto it = std::find(m_listUsing.begin(), m_listUsing.end(), engine::Handle<T>(obj));
        if (it == m_listUsing.end()) return;  // freeing twice is harmless
        FreeLogicStep(obj);
        m_listUsing.erase(it);
    }

    void FreeAll() {
        for (size_t i = 0; i < m_listUsing.size(); ++i) {
            if (T* obj = m_listUsing[i].Get()) FreeLogicStep(obj);
        }
        m_listUsing.clear();
    }

    void FreeLogicStep(T* obj) {
        if (m_isAutoActive) obj->gameObject().SetActive(false);
        obj->gameObject().SetParent(m_transFreeParent.Get(), true);
        m_queueObjs.emplace_back(obj);
    }
};

}  // namespace ca
