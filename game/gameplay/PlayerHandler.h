#pragma once
// PlayerHandler: one on each disc. Tells the pair controller whether the disc touches another
// body, which decides whether a tap may make it the pivot, and picks up the fever items it
// touches.
//
// Any collider counts as contact except the disc's own pair: the other disc and the bar (every
// object under the disc group) are not something to stand on, so their reports are ignored (the
// discs overlap while the second one moves out at the start of a level). The flag is set on
// every begin and stay report and cleared on every end, so with two bodies touching, the end of
// one clears it until the next physics step reports the other again.

#include "engine/core/Component.h"

class PlayerHandler : public engine::Component {
    DW_COMPONENT(PlayerHandler, "PlayerHandler")

public:
    /// The tag of the fever items.
    static constexpr std::string_view k_FeverItemTag = "FeverItem";

    /// The disc is in contact with another body.
    bool IsInside = false;

    void OnContactBegin(const engine::Contact& contact) override;
    void OnContactStay(const engine::Contact& contact) override;
    void OnContactEnd(const engine::Contact& contact) override;

    void Visit(engine::FieldVisitor& v) override;

private:
    /// The other body belongs to this disc's own pair: it lies under the disc's parent.
    bool IsOwnPair(const engine::Contact& contact) const;
};
