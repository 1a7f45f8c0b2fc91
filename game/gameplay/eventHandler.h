#pragma once
// eventHandler: the disc-pair controller, as far as the level session needs it today: the flags
// the game manager reads and the entrance it starts. The pair's motion, taps, end of level and
// fever run join it with the gameplay.

#include "engine/core/Component.h"

class eventHandler : public engine::Component {
    DW_COMPONENT(eventHandler, "eventHandler")

public:
    /// The pair is placed and playing: rotation runs and taps are accepted.
    bool IsSettled = false;
    /// A failed tap has ended the level.
    bool IsGameOver = false;
    /// The first disc swings and the second is the pivot.
    bool FirstRotating = false;

    /// Puts the pair back at the start and begins its entrance.
    virtual void ResetVariables() {}

    void Visit(engine::FieldVisitor& v) override {
        Component::Visit(v);
        engine::Field(v, "IsSettled", IsSettled);
        engine::Field(v, "IsGameOver", IsGameOver);
        engine::Field(v, "FirstRotating", FirstRotating);
    }
};
