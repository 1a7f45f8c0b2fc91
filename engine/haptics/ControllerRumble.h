#pragma once
// ControllerRumble: the desktop haptics package. It rumbles the first connected game controller
// through SDL2 and does nothing without one; it reports not-iOS, so its Play and generator calls
// do nothing. Only builds with a window link it (target engine_haptics_controller).

#include "engine/haptics/Haptics.h"

namespace engine {

class ControllerRumble final : public HapticsPackage {
public:
    ControllerRumble();
    ~ControllerRumble() override;
    ControllerRumble(const ControllerRumble&) = delete;
    ControllerRumble& operator=(const ControllerRumble&) = delete;

    bool IsIOSDevice() const override { return false; }
    void PrepareIOSGenerators() override {}
    void ReleaseIOSGenerators() override {}
    void Play(HapticKind, bool, bool) override {}
    void PlayPattern(HapticPattern pattern) override;

    /// Strength (0..1) of the low and high frequency motors and the length of a pattern.
    struct Rumble {
        float low;
        float high;
        unsigned milliseconds;
    };
    static Rumble RumbleOf(HapticPattern pattern);

private:
    void* OpenController();
    bool m_Tried = false;
    bool m_Initialised = false;
    void* m_Controller = nullptr;
};

}  // namespace engine
