#pragma once
// GameWindow: an SDL2 window with an OpenGL 3.3 core context, its renderer, and the bridge from
// SDL's events to the world's Input service (mouse as the pointer, keyboard keys by name, window
// size as the screen size; y is flipped so that screen coordinates start bottom-left).
//
// With SDL_VIDEODRIVER=offscreen the same code renders without a display (screenshots in tests).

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
    /// Shows the frame the renderer drew in the world's render step.
    void Present();
    GlRenderer& Renderer() { return *m_Renderer; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

private:
    GameWindow() = default;
    void Resized(Input* input);

    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    std::unique_ptr<GlRenderer> m_Renderer;
    int m_Width = 0, m_Height = 0;
};

}  // namespace engine
