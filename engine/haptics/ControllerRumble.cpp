/*
 * Plays haptic patterns as two-motor rumbles on a game controller. PlayPattern gets a live handle
 * from OpenController on each request, drops the request if there is none, and takes strengths and
 * length from RumbleOf. The handle and the subsystem state are kept between requests until the
 * destructor gives them back.
 */
#include "engine/haptics/ControllerRumble.h"

#include <SDL.h>

namespace engine {

ControllerRumble::ControllerRumble() = default;

ControllerRumble::~ControllerRumble() {
    // The controller is closed while its subsystem still runs; the quit pairs with a successful
    // init only.
    if (m_Controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(m_Controller));
    if (m_Initialised) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

ControllerRumble::Rumble ControllerRumble::RumbleOf(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Selection:
            return {0.0f, 0.25f, 20};
        case HapticPattern::Success:
            return {0.3f, 0.6f, 120};
        case HapticPattern::Warning:
            return {0.5f, 0.5f, 160};
        case HapticPattern::Failure:
            return {0.8f, 0.4f, 250};
        case HapticPattern::LightImpact:
            return {0.2f, 0.0f, 30};
        case HapticPattern::MediumImpact:
            return {0.5f, 0.0f, 45};
        case HapticPattern::HeavyImpact:
            return {1.0f, 0.0f, 60};
        // Leaves the switch for the shared fallback below, which also serves values outside the
        // enum.
        case HapticPattern::Default:
            break;
    }
    return {0.4f, 0.4f, 80};
}

void* ControllerRumble::OpenController() {
    // The controller subsystem starts with the first request, so a game that never asks for
    // haptics never scans for controllers.
    if (!m_Tried) {
        // Set before the outcome is known, so a failed start is not retried.
        m_Tried = true;
        m_Initialised = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    if (!m_Initialised) return nullptr;
    auto* open = static_cast<SDL_GameController*>(m_Controller);
    if (open && SDL_GameControllerGetAttached(open)) return open;
    if (open) SDL_GameControllerClose(open);
    m_Controller = nullptr;
    // Pick up a controller plugged in since the last request.
    SDL_GameControllerUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) {
            m_Controller = SDL_GameControllerOpen(i);
            if (m_Controller) break;
        }
    return m_Controller;
}

void ControllerRumble::PlayPattern(HapticPattern pattern) {
    auto* controller = static_cast<SDL_GameController*>(OpenController());
    if (!controller) return;
    const Rumble r = RumbleOf(pattern);
    // Strengths must stay within 0..1 to fit Uint16: 0.25 * 65535 = 16383.75, cut to 16383.
    SDL_GameControllerRumble(controller, static_cast<Uint16>(r.low * 0xFFFF),
                             static_cast<Uint16>(r.high * 0xFFFF), r.milliseconds);
}

}  // namespace engine
