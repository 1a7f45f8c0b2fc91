#pragma once
// ObjectPooler: the ring of splash effects of the game scene. When it starts it makes `size`
// copies of the pool's template; each spawn plays the copy used longest ago at the given place
// and puts it at the back of the queue, so `size` bursts can be visible at once and the queue
// never empties.
//
// A size above k_MaxSize is an error line and makes k_MaxSize copies.
// A spawn with a tag that has no queue, or from an empty queue, logs an error and returns
// nullptr. The game asks for "splash" only.

#include <deque>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Template.h"

namespace engine {
class ParticleSystem;
}

class ObjectPooler : public engine::Component {
    DW_COMPONENT(ObjectPooler, "ObjectPooler")

public:
    struct Pool {
        /// The pool's key.
        std::string tag;
        /// A particle-system template; the system is the one on its root (or first below it).
        /// Serialized as "template".
        engine::Ref<engine::Template> template_;
        int size = 0;
        void Visit(engine::FieldVisitor& v);
    };

    /// Copies made at most, whatever the pool's size says.
    static constexpr int k_MaxSize = 64;
    /// The game's splash pool key.
    static constexpr std::string_view k_SplashTag = "splash";

    /// The pooler, set when it is created.
    static ObjectPooler* Instance() { return s_Instance.Get(); }

    Pool pool;
    /// The live pools by tag, front = used longest ago. Built when the pooler starts.
    std::map<std::string, std::deque<engine::Ref<engine::ParticleSystem>>, std::less<>>
        poolDictionary;

    /// Plays the next pooled effect of `tag` at a world position and rotation and returns it.
    engine::ParticleSystem* SpawnFromPool(std::string_view tag, engine::Vec3 position,
                                          engine::Quat rotation);

    void OnCreated() override;
    void OnStarted() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    static inline engine::Ref<ObjectPooler> s_Instance;
};
