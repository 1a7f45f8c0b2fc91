#include "game/gameplay/PlayerHandler.h"

#include "engine/core/Contact.h"
#include "engine/core/SceneObject.h"
#include "game/gameplay/FeverItemHandler.h"

void PlayerHandler::OnContactBegin(const engine::Contact& contact) {
    IsInside = true;
    if (!contact.CompareOtherTag(k_FeverItemTag)) return;
    if (engine::SceneObject* other = contact.other.Get())
        if (auto* item = other->GetComponentInParent<FeverItemHandler>()) item->Take();
}

void PlayerHandler::OnContactStay(const engine::Contact&) {
    IsInside = true;
}

void PlayerHandler::OnContactEnd(const engine::Contact&) {
    IsInside = false;
}

void PlayerHandler::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "IsInside", IsInside);
}
