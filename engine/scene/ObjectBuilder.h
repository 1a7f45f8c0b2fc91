#pragma once
// Building objects from their descriptions in content files (the format is in SceneLoader.h).
//
// - Two passes: every object and component of a build is made first, then the fields of every
//   component are read, so a reference may name any object of the build, before or after it.
// - Ids are the file's own: those inside a placed template name that template's objects only.
// - A placed template's overrides are read after its own fields, so the placing file's values win.
// - On an error: one error line naming the file, the object and the field; every object of the
//   build is destroyed at once and the assets read for it are dropped, so nothing stays behind.
// - No hooks run: the caller runs World::Awaken over the objects when it is done with them.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/math/Math.h"

namespace engine {

class FieldVisitor;
class Log;
class SceneLoader;
class SceneObject;
class Transform;
class World;

struct BuiltObjects {
    std::vector<SceneObject*> roots;  // one for each description given
    std::vector<SceneObject*> all;    // every object built, in hierarchy order
};

/// Builds the described objects under `parent` (the active scene's root when null). `file` names
/// the descriptions' file in errors; `assets` loads what they refer to (null: templates and
/// assets cannot be used); `allowExternal` lets references name live objects (copies).
std::optional<BuiltObjects> BuildObjects(World& world, SceneLoader* assets, std::string file,
                                         bool allowExternal,
                                         const std::vector<const nlohmann::json*>& descs,
                                         Transform* parent);
/// The same for a file's "objects" value, which must be a list.
std::optional<BuiltObjects> BuildObjectList(World& world, SceneLoader* assets, std::string file,
                                            const nlohmann::json& list, Transform* parent);

/// What an object's description gives its node, read through the visitor its components' fields
/// are read with. Starts from the object's own values, which absent keys keep.
struct NodeValues {
    explicit NodeValues(SceneObject& obj);
    void Visit(FieldVisitor& v);
    /// All but `active`, which a builder applies once the object's components are on.
    void ApplyTo(SceneObject& obj) const;

    std::string tag;
    int layer;
    bool active;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

/// A loader error line: "SceneLoader: <text>", escaped, so that a newline in a name from a file
/// stays in its line.
void LoadError(Log& log, const std::string& text);

}  // namespace engine
