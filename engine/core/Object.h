#pragma once
// Base of everything the engine owns and hands out by reference: scene objects, components and
// assets.
//
// Rules:
// - Every Object has a slot in the process-wide handle table. A `Ref<T>` (Ref.h) names the slot
//   and its generation; destroying the object advances the generation, so every Ref to it reads
//   null from then on. The table is process-wide (not per world) so that a Ref can be tested
//   safely even after the world that owned its target is gone.
// - The handle table is main-thread only, like the objects themselves.
// - `IsDestroyed()` is true from the moment the object is actually torn down (end of the frame of
//   a `Destroy`, or at once with `DestroyImmediate`); a queued destroy does not change it.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct Handle {
    uint32_t index = 0;  // 0 is the null slot
    uint32_t generation = 0;
    friend bool operator==(const Handle&, const Handle&) = default;
    explicit operator bool() const { return index != 0; }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle GetHandle() const { return m_Handle; }
    /// Unique for the life of the process, never reused; each object's is above those of every
    /// object made before it.
    uint64_t InstanceId() const { return m_InstanceId; }
    /// The instance id the next object will have.
    static uint64_t NextInstanceId();

    virtual const std::string& Name() const { return m_Name; }
    virtual void SetName(std::string name) { m_Name = std::move(name); }

    /// The engine's description of this object: "<name> (<kind>)".
    virtual std::string Describe() const;
    /// Short kind shown in descriptions ("SceneObject", a component's full type name, ...).
    virtual std::string_view KindName() const = 0;

    bool IsDestroyed() const { return m_Destroyed; }

protected:
    /// Releases the handle: every Ref to this object reads null from now on.
    void ReleaseHandle();

private:
    Handle m_Handle;
    uint64_t m_InstanceId;
    std::string m_Name;
    bool m_Destroyed = false;
};

namespace handles {
namespace detail {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
/// The table's slots, kept current by the table as it grows (read on every Ref access).
extern const Slot* g_Slots;
extern uint32_t g_SlotCount;
}  // namespace detail

/// The live object behind a handle, or nullptr when it was destroyed or never existed.
inline Object* Resolve(Handle h) {
    if (h.index == 0 || h.index >= detail::g_SlotCount) return nullptr;
    const detail::Slot& s = detail::g_Slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}
/// Number of live handles; for leak checks in tests.
size_t LiveCount();
}  // namespace handles

}  // namespace engine
