#pragma once
// Field visitors over JSON: the reader fills an object's fields from a "fields" object, the writer
// produces one. Both walk the one Visit function of each type.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Reflect.h"

namespace engine {

class SceneObject;
class SceneLoader;

/// Objects of a load by their file id (hashed: a level's ids share long prefixes).
using ObjectIds = std::unordered_map<std::string, SceneObject*>;

/// How references in a file are turned into objects.
struct RefResolver {
    /// Objects of the load by their file id.
    const ObjectIds* objects = nullptr;
    /// Loads {"asset": path}; null when assets cannot be referenced.
    SceneLoader* assets = nullptr;
    /// Whether {"external": [index, generation]} (written by Instantiate) may name live objects.
    bool allowExternal = false;
};

class JsonFieldReader final : public FieldVisitor {
public:
    /// `where` prefixes every error ("file 'x.json' object 'Root/Child' component 'T'").
    JsonFieldReader(const nlohmann::json& fields, RefResolver resolver, std::string where);
    /// The same with the prefix made only for an error (loads read many fields without one).
    JsonFieldReader(const nlohmann::json& fields, RefResolver resolver,
                    std::function<std::string()> where);
    /// Starts reading other fields, as a new reader would (its buffers are kept: a build reads
    /// the fields of every object through one reader).
    void Restart(const nlohmann::json& fields, RefResolver resolver,
                 std::function<std::string()> where);

    /// The first error met, if any; reading stops filling fields after it.
    const std::optional<std::string>& Error() const { return m_Error; }
    /// Reports fields present in the file that the type never visited. Call after Visit.
    void CheckUnknownFields();

    void Value(std::string_view name, bool& v) override;
    void Value(std::string_view name, int& v) override;
    void Value(std::string_view name, int64_t& v) override;
    void Value(std::string_view name, float& v) override;
    void Value(std::string_view name, double& v) override;
    void Value(std::string_view name, std::string& v) override;
    void Value(std::string_view name, Vec2& v) override;
    void Value(std::string_view name, Vec3& v) override;
    void Value(std::string_view name, Vec4& v) override;
    void Value(std::string_view name, Quat& v) override;
    void Value(std::string_view name, Color& v) override;
    void Reference(std::string_view name, Handle& target, const RefType& type) override;
    size_t BeginList(std::string_view name, size_t currentSize) override;
    void EndList() override;
    bool BeginStruct(std::string_view name) override;
    void EndStruct() override;

private:
    /// A key of an object being read. An object's keys are listed once, in their order in the
    /// object, when the first field is asked of it; fields are then found in the list, and the
    /// list tells which were read.
    struct Key {
        std::string_view name;
        const nlohmann::json* value;
        bool visited;
    };
    struct Frame {
        const nlohmann::json* node;  // object or array; null while skipping an absent list
        std::string path;
        size_t next = 0;  // next array element
        // The object's keys in m_Keys, once listed.
        bool listed = false;
        size_t keysBegin = 0, keysEnd = 0;
    };
    /// Where a value taken sits, spelt out only for an error.
    struct FieldPath {
        const std::string* parent = nullptr;  // the path of its frame; null: nothing taken
        std::string_view name;
        size_t index = 0;
        bool inArray = false;
        std::string Text() const;
    };
    /// The value for `name` in the current frame, or null when absent (or after an error).
    const nlohmann::json* Take(std::string_view name, FieldPath& path);
    /// The key `name` of the current frame's object, or null; lists the object's keys first.
    Key* Find(std::string_view name);
    void Push(const nlohmann::json* node, std::string path);
    void Pop();
    void Fail(const FieldPath& path, const std::string& problem) { Fail(path.Text(), problem); }
    void Fail(const std::string& path, const std::string& problem);
    template <class F>
    void Numbers(std::string_view name, float* out, size_t minCount, size_t maxCount,
                 const char* what, F&& done);

    RefResolver m_Resolver;
    std::string m_Where;
    std::function<std::string()> m_WhereLater;
    std::vector<Frame> m_Stack;
    std::vector<Key> m_Keys;  // of the open frames' objects, outer frames first
    std::optional<std::string> m_Error;
};

class JsonFieldWriter final : public FieldVisitor {
public:
    /// `localIds` names the objects written in the same file; references to other objects are
    /// written as {"external": ...} when `allowExternal`, else as null. Assets from content are
    /// written as {"asset": path} when `assetsByPath`, else like other objects (a copy keeps
    /// naming the live asset and needs no loader).
    JsonFieldWriter(std::function<std::optional<std::string>(SceneObject*)> localId,
                    bool allowExternal, bool assetsByPath = true);
    nlohmann::json Take() { return std::move(m_Root); }

    void Value(std::string_view name, bool& v) override { Put(name, v); }
    void Value(std::string_view name, int& v) override { Put(name, v); }
    void Value(std::string_view name, int64_t& v) override { Put(name, v); }
    void Value(std::string_view name, float& v) override { Put(name, v); }
    void Value(std::string_view name, double& v) override { Put(name, v); }
    void Value(std::string_view name, std::string& v) override { Put(name, v); }
    void Value(std::string_view name, Vec2& v) override { Put(name, {v.x, v.y}); }
    void Value(std::string_view name, Vec3& v) override { Put(name, {v.x, v.y, v.z}); }
    void Value(std::string_view name, Vec4& v) override { Put(name, {v.x, v.y, v.z, v.w}); }
    void Value(std::string_view name, Quat& v) override { Put(name, {v.x, v.y, v.z, v.w}); }
    void Value(std::string_view name, Color& v) override { Put(name, {v.r, v.g, v.b, v.a}); }
    void Reference(std::string_view name, Handle& target, const RefType& type) override;
    size_t BeginList(std::string_view name, size_t currentSize) override;
    void EndList() override;
    bool BeginStruct(std::string_view name) override;
    void EndStruct() override;

private:
    void Put(std::string_view name, nlohmann::json value);

    std::function<std::optional<std::string>(SceneObject*)> m_LocalId;
    bool m_AllowExternal;
    bool m_AssetsByPath;
    nlohmann::json m_Root = nlohmann::json::object();
    std::vector<nlohmann::json*> m_Stack;
    std::vector<std::string> m_Names;
};

}  // namespace engine
