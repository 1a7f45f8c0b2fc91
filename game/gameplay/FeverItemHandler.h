#pragma once
// FeverItemHandler: on each fever item (tagged "FeverItem"). Spins about its own forward axis
// every frame; a disc's first contact collects it once: the level's collected count rises, the
// item jumps away towards (5, 5, 5) and is destroyed a second later.

#include "engine/core/Component.h"

class FeverItemHandler : public engine::Component {
    DW_COMPONENT(FeverItemHandler, "FeverItemHandler")

public:
    /// Collected already.
    bool isTaken = false;

    /// The pickup; called by the disc that touched the item. Later calls do nothing.
    void Take();

    void OnFrame() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    void DestroyItem();
};
