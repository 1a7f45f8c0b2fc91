#pragma once
// Component and asset types covering every field kind, and fixtures on a TestWorld that load from
// the suite's own content root, or from a temporary one a test writes, with the types registered.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace scene_test {

using engine::Color;
using engine::Field;
using engine::FieldVisitor;
using engine::Quat;
using engine::Ref;
using engine::Vec3;

/// Creation hooks append "<type> <object>" here, so tests can read the order they ran in.
inline std::vector<std::string>& Journal() {
    // A static local of an inline function is a single object across the program, so each source
    // file that includes this header reads and writes the same journal.
    static std::vector<std::string> journal;
    return journal;
}

// Probe starts at Calm and the scene sets Wild, so a mood that was not read shows up as Calm.
enum class Mood { Calm = 0, Busy = 1, Wild = 2 };

// Used both as a list element in Probe::path and as a nested field in Tuning, with a different
// default weight in each place.
struct Waypoint {
    std::string label;
    Vec3 at{0, 0, 0};
    int weight = 1;
    void Visit(FieldVisitor& v) {
        Field(v, "label", label);
        Field(v, "at", at);
        Field(v, "weight", weight);
    }
};

struct Tuning {
    float gain = 1.0f;
    bool loud = false;
    // The weight of 5 differs from Waypoint's own 1 on purpose of the checks: it shows whether an
    // absent nested field kept the outer object's value.
    Waypoint home{"home", {0, 0, 0}, 5};
    void Visit(FieldVisitor& v) {
        Field(v, "gain", gain);
        Field(v, "loud", loud);
        Field(v, "home", home);
    }
};

class TestSettings final : public engine::Asset {
    DW_ASSET(TestSettings, "TestSettings")

public:
    // Counts assets loaded, not references to them, so two fields sharing one asset add 1.
    static inline int loads = 0;  // OnLoaded calls, reset by the fixture

    int lives = 3;
    float volume = 0.8f;
    std::string title = "untitled";
    Color accent = Color::White();
    std::vector<int> scores;
    // Refers to its own type, which lets tests build chains of assets and an asset that points at
    // itself.
    Ref<TestSettings> fallback;

    void Visit(FieldVisitor& v) override {
        Field(v, "lives", lives);
        Field(v, "volume", volume);
        Field(v, "title", title);
        Field(v, "accent", accent);
        Field(v, "scores", scores);
        Field(v, "fallback", fallback);
    }
    void OnLoaded() override { ++loads; }
};

// A second asset type, needed to show that lookups by type leave other types out.
class TestAudio final : public engine::Asset {
    DW_ASSET(TestAudio, "TestAudio")

public:
    float pitch = 1.0f;
    void Visit(FieldVisitor& v) override { Field(v, "pitch", pitch); }
};

class Probe : public engine::Component {
    DW_COMPONENT(Probe, "Test.Probe")

public:
    bool flag = false;
    int count = 7;
    float speed = 1.5f;
    std::string label = "default";
    Vec3 offset{0, 0, 0};
    Quat turn{1, 0, 0, 0};
    Color tint = Color::White();
    Mood mood = Mood::Calm;
    Ref<engine::SceneObject> other;
    Ref<engine::Transform> node;
    Ref<Probe> peer;
    // Typed as the base class, so the field's type does not settle which component of an object is
    // meant.
    Ref<engine::Component> part;
    Ref<TestSettings> settings;
    Ref<engine::Template> levelTemplate;
    std::vector<int> numbers;
    std::vector<Waypoint> path;
    Tuning tuning;

    // What the creation hook saw.
    int createdCount = 0;
    size_t objectsAtCreation = 0;
    std::string peerAtCreation;
    std::string otherAtCreation;
    Vec3 positionAtCreation{0, 0, 0};
    Quat rotationAtCreation{1, 0, 0, 0};

