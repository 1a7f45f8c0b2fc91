#pragma once
// WingFlap: beats a bird's wing. Its object is the wing's shoulder; each frame its local rotation
// is the one it started with turned about its own forward axis (+z) by
// m_Amplitude * sin(2 pi (m_Frequency * t + m_Phase)) degrees, t the game time. A wing on the
// other side takes a negative amplitude so that both beat together. No random draw is made.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

class WingFlap : public engine::Component {
    DW_COMPONENT(WingFlap, "WingFlap")

public:
    /// Degrees either side of the rest pose.
    float m_Amplitude = 30;
    /// Beats per second.
    float m_Frequency = 3;
    /// Start of the beat, in turns (0 to 1).
    float m_Phase = 0;

    void OnStarted() override;
    void OnFrame() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    engine::Quat m_Rest{1, 0, 0, 0};
};
