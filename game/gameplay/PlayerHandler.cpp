/*
 * Turns a disc's contact reports into the IsInside flag and passes a touched fever item its Take
 * call. Each contact callback first drops the reports that IsOwnPair recognises.
 */
#include "game/gameplay/PlayerHandler.h"

#include "engine/core/Contact.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/gameplay/FeverItemHandler.h"

bool PlayerHandler::IsOwnPair(const engine::Contact& contact) const {
    const engine::SceneObject* other = contact.other.Get();
    // A body that no longer exists counts as foreign, so its end report still clears the flag.
    if (!other) return false;
    const engine::Transform* group = GetTransform()->Parent();
    // A disc without a parent is its own group: only itself and the objects below it are left out.
    if (!group) group = GetTransform();
    for (const engine::Transform* t = other->GetTransform(); t; t = t->Parent())
        if (t == group) return true;
    return false;
}

void PlayerHandler::OnContactBegin(const engine::Contact& contact) {
    if (IsOwnPair(contact)) return;
    IsInside = true;
    if (!contact.CompareOtherTag(k_FeverItemTag)) return;
    if (engine::SceneObject* other = contact.other.Get())
        if (auto* item = other->GetComponentInParent<FeverItemHandler>()) item->Take();
}

void PlayerHandler::OnContactStay(const engine::Contact& contact) {
    if (!IsOwnPair(contact)) IsInside = true;
}

void PlayerHandler::OnContactEnd(const engine::Contact& contact) {
    if (!IsOwnPair(contact)) IsInside = false;
}

void PlayerHandler::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "IsInside", IsInside);
}