    // The strings are the keys looked up under "fields" in a file. A new member stays at its
    // default until it is added here; the values recorded by the hook are left out because no file
    // sets them.
    void Visit(FieldVisitor& v) override {
        Field(v, "flag", flag);
        Field(v, "count", count);
        Field(v, "speed", speed);
        Field(v, "label", label);
        Field(v, "offset", offset);
        Field(v, "turn", turn);
        Field(v, "tint", tint);
        Field(v, "mood", mood);
        Field(v, "other", other);
        Field(v, "node", node);
        Field(v, "peer", peer);
        Field(v, "part", part);
        Field(v, "settings", settings);
        Field(v, "levelTemplate", levelTemplate);
        Field(v, "numbers", numbers);
        Field(v, "path", path);
        Field(v, "tuning", tuning);
    }

    // Copies names and poses at the time of the call, since references and transforms may change
    // before the test looks at them.
    void OnCreated() override {
        ++createdCount;
        objectsAtCreation =
            GetWorld().ActiveScene().ObjectCount() + GetWorld().KeptScene().ObjectCount();
        // Writes "null" for an unset reference, which keeps it apart from the empty string left
        // when the hook has not run.
        peerAtCreation = peer ? peer->Name() : "null";
        otherAtCreation = other ? other->Name() : "null";
        positionAtCreation = GetTransform()->Position();
        rotationAtCreation = GetTransform()->Rotation();
        Journal().push_back("Probe " + Name());
    }
};

// Together with Late this brackets Probe, which declares no order: lower numbers are created
// first.
class Early final : public engine::Component {
    DW_COMPONENT(Early, "Test.Early")
    DW_EXECUTION_ORDER(-10)

public:
    void OnCreated() override { Journal().push_back("Early " + Name()); }
};

class Late final : public engine::Component {
    DW_COMPONENT(Late, "Test.Late")
    DW_EXECUTION_ORDER(10)

public:
    void OnCreated() override { Journal().push_back("Late " + Name()); }
};

inline void RegisterTestTypes(engine::World& w) {
    w.Types().RegisterComponent<Probe>();
    w.Types().RegisterComponent<Early>();
    w.Types().RegisterComponent<Late>();
    w.Types().RegisterAsset<TestSettings>();
    w.Types().RegisterAsset<TestAudio>();
}

inline std::filesystem::path ContentRoot() {
    // The macro has to be defined by the time the preprocessor reaches this line, with a value a
    // path can be built from.
    return DW_SCENE_TEST_CONTENT;
}

/// A content root of its own under the temp folder, removed afterwards.
using TempContent = test_support::TempDir;

/// A world with the test types registered and its log captured.
class WorldFixture : public ::testing::Test {
protected:
    WorldFixture() {
        RegisterTestTypes(m_World);
        Journal().clear();
        TestSettings::loads = 0;
    }

    std::vector<std::string> Errors() const { return rig.Errors(); }

    /// The first Probe on the active object at `path` (FindObject syntax), or null.
    Probe* ProbeAt(std::string_view path) {
        engine::SceneObject* o = m_World.FindObject(path);
        return o ? o->GetComponent<Probe>() : nullptr;
    }

    test_support::TestWorld rig;
    engine::World& m_World = rig.world;
    std::shared_ptr<engine::CaptureSink>& m_Log = rig.log;
};

/// Loads from the suite's content folder; normal use must not log an error.
class SceneFixture : public WorldFixture {
protected:
    void TearDown() override {
        // ADD_FAILURE does not stop the loop, so one run reports each logged error. A fixture that
        // overrides TearDown has to call this one to keep the check.
        for (const std::string& e : Errors())
            ADD_FAILURE() << "logged: " << e;
    }

    engine::SceneLoader m_Loader{m_World, ContentRoot()};
};

/// Loads from a fresh temporary content root the test writes.
class TempSceneFixture : public WorldFixture {
protected:
    // Must stay above m_Loader: members are built in order of declaration, so the folder exists
    // when its path is passed on, and it is removed after the loader is gone.
    TempContent m_Content;
    engine::SceneLoader m_Loader{m_World, m_Content.Path()};
};

}  // namespace scene_test

// Readable failure messages for the math types.
namespace glm {
// GoogleTest finds PrintTo through the argument's namespace, so it has to sit beside the type and
// not in scene_test.
inline void PrintTo(const vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace glm
namespace engine {
// Channels print as plain floats, so 128 / 255 reads 0.501961.
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
}  // namespace engine
