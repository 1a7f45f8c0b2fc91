#pragma once
// TestWorld: one world per test, set up the way the game sets up its worlds, with what a test
// needs around it.
//
// - Frames are fixed: 1/60 s unless the options say otherwise (a frame of 0.02 s runs exactly one
//   physics step). Frame, Frames, FramesUntil and RunUntil step the world's own clock; nothing
//   reads the wall clock.
// - The data folder is the world's own, removed afterwards, unless the options name one (a second
//   launch on the data of a first); it is the world's persistent data path, and the preference
//   store lives in it.
// - The world's log is captured from its first line (`log`, Texts, Errors, LinesStartingWith).
//   ExpectErrors(n) makes the end of the test check that exactly n error lines were written.
//   The journal outlives the world, so hooks may write to it to the end.
// - Made on first use and owned by the world's services, so that they outlive every object as
//   in the game: Prefs() (the store in the data folder), Input() (keys, pointer, touches),
//   Ui() (the pointer dispatch of the interface), Loader() (the content folder: the shipped
//   content unless the options name another) and Recording() (service clients that record what
//   reaches them, RecordingServices.h).
// - LoadScene loads a scene as the game does, with the overrides given before it: a field of an
//   object of a file, a value at a JSON pointer, or a whole file read as another description.
//   An override that finds nothing to change in the file it names fails the test.
// - Scenes in code: Object names an object for references, Place attaches a component without
//   its hooks (as a scene load does), Fill sets fields as a scene file would, Awaken runs the
//   creation hooks of every object in execution order, Start is Awaken and the first frame.
// - Input injected between frames (Tap, TapKey, ...) belongs to the next frame (engine::Input).
// - At its end the world runs the quit hooks, as at the end of a run (the kit forgets its
//   process-wide kept objects there), then goes with everything it owns.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Keys.h"
#include "tests/support/Journal.h"

namespace engine {
class Input;
class Template;
class PrefStore;
class SceneLoader;
class UiEventSystem;
}  // namespace engine

namespace test_support {

class RecordingServices;
class TempDir;

inline constexpr double kFrame60 = 1.0 / 60.0;

/// The texts of a captured log's lines, in order.
std::vector<std::string> Texts(const engine::CaptureSink& sink);

/// Frames at 60 per second that make `seconds`, rounded: a wait of s seconds begun between
/// frames ends in the FramesOf(s)-th frame.
int FramesOf(double seconds);

struct TestWorldOptions {
    double frameSeconds = kFrame60;
    /// The data folder, for a test that launches twice on one; the world's own when empty.
    std::filesystem::path dataDir;
    /// The content folder the loader reads; the shipped content when empty.
    std::filesystem::path contentDir;
    /// The world's random seed (the game's --seed).
    uint32_t seed = 0;
};

class TestWorld {
public:
    explicit TestWorld(TestWorldOptions options = {});
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // Frames -----------------------------------------------------------------------------------

    void Frame();
    void Frames(int n);
    /// Frames until `done` holds, at most `limit`: the number run, or -1 when it never held.
    int FramesUntil(const std::function<bool()>& done, int limit = 600);
    /// Frames until the unscaled clock has reached `seconds`.
    void RunUntil(double seconds);
    double FrameSeconds() const { return m_FrameSeconds; }

    // Scenes in code ---------------------------------------------------------------------------

