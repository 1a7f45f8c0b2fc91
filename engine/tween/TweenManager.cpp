// The manager's public API: making tweens, controlling many at once, and the world's library.
//
// Rule: every call here that plays, kills or releases tweens goes through an entry point of the
// library's inside that holds a SlotPool::Guard (Update, GoTo, KillWhere, Add...); making a
// tween only fills a fresh slot, which plays from the next update.

#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/Asset.h"
#include "engine/core/Transform.h"
#include "engine/tween/Library.h"

namespace engine::tween {

using namespace detail;

// The ease for new tweens stays in this object, outside Impl, so the functions below hand it over
// each time they make a tween.
TweenManager::TweenManager(Log* log, std::uint32_t seed)
    : m_Impl(std::make_unique<Impl>(log, seed)) {}

// Defaulted here and not in the header, because unique_ptr needs the complete Impl to delete it
// and the header only declares that type.
TweenManager::~TweenManager() = default;

void TweenManager::Update(float dt, float unscaledDt) {
    m_Impl->Update(dt, unscaledDt);
}

namespace {

/// A fresh tween that writes `sink` of `t`, whose target `t` is.
Slot& NewTransformTween(TweenManager::Impl& m, std::uint32_t& index, Kind kind, Sink sink,
                        Transform& t, float duration, Ease ease) {
    // The index goes back to the caller as well as the slot, since the cold data and the handle
    // are reached by index.
    index = m.pool.NewTop(kind, duration, ease);
    Slot& s = m.At(index);
    s.sink = sink;
    s.sinkObject = t.GetHandle();
    // Sink object and target start out the same but are separate fields: SetTarget later replaces
    // the target alone, and the tween still has this transform as its sink object.
    s.target = t.GetHandle();
    return s;
}

// Shared by the world and local rotations, which differ only in `sink`. The angles are stored as
// given, in degrees and not as a rotation, because what they mean depends on `mode`: 360 about z
// is a full turn in Euler mode but adds nothing in Shortest.
TweenHandle MakeRotation(TweenManager::Impl& m, Transform& t, Sink sink, Vec3 euler,
                         RotateMode mode, float duration, Ease ease) {
    std::uint32_t i;
    Slot& s = NewTransformTween(m, i, Kind::Rotation, sink, t, duration, ease);
    m.Cold(i).end = Pack(euler);
    s.rotateMode = mode;
    return m.pool.HandleOf(i);
}

// Stores the shake's settings only; no end value is set, as a shake returns to where it started.
// It passes Linear itself, so the manager's default ease does not reach shakes.
TweenHandle MakeShake(TweenManager::Impl& m, Transform& t, Sink sink, float duration, Vec3 strength,
                      int vibrato, float randomness, bool fadeOut) {
    std::uint32_t i;
    Slot& s = NewTransformTween(m, i, Kind::Shake, sink, t, duration, Ease::Linear);
    // The strengths take x, y and z, the randomness the fourth component. It is an angle away from
    // a direction, so 180 already covers every direction: 270 is stored as 180, -10 as 0.
    m.Cold(i).aux = {strength.x, strength.y, strength.z, std::clamp(randomness, 0.0f, 180.0f)};
    m.Cold(i).count = std::max(0, vibrato);
    s.fadeOut = fadeOut;
    return m.pool.HandleOf(i);
}

}  // namespace

// Sets the end value only; the start is read when the tween begins to play, so moving the
// transform before then changes where it starts. The default ease is taken now, and a later
// SetDefaultEase leaves this tween as it is.
Tween TweenManager::MoveTo(Transform& t, Vec3 to, float duration) {
    std::uint32_t i;
    NewTransformTween(*m_Impl, i, Kind::Value, Sink::Position, t, duration, m_DefaultEase);
    m_Impl->Cold(i).end = Pack(to);
    return Tween(m_Impl->pool.HandleOf(i));
}

Tween TweenManager::MoveLocalTo(Transform& t, Vec3 to, float duration) {
    std::uint32_t i;
    NewTransformTween(*m_Impl, i, Kind::Value, Sink::LocalPosition, t, duration, m_DefaultEase);
    m_Impl->Cold(i).end = Pack(to);
    return Tween(m_Impl->pool.HandleOf(i));
}

Tween TweenManager::ScaleTo(Transform& t, Vec3 to, float duration) {
    std::uint32_t i;
    NewTransformTween(*m_Impl, i, Kind::Value, Sink::LocalScale, t, duration, m_DefaultEase);
    m_Impl->Cold(i).end = Pack(to);
    return Tween(m_Impl->pool.HandleOf(i));
}

Tween TweenManager::ScaleTo(Transform& t, float to, float duration) {
    return ScaleTo(t, Vec3(to), duration);
}

Tween TweenManager::RotateTo(Transform& t, Vec3 euler, float duration, RotateMode mode) {
    return Tween(MakeRotation(*m_Impl, t, Sink::Rotation, euler, mode, duration, m_DefaultEase));
}

Tween TweenManager::RotateLocalTo(Transform& t, Vec3 euler, float duration, RotateMode mode) {
    return Tween(
        MakeRotation(*m_Impl, t, Sink::LocalRotation, euler, mode, duration, m_DefaultEase));
}

Tween TweenManager::JumpTo(Transform& t, Vec3 to, float height, int jumps, float duration,
                           bool snapping) {
    std::uint32_t i;
    Slot& s = NewTransformTween(*m_Impl, i, Kind::Jump, Sink::Position, t, duration, m_DefaultEase);
    m_Impl->Cold(i).end = Pack(to);
    // The hop height uses the first component of the same field in which a shake keeps its
    // strengths; the slot's kind decides how it is read.
    m_Impl->Cold(i).aux.x = height;
    // A negative count is stored as 0, which leaves a plain move without hops.
    m_Impl->Cold(i).count = std::max(0, jumps);
    s.snapping = snapping;
    return Tween(m_Impl->pool.HandleOf(i));
}

Tween TweenManager::ShakePosition(Transform& t, float duration, Vec3 strength, int vibrato,
                                  float randomness, bool fadeOut) {
    return Tween(MakeShake(*m_Impl, t, Sink::LocalPosition, duration, strength, vibrato, randomness,
                           fadeOut));
}
Tween TweenManager::ShakePosition(Transform& t, float duration, float strength, int vibrato,
                                  float randomness, bool fadeOut) {
    return ShakePosition(t, duration, Vec3(strength), vibrato, randomness, fadeOut);
}
Tween TweenManager::ShakeRotation(Transform& t, float duration, Vec3 strength, int vibrato,
                                  float randomness, bool fadeOut) {
    return Tween(MakeShake(*m_Impl, t, Sink::LocalRotation, duration, strength, vibrato, randomness,
                           fadeOut));
}
Tween TweenManager::ShakeRotation(Transform& t, float duration, float strength, int vibrato,
                                  float randomness, bool fadeOut) {
    return ShakeRotation(t, duration, Vec3(strength), vibrato, randomness, fadeOut);
}
Tween TweenManager::ShakeScale(Transform& t, float duration, Vec3 strength, int vibrato,
                               float randomness, bool fadeOut) {
    return Tween(
        MakeShake(*m_Impl, t, Sink::LocalScale, duration, strength, vibrato, randomness, fadeOut));
}
Tween TweenManager::ShakeScale(Transform& t, float duration, float strength, int vibrato,
                               float randomness, bool fadeOut) {
    return ShakeScale(t, duration, Vec3(strength), vibrato, randomness, fadeOut);
}

Tween TweenManager::FloatTo(float& value, float to, float duration, ObjectRef target) {
    const std::uint32_t i = m_Impl->pool.NewTop(Kind::Value, duration, m_DefaultEase);
    Slot& s = m_Impl->At(i);
    s.sink = Sink::FloatRef;
    // Keeps the address, not a copy, and later updates write through it. With the default empty
    // target, no object's end stops those writes.
    s.floatRef = &value;
    m_Impl->Cold(i).end = Pack(to);
    s.target = target.GetHandle();
    return Tween(m_Impl->pool.HandleOf(i));
}

// The getter and setter templates in the header all end here once their functions and values are
// packed, so the slot is filled in one place whatever the type.
Tween TweenManager::MakeValue(ValueKind kind, PackedGetter get, PackedSetter set, const Packed& to,
                              float duration, ObjectRef target) {
    const std::uint32_t i = m_Impl->pool.NewTop(Kind::Value, duration, m_DefaultEase);
    Slot& s = m_Impl->At(i);
    s.sink = Sink::Setter;
    // There is no default case: a new ValueKind needs its own case here, or its slot keeps the
    // value type it was made with.
    switch (kind) {
        case ValueKind::Float:
            s.valueType = ValueType::Scalar;
            break;
        case ValueKind::Vec2:
            s.valueType = ValueType::Vec2;
            break;
        case ValueKind::Vec3:
            s.valueType = ValueType::Vec3;
            break;
        case ValueKind::Color:
            s.valueType = ValueType::Color;
            break;
        case ValueKind::Alpha:
            // Getter and setter still handle whole colours here; of `to`, only the fourth
            // component carries a value.
            s.valueType = ValueType::Alpha;
            break;
    }
    m_Impl->Cold(i).getter = std::move(get);
    m_Impl->Cold(i).setter = std::move(set);
    m_Impl->Cold(i).end = to;
    s.target = target.GetHandle();
    return Tween(m_Impl->pool.HandleOf(i));
}

Sequence TweenManager::NewSequence() {
    return Sequence(m_Impl->pool.HandleOf(m_Impl->NewSequence()));
}

// Control of many --------------------------------------------------------------------------------

int TweenManager::KillAll(bool complete) {
    return m_Impl->KillWhere(complete, [](const Slot&, std::uint32_t) { return true; });
}

int TweenManager::KillTarget(ObjectRef target, bool complete) {
    const Handle h = target.GetHandle();
    // Stops an empty or destroyed target early. Tweens made without a target hold the handle of an
    // empty reference, so comparing with such a handle would match all of them.
    if (!handles::Resolve(h)) return 0;
    return m_Impl->KillWhere(complete, [h](const Slot& s, std::uint32_t) { return s.target == h; });
}

int TweenManager::KillId(std::int64_t id, bool complete) {
    return m_Impl->KillWhere(complete, [this, id](const Slot& s, std::uint32_t i) {
        // The flag comes first because it alone says that SetId stored this number; the field's
        // value proves nothing without it.
        return s.hasIntId && m_Impl->Cold(i).intId == id;
    });
}

int TweenManager::KillId(std::string_view id, bool complete) {
    return m_Impl->KillWhere(complete, [this, id](const Slot& s, std::uint32_t i) {
        // Compares the text, not the pointer. Number and text ids are separate, so a tween with
        // the number 7 is not found by "7".
        return s.hasStrId && m_Impl->Cold(i).strId == id;
    });
}

bool TweenManager::IsTweeningId(std::int64_t id) const {
    return m_Impl->CountWhere([this, id](const Slot& s, std::uint32_t i) {
        return s.hasIntId && m_Impl->Cold(i).intId == id;
    }) > 0;
}

bool TweenManager::IsTweeningId(std::string_view id) const {
    return m_Impl->CountWhere([this, id](const Slot& s, std::uint32_t i) {
        return s.hasStrId && m_Impl->Cold(i).strId == id;
    }) > 0;
}

bool TweenManager::IsTweeningTarget(ObjectRef target) const {
    const Handle h = target.GetHandle();
    // The same check as in KillTarget: without it, an empty target would count as tweening
    // whenever some tween has no target.
    if (!handles::Resolve(h)) return false;
    return m_Impl->CountWhere([h](const Slot& s, std::uint32_t) { return s.target == h; }) > 0;
}

int TweenManager::PlayingCount() const {
    // Looks at the pause flag alone, so a tween still waiting out its delay counts as playing.
    return m_Impl->CountWhere([](const Slot& s, std::uint32_t) { return !s.paused; });
}

int TweenManager::ActiveCount() const {
    return m_Impl->CountWhere([](const Slot&, std::uint32_t) { return true; });
}

// The world's library ----------------------------------------------------------------------------

namespace {

// A world's library, owned by the world's services: torn down with the world, after its scenes.
class WorldLibrary {
public:
    // The shake seed is the world's seed with some bits flipped: it differs from the world's own
    // seed, yet the same world seed gives the same shakes. The manager is registered in the body,
    // when it is fully built.
    explicit WorldLibrary(World& world)
        : m_World(world), m_Manager(&world.GetLog(), world.GetRandom().Seed() ^ 0x9e3779b9u) {
        m_World.AddSystem(&m_Manager);
    }
    // Runs before the members are destroyed, so the world drops its pointer while the manager
    // still exists.
    ~WorldLibrary() { m_World.RemoveSystem(&m_Manager); }
    TweenManager& Manager() { return m_Manager; }

private:
    World& m_World;
    // Held by value, while the world's system list and services keep its address, so this object
    // must stay where it was made.
    TweenManager m_Manager;
};

}  // namespace

TweenManager& Tweens(World& world) {
    // Finds the manager by the pointer that the first call stores below, so later calls make
    // nothing.
    if (auto* m = world.Services().Get<TweenManager>()) return *m;
    TweenManager& m = world.Services().Emplace<WorldLibrary>(world).Manager();
    // Emplace stored the owner under its own type, WorldLibrary. This second entry publishes the
    // manager itself; without it the lookup above would fail and the next call would try to make
    // another library.
    world.Services().Set<TweenManager>(&m);
    return m;
}

}  // namespace engine::tween
