#pragma once
// Haptics: the platform's vibration feedback, reached as a world service (HapticsOf).
//
// - Kinds are the named feedbacks a game asks for; patterns are the package's own short
//   rumbles, one per kind plus a default.
// - Play(kind, ...) is the phone path that only iOS devices honour; PlayPattern works on every
//   platform.
// - The desktop package (engine/haptics/ControllerRumble.h) rumbles the first connected game
//   controller; the window puts it into the world's services. A world without one (a run
//   without a window) gets NoHaptics, which is what the desktop package is without a
//   controller: the game's haptic decisions are the same, only nothing rumbles.
// - Tests set their own package with `world.Services().Set<HapticsPackage>(&recording)`.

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

/// The package of a run without a window: not iOS, and every call does nothing.
class NoHaptics final : public HapticsPackage {
public:
    bool IsIOSDevice() const override { return false; }
    void PrepareIOSGenerators() override {}
    void ReleaseIOSGenerators() override {}
    void Play(HapticKind, bool, bool) override {}
    void PlayPattern(HapticPattern) override {}
};

/// The world's haptics package: the one set in its services, else a NoHaptics it owns.
HapticsPackage& HapticsOf(World& world);

}  // namespace engine
