#pragma once
// What the device says about itself: the operating system, the machine, its memory, and a unique
// identifier that stays the same from run to run.
//
// Rules:
// - The unique identifier is made once (random, 32 hex digits) and kept in the persistent data
//   folder as "device-id"; later runs read it back. A folder that cannot be written still gets
//   an identifier for the run, with an error line, so nothing that reports it has to fail.
// - The other fields are read from the system when asked; an unreadable one is "Unknown".
// - Tests set their own device with `world.Services().Set<DeviceInfo>(&device)`.

#include <cstdint>
#include <string>

namespace engine {

class World;

struct DeviceInfo {
    std::string OperatingSystem;
    std::string Model;
    /// "Desktop" on this platform.
    std::string Type = "Desktop";
    /// The user-visible machine name.
    std::string Name;
    std::string UniqueIdentifier;
    int64_t SystemMemoryMB = 0;
    /// Who made the machine.
    std::string Manufacturer;
};

/// The world's registered device, else the system's, read once per world's data folder.
const DeviceInfo& DeviceInfoOf(World& world);

}  // namespace engine
