#pragma once
// Haptics: the platform's vibration feedback, reached as a world service (HapticsOf).
//
// - Kinds are the named feedbacks a game asks for; patterns are the package's own short
//   rumbles, one per kind plus a default.
// - Play(kind, ...) is the phone path that only iOS devices honour; PlayPattern works on every
//   platform.
// - The desktop package rumbles the first connected game controller through SDL2 and does
//   nothing without one; it reports not-iOS, so its Play and generator calls do nothing.
// - Tests set their own package with `world.Services().Set<HapticsPackage>(&recording)`.

#include <memory>

namespace engine {

class World;

enum class HapticKind {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    None = 7
};

enum class HapticPattern {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    Default
};

class HapticsPackage {
public:
    virtual ~HapticsPackage() = default;
    virtual bool IsIOSDevice() const = 0;
    virtual void PrepareIOSGenerators() = 0;
    virtual void ReleaseIOSGenerators() = 0;
    virtual void Play(HapticKind kind, bool defaultToRegularVibrate,
                      bool allowVibrationOnLegacyDevices) = 0;
    virtual void PlayPattern(HapticPattern pattern) = 0;
};

/// Rumbles on the first connected game controller; silent without one.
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

/// The world's haptics package: the one set in its services, else a ControllerRumble it owns.
HapticsPackage& HapticsOf(World& world);

}  // namespace engine
