#pragma once
// ScratchHost: a game host for one check, in a data folder of its own under the system's temp
// folder (removed with the host), whose log is kept for the check to report. Every check loads
// into a fresh host, so nothing one check's world leaves behind can hide or cause a problem in
// another.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameHost.h"

struct ValidationOptions;

/// The scene the levels are played in.
inline constexpr const char* kGameScene = "Game";

/// A new folder under the system temp folder, removed with its contents.
class TempFolder {
public:
    /// Throws std::filesystem::filesystem_error when no folder can be made: a run without its
    /// own data folder would write into someone else's.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

class ScratchHost {
public:
    explicit ScratchHost(const ValidationOptions& options);
    /// Error lines logged so far.
    std::vector<std::string> Errors() const;

    TempFolder folder;
    std::shared_ptr<engine::CaptureSink> log;
    std::unique_ptr<GameHost> host;
};
