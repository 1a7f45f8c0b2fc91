/*
 * Gathers the system's description of the machine and joins it with an identifier kept in the
 * world's data folder. DeviceInfoOf prefers a device registered with the world; otherwise it reads
 * the system once per folder and caches the result. Reading may also write: when the folder holds
 * no valid identifier, a new one is made and stored there.
 */
#include "engine/platform/DeviceInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <random>

#include "engine/core/World.h"
#include "engine/io/FileOpener.h"
#include "engine/platform/FileReplace.h"

namespace engine {

namespace {

constexpr const char* kIdFile = "device-id";

// A missing, unreadable or empty file, or one whose first line is blank, gives "Unknown".
std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line) || line.empty()) return "Unknown";
    return line;
}

// Uppercase digits are refused too, so the accepted form is exactly what NewIdentifier produces.
bool IsIdentifier(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Each digit carries 4 random bits, 32 × 4 = 128 in all.
std::string NewIdentifier() {
    std::random_device entropy;
    static const char* digits = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i)
        id += digits[entropy() % 16];
    return id;
}

std::string UniqueIdentifier(World& world) {
    const std::filesystem::path file = world.App().PersistentDataPath() / kIdFile;
    {
        std::string why;
        if (auto stored = ReadWholeFile(file, FileKind::DataFile, why)) {
            // Without a newline, find gives npos and substr takes the whole text, so a file
            // lacking its final newline still reads.
            const std::string line = stored->substr(0, stored->find('\n'));
            if (IsIdentifier(line)) return line;
        }
    }
    std::string id = NewIdentifier();
    std::string why;
    // Replaced whole: whatever was there (a FIFO, a cut-short file) gives way to a plain file.
    // The copy beside it is this process's own, for instances that start together.
    const std::filesystem::path part = file.string() + "." + std::to_string(::getpid()) + ".part";
    // The rename is tried only after a complete, synced write. The removal below matters for a
    // failed write, which leaves its part file behind; RenameOver removes its own.
    if (!WriteFileSynced(part, id + '\n', why) || !RenameOver(part, file, why)) {
        std::error_code ec;
        std::filesystem::remove(part, ec);
        world.GetLog().Error("DeviceInfo: cannot keep the device identifier in " + file.string() +
                             " (" + why + ")");
    }
    return id;
}

DeviceInfo ReadSystem(World& world) {
    DeviceInfo device;
    utsname names{};
    if (uname(&names) == 0) {
        device.OperatingSystem = std::string(names.sysname) + " " + names.release;
        device.Name = names.nodename;
    } else {
        device.OperatingSystem = device.Name = "Unknown";
    }
    device.Manufacturer = FirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
    device.Model = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    // 4194304 pages of 4096 bytes give 16384 MB. If either value is unavailable the field keeps
    // its 0.
    if (pages > 0 && pageSize > 0)
        device.SystemMemoryMB = static_cast<int64_t>(pages) * pageSize / (1024 * 1024);
    device.UniqueIdentifier = UniqueIdentifier(world);
    return device;
}

}  // namespace

const DeviceInfo& DeviceInfoOf(World& world) {
    if (const DeviceInfo* registered = world.Services().Get<DeviceInfo>()) return *registered;
    // One reading per data folder: a world of another folder is another device's start.
    static std::mutex mutex;
    static std::map<std::filesystem::path, DeviceInfo> read;
    // Held through the reading as well, so two threads asking first for the same folder cannot
    // make two identifiers.
    std::lock_guard lock(mutex);
    auto it = read.find(world.App().PersistentDataPath());
    if (it == read.end())
        it = read.emplace(world.App().PersistentDataPath(), ReadSystem(world)).first;
    // Map entries are never erased and do not move on insertion, so the reference stays good after
    // the lock is released.
    return it->second;
}

}  // namespace engine
