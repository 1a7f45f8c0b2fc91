/*
 * Opens an SDL window with an OpenGL 3.3 core context, hosts the renderer in it and turns SDL
 * events into calls on Input. Open works in a fixed order (thread count, video subsystem, window,
 * context, renderer) and returns null when a step fails. After that, PumpEvents drains the event
 * queue, Present shows the drawn frame, and WaitEvents sleeps until there is something to pump or
 * the time is up. The drawable size in pixels is shared state: the viewport, Input's screen size
 * and the pointer positions all follow it.
 */
#include "engine/render/gl/GameWindow.h"

#include <dlfcn.h>
#include <link.h>

#include <string_view>

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <cstdlib>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/render/gl/RasteriserThreads.h"

namespace engine {
namespace {

/// Our key name for an SDL key, or empty.
std::string KeyName(SDL_Keycode code) {
    // SDL's own names differ for several of these keys, such as "Left Shift" with a space, or
    // plain "Left" for the left arrow.
    switch (code) {
        case SDLK_LSHIFT:
            return "LeftShift";
        case SDLK_RSHIFT:
            return "RightShift";
        case SDLK_LCTRL:
            return "LeftControl";
        case SDLK_RCTRL:
            return "RightControl";
        case SDLK_LALT:
            return "LeftAlt";
        case SDLK_RALT:
            return "RightAlt";
        case SDLK_ESCAPE:
            return "Escape";
        case SDLK_SPACE:
            return "Space";
        case SDLK_RETURN:
            return "Return";
        case SDLK_BACKSPACE:
            return "Backspace";
        case SDLK_TAB:
            return "Tab";
        case SDLK_LEFT:
            return "LeftArrow";
        case SDLK_RIGHT:
            return "RightArrow";
        case SDLK_UP:
            return "UpArrow";
        case SDLK_DOWN:
            return "DownArrow";
        default:
            break;
    }
    // Other keys keep SDL's name, such as "A" for SDLK_a. SDL gives an empty string for a key it
    // has no name for.
    const char* name = SDL_GetKeyName(code);
    return name ? std::string(name) : std::string();
}

#if defined(__SANITIZE_ADDRESS__)
// Under the leak checker: the GL driver (Mesa's DRI module) is unloaded at exit before the check
// runs, and what it still holds would then be reported as leaks of no module at all. Kept loaded,
// its allocations stay reachable from its own data; the check still sees everything of ours.
void KeepGlDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            // RTLD_NOLOAD finds only a module that is already loaded, and RTLD_NODELETE then pins
            // it until the process ends, so the returned handle need not be kept.
            if (name.ends_with("_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero continues to the next module; any other value would end the walk.
            return 0;
        },
        nullptr);
}
#else
void KeepGlDriverLoaded() {}
#endif

}  // namespace

