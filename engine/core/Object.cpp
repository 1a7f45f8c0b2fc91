/*
 * Gives each object a numbered slot and retires its handle by advancing that slot's generation.
 * Construction acquires a slot, ReleaseHandle returns it, and the last one freed is reused first.
 * A published pointer and count mirror the slot vector for Resolve.
 */
#include "engine/core/Object.h"

#include <vector>

#include "engine/core/Assert.h"

namespace engine {

namespace handles::detail {
const Slot* g_Slots = nullptr;
uint32_t g_SlotCount = 0;
}  // namespace handles::detail

namespace {

using handles::detail::Slot;

void Publish(const std::vector<Slot>& slots) {
    handles::detail::g_Slots = slots.data();
    handles::detail::g_SlotCount = static_cast<uint32_t>(slots.size());
}

struct HandleTable {
    std::vector<Slot> slots{1};  // slot 0 is the null slot
    std::vector<uint32_t> freeList;
    size_t live = 0;
    uint64_t nextInstanceId = 1;

    Handle Acquire(Object* o) {
        uint32_t index;
        if (!freeList.empty()) {
            index = freeList.back();
            freeList.pop_back();
        } else {
            index = static_cast<uint32_t>(slots.size());
            slots.push_back({});
            // Growth can move the vector's storage, which would leave the published pointer
            // dangling. Reusing a slot moves nothing.
            Publish(slots);
        }
        slots[index].object = o;
        ++live;
        return {index, slots[index].generation};
    }

    void Release(Handle h) {
        DW_ASSERT(h.index < slots.size() && slots[h.index].generation == h.generation,
                  "Object: a handle released twice, or one this table never gave out");
        Slot& s = slots[h.index];
        s.object = nullptr;
        // Releasing {5, 1} leaves slot 5 at generation 2: the next object there gets {5, 2}, and
        // {5, 1} resolves to null.
        ++s.generation;
        if (s.generation == 0) s.generation = 1;  // generation 0 never names a live object
        freeList.push_back(h.index);
        --live;
    }
};

HandleTable& Table() {
    static HandleTable table;
    // Initialised once, after the table, so the null slot is published before first use.
    static const bool published = (Publish(table.slots), true);
    (void)published;
    return table;
}

}  // namespace

Object::Object() : m_Handle(Table().Acquire(this)), m_InstanceId(Table().nextInstanceId++) {}

Object::~Object() {
    ReleaseHandle();
}

void Object::ReleaseHandle() {
    // The destructor calls this again after an earlier release; a second pass would free the slot
    // twice.
    if (m_Destroyed) return;
    m_Destroyed = true;
    Table().Release(m_Handle);
}

uint64_t Object::NextInstanceId() {
    return Table().nextInstanceId;
}

std::string Object::Describe() const {
    std::string s = Name();
    s.append(" (").append(KindName()).append(")");
    return s;
}

namespace handles {
size_t LiveCount() {
    return Table().live;
}
}  // namespace handles

}  // namespace engine
