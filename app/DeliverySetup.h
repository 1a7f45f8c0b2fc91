#pragma once
// The analytics delivery as the settings asset configures it: the services it names keys for,
// the install's id and the device, the queue in the world's data folder.

#include "engine/services/delivery/DeliveryConfig.h"

class GameSettings;
namespace engine {
class World;
}

/// A service is targeted when its keys are set (GameAnalytics: game and secret key; Facebook:
/// General.FacebookAppId and the client token) and its URL is not empty.
engine::services::DeliveryConfig DeliveryConfigFor(const GameSettings& settings,
                                                   engine::World& world);

/// "linux X.Y" from a kernel release such as "6.1.0-18-amd64"; "linux 0.0" when it has none.
std::string LinuxVersion(const std::string& release);
