#pragma once
// Application services that the game reads: where its data lives, what it is called, how fast it
// wants to run, whether it should quit.

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

enum class Platform { LinuxDesktop, Android, IPhone };

class Application {
public:
    const std::filesystem::path& PersistentDataPath() const { return m_DataPath; }
    void SetPersistentDataPath(std::filesystem::path p) { m_DataPath = std::move(p); }
    const std::filesystem::path& ContentPath() const { return m_ContentPath; }
    void SetContentPath(std::filesystem::path p) { m_ContentPath = std::move(p); }

    const std::string& ProductName() const { return m_ProductName; }
    void SetProductName(std::string n) { m_ProductName = std::move(n); }
    bool IsEditor() const { return m_IsEditor; }
    void SetIsEditor(bool e) { m_IsEditor = e; }
    Platform GetPlatform() const { return m_Platform; }
    void SetPlatform(Platform p) { m_Platform = p; }
    bool IsHeadless() const { return m_Headless; }
    void SetHeadless(bool h) { m_Headless = h; }
    /// False only in tools that build scenes outside play (prebaking), as an editor does.
    bool IsPlaying() const { return m_IsPlaying; }
    void SetIsPlaying(bool playing) { m_IsPlaying = playing; }

    int TargetFrameRate() const { return m_TargetFrameRate; }
    void SetTargetFrameRate(int fps) { m_TargetFrameRate = fps; }

    void Quit() { m_QuitRequested = true; }
    bool QuitRequested() const { return m_QuitRequested; }

private:
    std::filesystem::path m_DataPath;
    std::filesystem::path m_ContentPath;
    std::string m_ProductName = "Disc Walk";
    bool m_IsEditor = false;
    bool m_Headless = true;
    bool m_IsPlaying = true;
    Platform m_Platform = Platform::LinuxDesktop;
    int m_TargetFrameRate = -1;
    bool m_QuitRequested = false;
};

}  // namespace engine
