#pragma once
// TriggerCheckBase: watches the trigger volume on its object and reports, through OnIsActive and
// OnIsNotActive, when an object with one of TagsToCheck is inside and when it has left.
//
// Rules:
// - An object counts when its tag equals (as text, case-sensitively) the text form of an entry of
//   TagsToCheck (ProjectEnums.h); an empty list counts nothing.
// - The check is one flag, not a count. Entering or staying sets it when it is clear (adding the
//   object to ObjectsInsideTrigger, calling OnIsActive); a counted object leaving clears it when it
//   is set (removing that object if listed, calling OnIsNotActive). So when one of two counted
//   objects leaves, the check goes off, and the one still inside turns it on again with its next
//   staying report, one physics step later.
// - Reset() clears the flag and the list without calling back.
// - Callbacks may be empty; they are assigned by other components, never from the scene.

#include <functional>
#include <vector>

#include "_ZantrelSDK_Slim/settings/ProjectEnums.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace ZantrelSDKSlim {

class TriggerCheckBase : public engine::Component {
    DW_COMPONENT(TriggerCheckBase, "ZantrelSDKSlim.TriggerCheckBase")

public:
    std::vector<eTags> TagsToCheck;
    bool IsActive = false;
    std::function<void()> OnIsActive;
    std::function<void()> OnIsNotActive;
    std::vector<engine::Ref<engine::SceneObject>> ObjectsInsideTrigger;

    virtual void Reset();

    void OnTriggerBegin(const engine::Contact& contact) override;
    void OnTriggerStay(const engine::Contact& contact) override;
    void OnTriggerEnd(const engine::Contact& contact) override;
    void Visit(engine::FieldVisitor& v) override;

protected:
    bool Counts(const engine::Contact& contact) const;
    virtual void OnObjectInside(const engine::Contact& contact);
};

}  // namespace ZantrelSDKSlim
