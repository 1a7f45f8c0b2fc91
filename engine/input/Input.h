#pragma once
// Input: the keyboard, the pointer (mouse or the first finger) and touches of one world, as the
// frame loop sees them, plus the screen's size and density.
//
// Frame rules:
// - Everything injected (PressKey, PointerDown, Tap, TouchBegin, ...) belongs to the next frame
//   to begin: injected between frames N-1 and N, or during frame N-1, it is seen from frame N's
//   first hook (its starts) to its last (rendering), the same by every hook, and by nothing of
//   frame N-1 after the injection point. A hook injecting input never changes what the rest of
//   its own frame reads.
// - "This frame" edges (pressed, released, pointer down and up, the frame's pointer events,
//   touch phases) belong to exactly one frame and read false from the next frame on. They are
//   stamped with their frame rather than cleared by a hook, so they expire when the clock begins
//   the next frame, whoever runs first in it, and frames in which nobody looked lose nothing:
//   an edge of a frame nobody read is simply gone, the held state it left is kept.
// - Both edges of a press and release injected for the same frame are seen in that frame (a
//   `Tap` is a down and an up): the frame reads pressed and released, and held as it is after
//   both (not held). The pointer's events of a frame are also listed in order.
// - Between frames the readers report the frame that ended last.
// - A press of a key already down, a pointer down while the pointer is down, and an up without a
//   down are dropped when injected.
//
// Coordinates are screen pixels with the origin at the bottom-left corner and y up; a window
// backend flips its top-left window coordinates (y = height - windowY).
//
// The first touch that begins while the pointer is up drives the pointer too (down, moves, up),
// so single-touch code reads the pointer alone. A backend that also receives the system's mouse
// events synthesised from touches must drop those.
//
// Recording: an observer hears of every injection the service accepts (repeats already dropped,
// a touch that drives the pointer heard as the touch and the pointer events it made) and of
// every change of the screen size; `Replay` injects such an event again exactly as it was
// accepted. Together they bring a session's input back frame for frame.
//
// Ownership: the app or a test owns the Input and keeps it alive while its world runs; the
// constructor registers it as the world's `Input` service and the destructor removes it. Main
// thread only.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/input/Keys.h"
#include "engine/math/Math.h"

namespace engine {

class World;

enum class PointerEventType { Down, Move, Up };

struct PointerEvent {
    PointerEventType type;
    Vec2 position;
};

/// One injection as the input service accepted it.
struct InputEvent {
    enum class Kind : uint8_t {
        KeyDown,
        KeyUp,
        PointerDown,
        PointerMove,
        PointerUp,
        TouchBegin,
        TouchMove,
        TouchEnd
    };
    Kind kind = Kind::PointerDown;
    /// The key (as its Key value) or the touch id; 0 for the pointer.
    int code = 0;
    Vec2 position{0, 0};
};

/// Hears what the input service accepts (InputEvent) and every screen size it is given.
class InputObserver {
public:
    virtual ~InputObserver() = default;
    virtual void Injected(const InputEvent& event) = 0;
    virtual void ScreenSizeSet(int width, int height) = 0;
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int id = 0;
    Vec2 position{0, 0};
    /// Movement during this frame.
    Vec2 delta{0, 0};
    /// Ended wins over Moved, Moved over Began: a touch that began and ended in one frame reads
    /// Ended with `beganThisFrame` set.
    TouchPhase phase = TouchPhase::Stationary;
    bool beganThisFrame = false;
};

class Input {
public:
    static constexpr int kDefaultScreenWidth = 1080;
    static constexpr int kDefaultScreenHeight = 1920;
    static constexpr float kDefaultDpi = 160.0f;

    explicit Input(World& world);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    /// The frame the readers report (the clock's frame count).
    int64_t Frame() const;

    // Screen: takes effect at once, not at the next frame.
    int ScreenWidth() const { return m_ScreenWidth; }
    int ScreenHeight() const { return m_ScreenHeight; }
    Vec2 ScreenSize() const {
        return {static_cast<float>(m_ScreenWidth), static_cast<float>(m_ScreenHeight)};
    }
    /// Dots per inch; may be NaN when the platform does not know.
    float Dpi() const { return m_Dpi; }
    void SetScreenSize(int width, int height);
    void SetDpi(float dpi) { m_Dpi = dpi; }

