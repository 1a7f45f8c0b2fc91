#pragma once
// GameWindow: an SDL2 window with an OpenGL 3.3 core context, its renderer, and the bridge from
// SDL's events to the world's Input service (mouse as the pointer, keyboard keys by name, window
// size as the screen size; y is flipped so that screen coordinates start bottom-left).
//
// With SDL_VIDEODRIVER=offscreen the same code renders without a display (screenshots in tests).
//
// Mesa's software rasteriser reads its thread count (LP_NUM_THREADS) once, when the first context
// is made; where it is not set, Open sets it to what RasteriserThreads.h picks for the window.
//
// The window is in the foreground from the start; losing the input focus or being minimised puts
// it in the background until it gets the focus back or is restored. A resize changes the
// renderer's viewport and the input service's screen size at once, so the UI keeps its anchors
// and the camera frames the scene for the new shape.

#include <memory>
#include <string>

#include "engine/render/gl/GlRenderer.h"

struct SDL_Window;

namespace engine {

class Input;

class GameWindow {
public:
    /// nullptr with `error` set when no window or context can be made.
    static std::unique_ptr<GameWindow> Open(World& world, const std::string& title, int width,
                                            int height, std::string& error);
    ~GameWindow();

    /// Feeds pending events to the input service; false once the window was asked to close.
    bool PumpEvents(Input* input);
    /// Blocks up to `milliseconds` for an event (handled by the next PumpEvents).
    void WaitEvents(int milliseconds);
    /// Frames per second of the display the window is on; 0 when the display does not say.
    int RefreshRate() const;
    /// Focused and not minimised.
    bool IsForeground() const { return m_Focused && !m_Minimised; }
    /// Shows the frame the renderer drew in the world's render step, once it is drawn.
    void Present();
    GlRenderer& Renderer() { return *m_Renderer; }
    /// The GL driver and, for a software rasteriser, its threads: "OpenGL on '<renderer>' with N
    /// rasteriser threads (...)".
    const std::string& Driver() const { return m_Driver; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

private:
    GameWindow() = default;
    void Resized(Input* input);

    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    std::unique_ptr<GlRenderer> m_Renderer;
    std::string m_Driver;
    int m_Width = 0, m_Height = 0;
    bool m_Focused = true;
    bool m_Minimised = false;
};

}  // namespace engine
