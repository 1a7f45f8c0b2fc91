#pragma once
// DealyedActivation: hides every child of its object at start, then reveals them in random
// order, one batch every `delay` seconds.
//
// The batch size is fixed when the reveal starts: delay / that frame's time, rounded half to
// even, times 200 (at least 1). With ordinary values that is 200 or more, so a container of
// fewer children shows whole after the first delay; with delay 0 it is 1, one child per frame.
// Every pick reseeds the world's generator with its seed + 1, which also moves every later
// random draw of the game onto another sequence.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

class DealyedActivation : public engine::Component {
    DW_COMPONENT(DealyedActivation, "DealyedActivation")

public:
    /// Children revealed per batch for each frame that fits in `delay`.
    static constexpr int k_BatchPerFrame = 200;

    /// Seconds between batches.
    float delay = 0;
    /// Children still hidden.
    std::vector<engine::Ref<engine::Transform>> childs;

    void OnStarted() override;
    void Visit(engine::FieldVisitor& v) override;

    /// The batch size for a reveal that starts in a frame of `frameTime` seconds.
    static int BatchSize(float delay, float frameTime);

private:
    engine::Routine Enable();
};
