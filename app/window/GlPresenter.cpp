#include "app/window/GlPresenter.h"

#include <cstdlib>

#include "app/GameHost.h"
#include "engine/audio/MixerOutput.h"
#include "engine/haptics/ControllerRumble.h"
#include "engine/input/Input.h"
#include "engine/render/gl/GameWindow.h"
#include "engine/video/VideoDecoder.h"

namespace {

// Frames a window shows before the video decoder's libraries load on their own thread: late
// enough that a short run never loads them, early enough that they are in before the game
// scene's first video (the loading scene alone lasts longer).
constexpr int kFramesBeforeDecoderLoad = 60;

class GlPresenter final : public Presenter {
public:
    GlPresenter(GameHost& host, std::unique_ptr<engine::GameWindow> window, bool shown,
                engine::DecodedPictures& pictures, bool feedsInput)
        : m_Host(host),
          m_Window(std::move(window)),
          m_Shown(shown),
          m_Pictures(pictures),
          m_FeedsInput(feedsInput) {
        // Offscreen frames are drawn for pictures only.
        m_Window->Renderer().SetDrawsEveryFrame(shown);
    }

    bool PumpEvents() override {
        return m_Window->PumpEvents(m_FeedsInput ? &m_Host.Input() : nullptr);
    }
    bool WantsPause() const override { return m_Shown && !m_Window->IsForeground(); }
    void Idle() override { m_Window->WaitEvents(100); }
    void Present() override {
        if (!m_Shown) return;
        m_Window->Present();
        if (++m_FramesShown == kFramesBeforeDecoderLoad) m_Pictures.LoadAhead();
    }
    int RefreshRate() const override { return m_Window->RefreshRate(); }
    bool SaveScreenshot(const std::filesystem::path& file) override {
        engine::GlRenderer& renderer = m_Window->Renderer();
        if (!m_Shown) renderer.Draw();
        return renderer.SaveScreenshot(file);
    }

private:
    GameHost& m_Host;
    std::unique_ptr<engine::GameWindow> m_Window;
    bool m_Shown;
    engine::DecodedPictures& m_Pictures;
    int m_FramesShown = 0;
    bool m_FeedsInput;
};

}  // namespace

std::unique_ptr<Presenter> OpenGlPresenter(GameHost& host, const RunOptions& o, bool window,
                                           std::string& error) {
    if (!window) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto w =
        engine::GameWindow::Open(host.World(), "Disc Walk", o.windowWidth, o.windowHeight, error);
    if (!w) return nullptr;
    // Pictures are taken in both modes: videos are decoded; without a presenter only their
    // frame times are read.
    engine::ServiceRegistry& services = host.World().Services();
    auto& pictures = services.Emplace<engine::DecodedPictures>();
    services.Set<engine::VideoPictures>(&pictures);
    if (window) {
        host.World().GetLog().Info("GameWindow: " + w->Driver());
        // The window's desktop brings its sound device and controller, in before anything plays.
        services.Set<engine::AudioDevice>(&services.Emplace<engine::MixerDevice>());
        services.Set<engine::HapticsPackage>(&services.Emplace<engine::ControllerRumble>());
    }
    // A window may come out another size than asked (a tiling window manager, a high-dpi
    // screen); the game sees the size it got.
    host.Input().SetScreenSize(w->Width(), w->Height());
    // A replay's input is the session's: the window only shows it.
    return std::make_unique<GlPresenter>(host, std::move(w), window, pictures, o.replay.empty());
}

extern "C" Presenter* DwOpenGlPresenter(GameHost& host, const RunOptions& options, bool window,
                                        std::string& error) {
    return OpenGlPresenter(host, options, window, error).release();
}