    /// Attaches a component without running its hooks, as a scene load does before Awaken.
    template <class T, class... Args>
    static T* Place(engine::SceneObject* object, Args&&... args) {
        return static_cast<T*>(
            object->AttachComponent(std::make_unique<T>(std::forward<Args>(args)...), false));
    }
    /// A new object that Fill's references ({"ref": "<name>"}) can name.
    engine::SceneObject* Object(const std::string& name, engine::Transform* parent = nullptr);
    /// Sets a component's fields as a scene file sets them; a field it does not have, or a
    /// reference to no object made by Object, fails the test.
    void Fill(engine::Component& component, const nlohmann::json& fields);
    /// The object at "Root/Child/..." (names), active or not, kept across loads or not, or null.
    engine::SceneObject* Find(std::string_view path);
    /// The first component of type T on the object at `path`; fails the test when there is none.
    template <class T>
    T* Find(std::string_view path) {
        engine::SceneObject* o = Find(path);
        T* found = o ? o->GetComponent<T>() : nullptr;
        if (!found) Missing(path, T::kTypeName);
        return found;
    }
    /// A template of the root object `root` (scene-file JSON), added to the world's assets under
    /// `path` when one is given, so that references to that path find it.
    engine::Template* AddTemplate(const nlohmann::json& root, const std::string& path = {});
    /// Creation hooks of every object of the active scene, in execution order, as a scene load.
    void Awaken();
    /// Awaken, then the first frame (the start hooks).
    void Start();

    // Content ----------------------------------------------------------------------------------

    engine::SceneLoader& Loader();
    /// Loads the scene `name` at once, the overrides applied; false after the loader's error line.
    bool LoadScene(const std::string& name);
    /// The field `field` of the component of type `type` on the object with the id `id` in the
    /// content file `path` reads as `value`; "pool/size" names a field of a nested struct.
    void OverrideField(const std::string& path, const std::string& id, const std::string& type,
                       const std::string& field, const nlohmann::json& value);
    /// The component of type `type` on the object with the id `id` in the content file `path`
    /// is made as one of type `replacement` (a recording stand-in), with the same fields.
    void OverrideType(const std::string& path, const std::string& id, const std::string& type,
                      const std::string& replacement);
    /// The value at the JSON pointer `pointer` of the content file `path` reads as `value`.
    void Override(const std::string& path, const std::string& pointer, const nlohmann::json& value);
    /// The content file `path` reads as `doc`.
    void ReplaceFile(const std::string& path, const nlohmann::json& doc);

    // Services ---------------------------------------------------------------------------------

    const std::filesystem::path& DataDir() const { return m_DataDir; }
    engine::PrefStore& Prefs();
    engine::Input& Input();
    engine::UiEventSystem& Ui();
    RecordingServices& Recording();

    // Input, for the next frame ----------------------------------------------------------------

    /// A pointer down and up at a screen point (pixels from the bottom-left corner).
    void Tap(engine::Vec2 screenPoint);
    void TapKey(engine::Key key);

    // Log --------------------------------------------------------------------------------------

    std::vector<std::string> Texts() const;
    std::vector<std::string> Errors() const;
    std::vector<std::string> LinesStartingWith(std::string_view prefix) const;
    /// The test fails at the end unless exactly `count` error lines were written by then.
    void ExpectErrors(int count) { m_ExpectedErrors = count; }

private:
    /// One override of one file; `misses` counts the reads of the file it found nothing to
    /// change in.
    struct Edit {
        std::string path;
        std::function<bool(nlohmann::json&)> apply;
        std::string what;
        int misses = 0;
    };
    static void Missing(std::string_view path, std::string_view type);
    void AddEdit(std::string path, std::function<bool(nlohmann::json&)> apply, std::string what);
    void ApplyEdits(const std::string& path, nlohmann::json& doc);

    std::unique_ptr<TempDir> m_Data;
    std::filesystem::path m_DataDir;
    std::vector<std::unique_ptr<Edit>> m_Edits;
    std::map<std::string, engine::SceneObject*> m_Named;
    std::optional<int> m_ExpectedErrors;
    double m_FrameSeconds;
    std::filesystem::path m_ContentDir;

public:
    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
    /// Before the world: hooks and callbacks may write to it until the world is gone.
    Journal journal;

private:
    std::unique_ptr<engine::World> m_World;

public:
    /// The world; its services and objects go before the data folder and the captured log.
    engine::World& world;
};

}  // namespace test_support
