/*
 * Turns begin, stay and end reports from a trigger volume into one flag, with a callback on each
 * change. Begin and stay share OnObjectInside, so a subclass that overrides it handles both.
 */
#include "_ZantrelSDK_Slim/effects/TriggerCheckBase.h"

#include <algorithm>

#include "engine/core/Contact.h"
#include "engine/core/SceneObject.h"

namespace ZantrelSDKSlim {

void TriggerCheckBase::Reset() {
    IsActive = false;
    ObjectsInsideTrigger.clear();
}

bool TriggerCheckBase::Counts(const engine::Contact& contact) const {
    return std::any_of(TagsToCheck.begin(), TagsToCheck.end(),
                       [&](eTags tag) { return contact.otherTag == ToString(tag); });
}

void TriggerCheckBase::OnObjectInside(const engine::Contact& contact) {
    // Stay reports repeat while an object is inside; the flag lets only the first one through, so
    // OnIsActive is not called again each time.
    if (!Counts(contact) || IsActive) return;
    IsActive = true;
    if (std::find(ObjectsInsideTrigger.begin(), ObjectsInsideTrigger.end(), contact.other) ==
        ObjectsInsideTrigger.end())
        ObjectsInsideTrigger.push_back(contact.other);
    // Called last, so a callback that reads the flag or the list sees the new state, and one that
    // calls Reset is not overwritten.
    if (OnIsActive) OnIsActive();
}

void TriggerCheckBase::OnTriggerBegin(const engine::Contact& contact) {
    OnObjectInside(contact);
}

void TriggerCheckBase::OnTriggerStay(const engine::Contact& contact) {
    OnObjectInside(contact);
}

void TriggerCheckBase::OnTriggerEnd(const engine::Contact& contact) {
    if (!Counts(contact) || !IsActive) return;
    IsActive = false;
    std::erase(ObjectsInsideTrigger, contact.other);
    if (OnIsNotActive) OnIsNotActive();
}

void TriggerCheckBase::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "TagsToCheck", TagsToCheck);
}

}  // namespace ZantrelSDKSlim
