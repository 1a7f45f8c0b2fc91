/*
 * Turns injected key, pointer and touch events into state that stays fixed for a whole frame, by
 * keeping two separate sides. The injecting methods check and update the m_Injected fields at
 * once, then queue an event through Inject. Readers call Sync, which on the first read of a frame
 * moves the events that are due from m_Pending into the mutable reader state by way of Apply.
 * Apply does not look for repeats itself, so they have to be dropped before an event is queued.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

namespace {
size_t Index(Key key) {
    return static_cast<size_t>(key);
}
// Key::Count equals kKeyCount and is refused too, so a key that passes can index the key arrays.
bool Valid(Key key) {
    return static_cast<int>(key) >= 0 && static_cast<int>(key) < kKeyCount;
}
}  // namespace

Input::Input(World& world) : m_World(world) {
    m_World.Services().Set<Input>(this);
}

Input::~Input() {
    // The slot is cleared only while it still holds this object, so an Input registered later
    // stays in place.
    if (m_World.Services().Get<Input>() == this) m_World.Services().Set<Input>(nullptr);
}

int64_t Input::Frame() const {
    return m_World.GetTime().FrameCount();
}

void Input::SetScreenSize(int width, int height) {
    // The observer hears the clamped values: (-5, 100) is stored and reported as 0 by 100.
    m_ScreenWidth = std::max(width, 0);
    m_ScreenHeight = std::max(height, 0);
    if (m_Observer) m_Observer->ScreenSizeSet(m_ScreenWidth, m_ScreenHeight);
}

// Injection ----------------------------------------------------------------------------------

void Input::Inject(RawKind kind, int code, Vec2 position) {
    // Stamped with the frame that begins next: the clock counts it when it begins.
    m_Pending.push_back(RawEvent{kind, code, position, Frame() + 1});
    if (m_Observer) m_Observer->Injected({kind, code, position});
}

// Sets the injection state directly, because PressKey or TouchBegin would judge the event again
// and derive new ones. A touch that drove the pointer was heard as TouchBegin, then PointerDown:
// the first only notes m_PointerTouch here, the second marks the pointer held.
void Input::Replay(const InputEvent& e) {
    // The injection side follows as the original calls left it, so later input is judged the
    // same; the derived pointer events of a touch were heard on their own and come on their own.
    switch (e.kind) {
        case RawKind::KeyDown:
        case RawKind::KeyUp:
            // The code indexes m_InjectedKeys here and m_Keys later in Apply, which has no range
            // check.
            if (!Valid(static_cast<Key>(e.code))) return;
            m_InjectedKeys[static_cast<size_t>(e.code)] = e.kind == RawKind::KeyDown;
            break;
        case RawKind::PointerDown:
        case RawKind::PointerUp:
            m_InjectedPointerHeld = e.kind == RawKind::PointerDown;
            [[fallthrough]];
        case RawKind::PointerMove:
            m_InjectedPointer = e.position;
            break;
        case RawKind::TouchBegin:
            if (!FindInjectedTouch(e.code)) m_InjectedTouches.push_back({e.code, e.position});
            if (m_PointerTouch < 0 && !m_InjectedPointerHeld) m_PointerTouch = e.code;
            break;
        case RawKind::TouchMove:
            if (InjectedTouch* t = FindInjectedTouch(e.code)) t->position = e.position;
            break;
        case RawKind::TouchEnd:
            std::erase_if(m_InjectedTouches,
                          [&](const InjectedTouch& t) { return t.id == e.code; });
            if (e.code == m_PointerTouch) m_PointerTouch = -1;
            break;
    }
    Inject(e.kind, e.code, e.position);
}

void Input::PressKey(Key key) {
    // Tested against the injection side, since an earlier press may still be waiting in m_Pending:
    // two presses before the next frame queue one event.
    if (!Valid(key) || m_InjectedKeys[Index(key)]) return;
    m_InjectedKeys[Index(key)] = true;
    Inject(RawKind::KeyDown, static_cast<int>(key), {});
}

void Input::ReleaseKey(Key key) {
    if (!Valid(key) || !m_InjectedKeys[Index(key)]) return;
    m_InjectedKeys[Index(key)] = false;
    Inject(RawKind::KeyUp, static_cast<int>(key), {});
}

// For a key already held the press is dropped and the release still goes out, so the key ends up
// released.
void Input::TapKey(Key key) {
    PressKey(key);
    ReleaseKey(key);
}

void Input::PointerDown(Vec2 position) {
    if (m_InjectedPointerHeld) return;
    m_InjectedPointerHeld = true;
    m_InjectedPointer = position;
    Inject(RawKind::PointerDown, 0, position);
}

// Needs no held pointer and drops no repeats, so hovering is reported too.
void Input::PointerMove(Vec2 position) {
    m_InjectedPointer = position;
    Inject(RawKind::PointerMove, 0, position);
}

void Input::PointerUp(Vec2 position) {
    if (!m_InjectedPointerHeld) return;
    m_InjectedPointerHeld = false;
    m_InjectedPointer = position;
    Inject(RawKind::PointerUp, 0, position);
}

void Input::Tap(Vec2 position) {
    PointerDown(position);
    PointerUp(position);
}

// The result points into m_InjectedTouches and is invalid once that vector grows or erases.
Input::InjectedTouch* Input::FindInjectedTouch(int id) {
    for (auto& t : m_InjectedTouches)
        if (t.id == id) return &t;
    return nullptr;
}

void Input::TouchBegin(int id, Vec2 position) {
    if (FindInjectedTouch(id)) return;
    m_InjectedTouches.push_back({id, position});
    Inject(RawKind::TouchBegin, id, position);
    // Only a beginning touch can become the driver. With touches 3 and 4 down and 3 driving,
    // ending 3 lifts the pointer and 4 does not take over.
    if (m_PointerTouch < 0 && !m_InjectedPointerHeld) {
        m_PointerTouch = id;
        PointerDown(position);
    }
}

void Input::TouchMove(int id, Vec2 position) {
    InjectedTouch* t = FindInjectedTouch(id);
    if (!t) return;
    t->position = position;
    Inject(RawKind::TouchMove, id, position);
    if (id == m_PointerTouch) PointerMove(position);
}

void Input::TouchEnd(int id, Vec2 position) {
    if (!FindInjectedTouch(id)) return;
    std::erase_if(m_InjectedTouches, [id](const InjectedTouch& t) { return t.id == id; });
    Inject(RawKind::TouchEnd, id, position);
    if (id == m_PointerTouch) {
        m_PointerTouch = -1;
        PointerUp(position);
    }
}

void Input::ReleaseAll() {
    for (int i = 0; i < kKeyCount; ++i)
        ReleaseKey(static_cast<Key>(i));
    // Copied because TouchEnd erases from m_InjectedTouches during the loop.
    std::vector<InjectedTouch> touches = m_InjectedTouches;
    for (const auto& t : touches)
        TouchEnd(t.id, t.position);
    // Covers a pointer held without a touch; if a touch drove it, TouchEnd has already released it
    // and this call is dropped.
    PointerUp(m_InjectedPointer);
}

// Applying -----------------------------------------------------------------------------------

void Input::Sync() const {
    int64_t now = Frame();
    // One pass per frame is enough: Inject stamps events with Frame() + 1, so nothing new can
    // become due in a frame already synced.
    if (now == m_SyncedFrame) return;
    m_SyncedFrame = now;
    m_FramePointerEvents.clear();

    // Events of frames nobody read leave only their lasting state behind.
    auto it = m_Pending.begin();
    // If the last read was in frame 5 and this one is in frame 8, events stamped 6 and 7 are
    // applied here without being listed, and those stamped 8 below. The loops rely on m_Pending
    // being in frame order.
    for (; it != m_Pending.end() && it->frame < now; ++it)
        Apply(*it, false);
    // Must run between the two loops: older endings are known by now, and frameStart has to be
    // taken before this frame's moves. A touch at x 10 that moves to 14 and then 20 in this frame
    // gets a delta of 10.
    std::erase_if(m_TouchStates,
                  [now](const TouchState& t) { return t.endedFrame >= 0 && t.endedFrame < now; });
    for (auto& t : m_TouchStates)
        t.frameStart = t.position;
    for (; it != m_Pending.end() && it->frame == now; ++it)
        Apply(*it, true);
    // Events injected during this frame before its first read are stamped now + 1 and stay queued.
    m_Pending.erase(m_Pending.begin(), it);

    m_TouchView.clear();
    for (const auto& t : m_TouchStates) {
        Touch view;
        view.id = t.id;
        view.position = t.position;
        view.delta = t.position - t.frameStart;
        view.beganThisFrame = t.beganFrame == now;
        if (t.endedFrame == now)
            view.phase = TouchPhase::Ended;
        else if (t.movedFrame == now)
            view.phase = TouchPhase::Moved;
        else if (view.beganThisFrame)
            view.phase = TouchPhase::Began;
        else
            view.phase = TouchPhase::Stationary;
        m_TouchView.push_back(view);
    }
}

// Edges carry the event's own frame, so a late one cannot match the current frame; `current` only
// decides whether a pointer event is listed.
void Input::Apply(const RawEvent& e, bool current) const {
    switch (e.kind) {
        case RawKind::KeyDown: {
            KeyState& k = m_Keys[static_cast<size_t>(e.code)];
            k.held = true;
            k.downFrame = e.frame;
            break;
        }
        case RawKind::KeyUp: {
            KeyState& k = m_Keys[static_cast<size_t>(e.code)];
            k.held = false;
            k.upFrame = e.frame;
            break;
        }
        case RawKind::PointerDown:
            m_PointerHeld = true;
            m_PointerDownFrame = e.frame;
            m_PointerPosition = m_PointerPressPosition = e.position;
            if (current) m_FramePointerEvents.push_back({PointerEventType::Down, e.position});
            break;
        case RawKind::PointerMove:
            m_PointerPosition = e.position;
            if (current) m_FramePointerEvents.push_back({PointerEventType::Move, e.position});
            break;
        case RawKind::PointerUp:
            m_PointerHeld = false;
            m_PointerUpFrame = e.frame;
            m_PointerPosition = e.position;
            if (current) m_FramePointerEvents.push_back({PointerEventType::Up, e.position});
            break;
        case RawKind::TouchBegin: {
            // Position and frameStart both begin at the touch point, so the delta of a new touch
            // counts from there.
            TouchState t{e.code, e.position, e.position};
            t.beganFrame = e.frame;
            m_TouchStates.push_back(t);
            break;
        }
        case RawKind::TouchMove:
        case RawKind::TouchEnd:
            for (auto& t : m_TouchStates) {
                // An id can end and begin again within one frame, leaving two entries; skipping
                // the ended one sends later moves to the live touch.
                if (t.id != e.code || t.endedFrame >= 0) continue;
                t.position = e.position;
                if (e.kind == RawKind::TouchMove)
                    t.movedFrame = e.frame;
                else
                    t.endedFrame = e.frame;
                break;
            }
            break;
    }
}

// Readers ------------------------------------------------------------------------------------

bool Input::KeyHeld(Key key) const {
    if (!Valid(key)) return false;
    Sync();
    return m_Keys[Index(key)].held;
}

bool Input::KeyPressedThisFrame(Key key) const {
    if (!Valid(key)) return false;
    Sync();
    // Sync has just set m_SyncedFrame to the clock's frame. Press and release have separate
    // stamps, so a tap makes both edges true while held is false.
    return m_Keys[Index(key)].downFrame == m_SyncedFrame;
}

bool Input::KeyReleasedThisFrame(Key key) const {
    if (!Valid(key)) return false;
    Sync();
    return m_Keys[Index(key)].upFrame == m_SyncedFrame;
}

bool Input::KeyHeld(std::string_view name) const {
    auto key = KeyFromName(name);
    // An unknown name gives an empty optional, which stops the expression before it is
    // dereferenced.
    return key && KeyHeld(*key);
}

bool Input::KeyPressedThisFrame(std::string_view name) const {
    auto key = KeyFromName(name);
    return key && KeyPressedThisFrame(*key);
}

bool Input::KeyReleasedThisFrame(std::string_view name) const {
    auto key = KeyFromName(name);
    return key && KeyReleasedThisFrame(*key);
}

Vec2 Input::PointerPosition() const {
    Sync();
    return m_PointerPosition;
}

bool Input::PointerHeld() const {
    Sync();
    return m_PointerHeld;
}

bool Input::PointerDownThisFrame() const {
    Sync();
    return m_PointerDownFrame == m_SyncedFrame;
}

bool Input::PointerUpThisFrame() const {
    Sync();
    return m_PointerUpFrame == m_SyncedFrame;
}

Vec2 Input::PointerPressPosition() const {
    Sync();
    return m_PointerPressPosition;
}

// The returned list is cleared and refilled by the first read in a later frame, so copy it to keep
// it longer.
const std::vector<PointerEvent>& Input::PointerEventsThisFrame() const {
    Sync();
    return m_FramePointerEvents;
}

// The view is rebuilt once per synced frame, so repeated calls within a frame return the same
// contents.
const std::vector<Touch>& Input::Touches() const {
    Sync();
    return m_TouchView;
}

}  // namespace engine