std::unique_ptr<GameWindow> GameWindow::Open(World& world, const std::string& title, int width,
                                             int height, std::string& error) {
    // Before the video subsystem loads the GL driver, which reads it once.
    const char* setThreads = std::getenv("LP_NUM_THREADS");
    std::string threads = setThreads ? setThreads : "";
    // A value already in the environment wins and is left untouched. Otherwise the count is picked
    // from the requested window size and the usable cores.
    if (!setThreads) {
        threads = std::to_string(PickRasteriserThreads(width, height, UsableCores()));
        setenv("LP_NUM_THREADS", threads.c_str(), 1);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // From here on, an early return destroys this object, and its destructor undoes the steps
    // already taken, including the video subsystem. The return above comes before that, as nothing
    // was started.
    std::unique_ptr<GameWindow> w(new GameWindow());
    // These attributes apply to windows and contexts created after them, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    w->m_Window = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->m_Window) {
        error = std::string("SDL window: ") + SDL_GetError();
        return nullptr;
    }
    w->m_Context = SDL_GL_CreateContext(w->m_Window);
    if (!w->m_Context) {
        error = std::string("OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    // The walk sees only modules already loaded, so it has to come after the context has been
    // created.
    KeepGlDriverLoaded();
    // A refusal of vsync is not treated as an error; Present's glFinish still holds the frames
    // back.
    SDL_GL_SetSwapInterval(1);
    // On a high-density display this can exceed the size asked for: a 1280 x 720 window may have
    // 2560 x 1440 pixels, and the renderer gets the latter.
    SDL_GL_GetDrawableSize(w->m_Window, &w->m_Width, &w->m_Height);
    // The string can be read because creating the context also made it current; it is null if GL
    // reports an error.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = renderer ? renderer : "an unnamed renderer";
    w->m_Driver = "OpenGL on '" + name + "'";
    // LP_NUM_THREADS matters to llvmpipe alone, so the thread count is left out for other
    // renderers.
    if (name.find("llvmpipe") != std::string::npos)
        w->m_Driver +=
            " with " + threads + " rasteriser threads (" +
            (setThreads
                 ? std::string("LP_NUM_THREADS as set")
                 : "picked for " + std::to_string(width) + " x " + std::to_string(height) + " on " +
                       std::to_string(UsableCores()) + " cores; LP_NUM_THREADS sets it") +
            ")";
    w->m_Renderer = GlRenderer::Create(world, w->m_Width, w->m_Height, error);
    if (!w->m_Renderer) return nullptr;
    return w;
}

GameWindow::~GameWindow() {
    // The renderer goes while the context still exists, as GL calls in its teardown need one; left
    // to member destruction, it would go after the context. The checks below cover an Open that
    // failed halfway.
    m_Renderer.reset();
    if (m_Context) SDL_GL_DeleteContext(m_Context);
    if (m_Window) SDL_DestroyWindow(m_Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GameWindow::Resized(Input* input) {
    SDL_GL_GetDrawableSize(m_Window, &m_Width, &m_Height);
    m_Renderer->SetViewport(m_Width, m_Height);
    if (input) input->SetScreenSize(m_Width, m_Height);
}

bool GameWindow::PumpEvents(Input* input) {
    bool open = true;
    int winW = 1, winH = 1;
    SDL_GetWindowSize(m_Window, &winW, &winH);
    // Mouse coordinates are in window points; the screen is in drawable pixels, y up.
    auto toScreen = [&](int x, int y) {
        // With a 1280 x 720 window over 2560 x 1440 pixels both factors are 2, and the point (100,
        // 50) becomes (200, 1340). The lower bound of 1 avoids a division by zero.
        float sx = float(m_Width) / float(std::max(1, winW));
        float sy = float(m_Height) / float(std::max(1, winH));
        return Vec2{float(x) * sx, float(m_Height) - float(y) * sy};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // The loop goes on, so events queued behind the quit are still handled before
                // false is returned.
                open = false;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    // SDL sends this for size changes by the program as well as by the user,
                    // unlike SDL_WINDOWEVENT_RESIZED.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        Resized(input);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        m_Focused = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        m_Focused = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        m_Minimised = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        m_Minimised = false;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (input && e.button.button == SDL_BUTTON_LEFT)
                    input->PointerDown(toScreen(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (input && e.button.button == SDL_BUTTON_LEFT)
                    input->PointerUp(toScreen(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (input) input->PointerMove(toScreen(e.motion.x, e.motion.y));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // A held key sends repeated key-down events; only the first press is passed on.
                if (!input || e.key.repeat) break;
                auto key = KeyFromName(KeyName(e.key.keysym.sym));
                // Keys that KeyFromName does not know are ignored.
                if (!key) break;
                if (e.type == SDL_KEYDOWN)
                    input->PressKey(*key);
                else
                    input->ReleaseKey(*key);
                break;
            }
            default:
                break;
        }
    }
    return open;
}

int GameWindow::RefreshRate() const {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(m_Window);
    // Zero means the rate is unknown; SDL uses the same value in the mode when it cannot tell.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void GameWindow::WaitEvents(int milliseconds) {
    // Pumping moves pending system events into SDL's queue, so that the peek can see them. The
    // peek only counts them and leaves them for PumpEvents.
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    // With a null event, the one that ends the wait also stays in the queue.
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

void GameWindow::Present() {
    // An offscreen surface's swap does not wait for the frame: without the finish, Mesa's software
    // rasteriser queues frame after frame and its memory grows by megabytes a frame.
    glFinish();
    SDL_GL_SwapWindow(m_Window);
    // Without vsync nothing holds the game back from queueing frames faster than a software
    // renderer draws them (memory grows, the picture lags): each frame waits for the last one.
    glFinish();
}

}  // namespace engine
