#pragma once
// PreparedTemplate: a template's description made ready to build from, so that a copy (a level,
// a fever item, an effect) is made without walking the description's JSON again.
//
// Rules:
// - It is made from the parsed root description alone (Prepare), on whatever thread reads the
//   file: it touches no world and no handle. Once made it never changes, and any thread may read
//   it.
// - It holds what a copy needs, taken apart once: the objects in hierarchy order with their
//   names and parents, each component's type and enabled flag, and every value of the node and
//   of the fields, in a table per object sorted by key; a reference to an object of the template
//   is its index there.
// - Only descriptions in the forms content is written in are prepared. A description with
//   anything else (an error of any kind, a placed template, a key the builder does not know)
//   gets no prepared form, and its copies are built from the JSON as before, which reports the
//   error.
// - A copy built from the prepared form (BuildPrepared) is the copy the JSON build makes: the
//   same objects, components and field values, made in the same order. When it meets what it
//   does not take as the JSON reader would (an unknown type, a value that does not fit its
//   field), it takes back what it made and says so; the caller then builds from the JSON, which
//   reports the error as usual.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class SceneLoader;
class SceneObject;
class Transform;
class World;

class PreparedTemplate {
public:
    /// One value of a description, as its JSON has it.
    struct Value {
        enum class Kind : uint8_t { Null, Bool, Number, String, List, Table };
        Kind kind = Kind::Null;
        bool boolean = false;
        // Number: the JSON's own conversions, taken once.
        bool integer = false;  // written as an integer
        bool fitsInt64 = false;
        bool fitsFloat = false;
        int64_t asInt64 = 0;
        float asFloat = 0;
        double asDouble = 0;
        std::string_view text;  // String (in the description, which the template keeps)
        // List: elements at values[members[first .. first + count)]; Table: keys[first ..).
        uint32_t first = 0, count = 0;
        // Table: tables with the same keys in the same order have the same shape.
        uint32_t shape = 0;
        // List of three or four numbers that floats hold: the rotation it reads as, made once
        // (FieldValues.h); none for a quaternion of length 0.
        bool rotates = false;
        Quat rotation{1, 0, 0, 0};
        // A table read as a reference: {"ref": id} (the object's index, kNoObject for an id the
        // template does not have) with its "component" and "index", or {"asset": path}.
        enum class Refers : uint8_t { No, Object, Asset } refers = Refers::No;
        int32_t object = -1;
        std::string_view component;
        int index = 0;
    };
    static constexpr int32_t kNoObject = -1;
    struct Key {
        std::string_view name;
        uint32_t value;
    };
    struct Component {
        uint32_t type;        // in types
        int8_t enabled = -1;  // -1: as the type has it
        uint32_t fields;      // a Table value
    };
    struct Object {
        std::string_view name;
        int32_t parent;  // index of the parent object; -1 for the root
        uint32_t node;   // a Table value with the node's keys (tag, layer, active, pose)
        uint32_t firstComponent, componentCount;
    };

    /// The prepared form of a template's root description, or null when it has none (see above).
    static std::shared_ptr<const PreparedTemplate> Prepare(
        std::shared_ptr<const nlohmann::json> root);

    const std::vector<Object>& Objects() const { return m_Objects; }
    const std::vector<Component>& Components() const { return m_Components; }
    /// The component types used, each once.
    const std::vector<std::string_view>& Types() const { return m_Types; }
    const Value& ValueAt(uint32_t i) const { return m_Values[i]; }
    const Value& Member(const Value& list, uint32_t i) const {
        return m_Values[m_Members[list.first + i]];
    }
    const Key* KeysBegin(const Value& table) const { return m_Keys.data() + table.first; }
    const Key* KeysEnd(const Value& table) const {
        return m_Keys.data() + table.first + table.count;
    }

private:
    friend class TemplatePreparer;
    std::shared_ptr<const nlohmann::json> m_Root;  // the strings above point into it
    std::vector<Object> m_Objects;                 // in hierarchy order, the root first
    std::vector<Component> m_Components;
    std::vector<std::string_view> m_Types;
    std::vector<Value> m_Values;
    std::vector<uint32_t> m_Members;
    std::vector<Key> m_Keys;
};

/// The copy of a prepared template, built under `parent` (the active scene's root when null) as
/// the JSON build would build it, without its creation hooks (the caller runs World::Awaken over
/// `all`). Nothing, with nothing left behind, when the build met what it does not take.
struct PreparedCopy {
    SceneObject* root;
    std::vector<SceneObject*> all;
};
std::optional<PreparedCopy> BuildPrepared(World& world, SceneLoader* assets,
                                          const PreparedTemplate& prepared, Transform* parent);

}  // namespace engine
