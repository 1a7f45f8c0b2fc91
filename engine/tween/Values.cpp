// What each kind of tween reads at its start and writes as it plays.
//
// Rule: a tween reads its start value once, when it starts playing (StartValues), and from then
// on writes the value at its position, which the sampling kernel (Sample.h) gives; this file
// holds what differs between kinds (values, rotations, jumps, shakes) and where their values go.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/tween/Library.h"
#include "engine/tween/Sample.h"

namespace engine::tween {

using namespace detail;

namespace {

void WriteThroughSetter(const Slot& s, SlotCold& c, const Packed& v) {
    if (!c.setter) return;
    if (s.valueType == ValueType::Alpha) {
        Packed color = c.getter ? c.getter() : c.start;
        color.w = v.w;
        c.setter(color);
    } else {
        c.setter(v);
    }
}

Quat RotationAt(const Slot& s, const SlotCold& cv, float amount) {
    switch (s.rotateMode) {
        case RotateMode::Shortest:
            if (amount == 1.0f) return UnpackQuat(cv.end);
            return UnpackQuat(cv.start) * math::AngleAxis(cv.aux.w * amount, Xyz(cv.aux));
        case RotateMode::Euler:
            return math::Euler(Mix(Xyz(cv.start), Xyz(cv.end), amount));
        case RotateMode::LocalAxisAdd:
            return UnpackQuat(cv.start) * math::Euler(Xyz(cv.end) * amount);
        case RotateMode::WorldAxisAdd:
            return math::Euler(Xyz(cv.end) * amount) * UnpackQuat(cv.start);
    }
    return UnpackQuat(cv.start);
}

Vec3 ShakeOffset(const std::vector<Vec3>& points, float e) {
    const int n = static_cast<int>(points.size()) - 1;
    const float x = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(n);
    const int i = std::min(static_cast<int>(x), n - 1);
    const float f = x - static_cast<float>(i);
    return glm::mix(points[static_cast<std::size_t>(i)], points[static_cast<std::size_t>(i) + 1],
                    f);
}

Packed Read(const Slot& s, SlotCold& c, Object* object) {
    auto* t = static_cast<Transform*>(object);
    switch (s.sink) {
        case Sink::FloatRef:
            return {*s.floatRef, 0, 0, 0};
        case Sink::Setter:
            return c.getter ? c.getter() : Packed{};
        case Sink::Position:
            return Pack(t->Position());
        case Sink::LocalPosition:
            return Pack(t->LocalPosition());
        case Sink::Rotation:
            return PackQuat(t->Rotation());
        case Sink::LocalRotation:
            return PackQuat(t->LocalRotation());
        case Sink::LocalScale:
            return Pack(t->LocalScale());
    }
    return {};
}

}  // namespace

void detail::WriteToSink(const Slot& s, SlotCold& c, Object* object, const Packed& v) {
    auto* t = static_cast<Transform*>(object);
    switch (s.sink) {
        case Sink::FloatRef:
            *s.floatRef = v.x;
            return;
        case Sink::Setter:
            WriteThroughSetter(s, c, v);
            return;
        case Sink::Position:
            t->SetPosition(Xyz(v));
            return;
        case Sink::LocalPosition:
            t->SetLocalPosition(Xyz(v));
            return;
        case Sink::Rotation:
            t->SetRotation(UnpackQuat(v));
            return;
        case Sink::LocalRotation:
            t->SetLocalRotation(UnpackQuat(v));
            return;
        case Sink::LocalScale:
            t->SetLocalScale(Xyz(v));
            return;
    }
}

bool TweenManager::Impl::Resolve(const Slot& s, Object*& object) {
    if (s.target.index != 0 && !handles::Resolve(s.target)) return false;
    if (s.sinkObject.index != 0) {
        object = handles::Resolve(s.sinkObject);
        if (!object) return false;
    }
    return true;
}

Vec3 TweenManager::Impl::RandomDirection() {
    for (int i = 0; i < 8; ++i) {
        const Vec3 p = random.InsideUnitSphere();
        const float len = glm::length(p);
        if (len > 1e-3f) return p / len;
    }
    return math::kRight;
}

/// The opposite of `dir`, turned by up to `maxDegrees` about a random perpendicular axis.
Vec3 TweenManager::Impl::Rebound(Vec3 dir, float maxDegrees) {
    Vec3 axis{0};
    for (int i = 0; i < 8 && glm::length(axis) < 1e-3f; ++i)
        axis = glm::cross(dir, RandomDirection());
    if (glm::length(axis) < 1e-3f) return -dir;
    const float angle = random.Range(-maxDegrees, maxDegrees);
    return math::AngleAxis(angle, axis) * -dir;
}

void TweenManager::Impl::StartValues(std::uint32_t index, Object* object) {
    Slot& s = At(index);
    s.started = true;
    s.invDuration = s.duration > 0 ? 1.0 / s.duration : 0.0;
    s.loopStart = 0;
    s.loopIndex = 0;
    ReadStart(index, object);
    s.startX = Cold(index).start.x;
    s.endX = Cold(index).end.x;
    Refresh(s);
}

void TweenManager::Impl::ReadStart(std::uint32_t index, Object* object) {
    Slot& s = At(index);
    SlotCold& cv = Cold(index);
    switch (s.kind) {
        case Kind::Value:
            if (!s.hasFrom) cv.start = Read(s, cv, object);
            if (s.relative) cv.end += cv.start;
            return;
        case Kind::Rotation: {
            const Quat q0 = UnpackQuat(Read(s, cv, object));
            const Vec3 given = Xyz(cv.end);
            switch (s.rotateMode) {
                case RotateMode::Shortest: {
                    Quat qe = math::Euler(given);
                    if (s.relative) qe = q0 * qe;
                    qe = glm::normalize(qe);
                    Quat delta = glm::inverse(q0) * qe;
                    if (delta.w < 0) delta = -delta;
                    const float w = std::clamp(delta.w, -1.0f, 1.0f);
                    const float angle = 2 * std::acos(w);
                    const float sinHalf = std::sqrt(std::max(0.0f, 1 - w * w));
                    const Vec3 axis =
                        sinHalf > 1e-6f ? Vec3(delta.x, delta.y, delta.z) / sinHalf : math::kUp;
                    cv.start = PackQuat(q0);
                    cv.end = PackQuat(qe);
                    cv.aux = {axis.x, axis.y, axis.z, angle * math::kRadToDeg};
                    return;
                }
                case RotateMode::Euler: {
                    const Vec3 e0 = math::EulerAngles(q0);
                    Vec3 e1 = given;
                    if (s.relative) e1 += e0;
                    cv.start = Pack(e0);
                    cv.end = Pack(e1);
                    return;
                }
                case RotateMode::LocalAxisAdd:
                case RotateMode::WorldAxisAdd:
                    cv.start = PackQuat(q0);
                    return;
            }
            return;
        }
        case Kind::Jump:
            cv.start = Read(s, cv, object);
            if (s.relative) cv.end += cv.start;
            return;
        case Kind::Shake:
            cv.start = Read(s, cv, object);
            MakeShakePoints(s, cv);
            return;
        case Kind::Sequence:
            return;
    }
}

void TweenManager::Impl::MakeShakePoints(Slot& s, const SlotCold& cv) {
    if (s.pool == kNone) s.pool = pool.AllocShake();
    std::vector<Vec3>& points = pool.shakes[s.pool];
    const int n = std::max(2, static_cast<int>(static_cast<float>(cv.count) * s.duration));
    points.assign(static_cast<std::size_t>(n) + 1, Vec3{0});
    const Vec3 strength = Xyz(cv.aux);
    Vec3 dir = RandomDirection();
    for (int i = 1; i < n; ++i) {
        if (i > 1) dir = Rebound(dir, cv.aux.w);
        const float fade = s.fadeOut ? 1 - static_cast<float>(i) / static_cast<float>(n) : 1;
        points[static_cast<std::size_t>(i)] = dir * strength * fade;
    }
}

void TweenManager::Impl::Apply(std::uint32_t index, Object* object) {
    Slot& s = At(index);
    SlotCold& cv = Cold(index);
    std::int64_t k;
    double u;
    LoopAt(s, s.position, k, u);
    const bool backwards = s.loopType == LoopType::Yoyo && (k & 1) != 0;
    const float e = Sample(s, static_cast<float>(backwards ? 1.0 - u : u));
    float amount = e;
    if (s.loopType == LoopType::Incremental && s.kind != Kind::Shake)
        amount += static_cast<float>(k);
    switch (s.kind) {
        case Kind::Value:
            WriteValue(s, cv, object, amount);
            return;
        case Kind::Rotation:
            WriteToSink(s, cv, object, PackQuat(RotationAt(s, cv, amount)));
            return;
        case Kind::Jump: {
            Packed v = ValueAt(cv, amount);
            const float hops = e * static_cast<float>(cv.count);
            const float f = hops - std::floor(hops);
            v.y += cv.aux.x * 4 * f * (1 - f);
            if (s.snapping) v = Snap(v);
            WriteToSink(s, cv, object, v);
            return;
        }
        case Kind::Shake: {
            const Vec3 offset = ShakeOffset(pool.shakes[s.pool], e);
            if (s.sink == Sink::LocalRotation)
                WriteToSink(s, cv, object, PackQuat(UnpackQuat(cv.start) * math::Euler(offset)));
            else
                WriteToSink(s, cv, object, cv.start + Pack(offset));
            return;
        }
        case Kind::Sequence:
            return;
    }
}

}  // namespace engine::tween
