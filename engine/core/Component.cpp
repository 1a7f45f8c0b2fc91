/*
 * Forwards a component's calls to its scene object, or through that object to the world, which is
 * handed the routines and delayed calls. Apart from the two methods that test m_Object, everything
 * here needs a component already attached to an object.
 */
#include "engine/core/Component.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

Transform* Component::GetTransform() const {
    return m_Object->GetTransform();
}
World& Component::GetWorld() const {
    return m_Object->GetWorld();
}
const std::string& Component::Name() const {
    return m_Object->Name();
}
void Component::SetName(std::string name) {
    m_Object->SetName(std::move(name));
}

bool Component::IsActiveAndEnabled() const {
    return m_Enabled && !IsDestroyed() && m_Object && m_Object->ActiveInHierarchy();
}

// The flag changes before the world is told, so the world reads the new value. Without an object
// only the flag is kept.
void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    if (m_Object) GetWorld().ComponentEnabledChanged(*this);
}

RoutineId Component::StartRoutine(Routine routine) {
    return GetWorld().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineId id) {
    GetWorld().StopRoutine(id);
}
void Component::StopAllRoutines() {
    GetWorld().StopRoutinesOf(*this);
}

// The component goes along with the key because a key names only a member function, which is the
// same for every instance.
void Component::ScheduleDelayed(DelayedKey key, std::function<void()> call, float seconds) {
    GetWorld().ScheduleDelayed(*this, key, std::move(call), seconds);
}
void Component::CancelDelayedKey(DelayedKey key) {
    GetWorld().CancelDelayed(*this, key);
}
bool Component::IsInvokingKey(DelayedKey key) const {
    return GetWorld().IsInvoking(*this, key);
}

}  // namespace engine
