// Scene loads: at once, at the end of the frame, or in the background.
//
// - A load empties the active scene first (every root torn down as by a destroy), then builds the
//   new one through the content loader; the kept scene stays.
// - A background load reads and parses on a worker thread and reaches the frame through the
//   world's deliveries; at most one load switches scenes per frame, oldest first, at the frame's
//   scene-switch point, once it was handed over and is allowed to activate. Its failure is
//   logged and leaves the active scene as it was.
#include <future>

#include "engine/core/World.h"

namespace engine {

void World::UnloadActiveScene() {
    std::vector<Ref<SceneObject>> roots;
    for (Transform* r : m_Active->Roots())
        roots.emplace_back(r->GetSceneObject());
    for (auto& r : roots)
        if (SceneObject* o = r.Get()) {
            o->m_DestroyQueued = true;
            TearDown(*o);
        }
    FlushDestroyQueue();
}

bool World::LoadSceneNow(const std::string& name) {
    m_PendingScene.reset();
    UnloadActiveScene();
    m_Active = std::make_unique<Scene>(name);
    MarkOrderDirty();
    if (!m_Loader) {
        m_Log.Error("LoadScene: no content loader to load '" + name + "'");
        return false;
    }
    return m_Loader->LoadScene(*this, name);
}

std::shared_ptr<SceneLoadOperation> World::LoadSceneAsync(const std::string& name) {
    auto load = std::make_shared<SceneLoadOperation>();
    load->m_Name = name;
    if (!m_Loader) {
        m_Log.Error("LoadScene: no content loader to load '" + name + "'");
        load->m_Done = load->m_Failed = true;
        m_FailedLoads.push_back(name);
        return load;
    }
    ContentLoader* loader = m_Loader;
    load->m_Work = std::async(std::launch::async, [loader, name] {
                       SceneLoadOperation::Parsed parsed;
                       parsed.scene = loader->PrepareScene(name, parsed.error);
                       return parsed;
                   }).share();
    m_Loads.push_back(load);
    // The read is local and always ends: a waiting frame waits for it whole.
    std::weak_ptr<SceneLoadOperation> weak = load;
    m_Deliveries.Expect({"scene", name,
                         [work = load->m_Work](Deliveries::Deadline until) {
                             return work.wait_until(until) == std::future_status::ready;
                         },
                         Deliveries::kNoLimit,
                         [this, weak](bool) {
                             auto op = weak.lock();
                             if (!op) return;
                             op->m_Ready = op->m_Work.get();
                             if (!op->m_Ready->scene) {
                                 m_Log.Error(op->m_Ready->error);
                                 op->m_Done = op->m_Failed = true;
                                 m_FailedLoads.push_back(op->m_Name);
                             } else {
                                 op->m_Progress = 0.9f;
                             }
                         }});
    return load;
}

void World::PollSceneLoads() {
    // One switch per frame, oldest load first; the others wait for a later frame.
    bool switched = false;
    for (size_t i = 0; i < m_Loads.size();) {
        SceneLoadOperation& load = *m_Loads[i];
        if (!load.m_Done && load.m_Ready && load.m_AllowActivation && !switched) {
            switched = true;
            m_PendingScene.reset();
            UnloadActiveScene();
            m_Active = std::make_unique<Scene>(load.m_Name);
            MarkOrderDirty();
            load.m_Failed = !m_Loader->BuildScene(*this, load.m_Name, *load.m_Ready->scene);
            if (load.m_Failed) m_FailedLoads.push_back(load.m_Name);
            load.m_Ready->scene.reset();
            load.m_Progress = 1.0f;
            load.m_Done = true;
        }
        if (load.m_Done)
            m_Loads.erase(m_Loads.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

}  // namespace engine