    // Keys. Unknown names read false.
    bool KeyHeld(Key key) const;
    bool KeyPressedThisFrame(Key key) const;
    bool KeyReleasedThisFrame(Key key) const;
    bool KeyHeld(std::string_view name) const;
    bool KeyPressedThisFrame(std::string_view name) const;
    bool KeyReleasedThisFrame(std::string_view name) const;

    // Pointer.
    Vec2 PointerPosition() const;
    bool PointerHeld() const;
    bool PointerDownThisFrame() const;
    bool PointerUpThisFrame() const;
    /// Where the pointer went down last.
    Vec2 PointerPressPosition() const;
    /// This frame's pointer events in the order they were injected.
    const std::vector<PointerEvent>& PointerEventsThisFrame() const;

    // Touches: those down this frame and those that ended this frame, in order of beginning.
    const std::vector<Touch>& Touches() const;
    int TouchCount() const { return static_cast<int>(Touches().size()); }

    // Injection, for the next frame to begin.
    void PressKey(Key key);
    void ReleaseKey(Key key);
    /// Press and release in one frame.
    void TapKey(Key key);
    void PointerDown(Vec2 position);
    void PointerMove(Vec2 position);
    void PointerUp(Vec2 position);
    /// Down and up at `position` in one frame.
    void Tap(Vec2 position);
    void TouchBegin(int id, Vec2 position);
    void TouchMove(int id, Vec2 position);
    void TouchEnd(int id, Vec2 position);
    /// Releases every key, the pointer and every touch (focus lost).
    void ReleaseAll();

    /// At most one; null stops it. It must outlive its registration.
    void SetObserver(InputObserver* observer) { m_Observer = observer; }
    /// Injects an event an observer heard, for the next frame to begin, as it was accepted then.
    void Replay(const InputEvent& event);

private:
    using RawKind = InputEvent::Kind;
    struct RawEvent {
        RawKind kind;
        int code;  // key or touch id
        Vec2 position;
        int64_t frame;
    };
    struct KeyState {
        bool held = false;
        int64_t downFrame = -1, upFrame = -1;
    };
    struct TouchState {
        int id;
        Vec2 position, frameStart;
        int64_t beganFrame = -1, movedFrame = -1, endedFrame = -1;
    };
    struct InjectedTouch {
        int id;
        Vec2 position;
    };

    void Inject(RawKind kind, int code, Vec2 position);
    /// Brings the applied state up to the current frame; readers call it first.
    void Sync() const;
    void Apply(const RawEvent& e, bool current) const;
    InjectedTouch* FindInjectedTouch(int id);

    World& m_World;
    InputObserver* m_Observer = nullptr;
    int m_ScreenWidth = kDefaultScreenWidth;
    int m_ScreenHeight = kDefaultScreenHeight;
    float m_Dpi = kDefaultDpi;

    // Injected and not yet applied; the readers consume it.
    mutable std::vector<RawEvent> m_Pending;
    // Injection side: the state after everything injected, applied or not; used to drop
    // repeats.
    std::array<bool, kKeyCount> m_InjectedKeys{};
    bool m_InjectedPointerHeld = false;
    Vec2 m_InjectedPointer{0, 0};
    std::vector<InjectedTouch> m_InjectedTouches;
    int m_PointerTouch = -1;  // the touch driving the pointer

    // Reader side, caught up lazily with the clock.
    mutable int64_t m_SyncedFrame = 0;
    mutable std::array<KeyState, kKeyCount> m_Keys{};
    mutable bool m_PointerHeld = false;
    mutable int64_t m_PointerDownFrame = -1, m_PointerUpFrame = -1;
    mutable Vec2 m_PointerPosition{0, 0}, m_PointerPressPosition{0, 0};
    mutable std::vector<PointerEvent> m_FramePointerEvents;
    mutable std::vector<TouchState> m_TouchStates;
    mutable std::vector<Touch> m_TouchView;
};

}  // namespace engine
