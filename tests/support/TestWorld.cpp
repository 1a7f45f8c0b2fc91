/*
 * Builds a world on a data folder and a content folder, steps it by a fixed frame length and
 * checks the captured log when the test ends. Stepping goes through Frame, so every helper here
 * advances the clock by the same amount. Scenes made in code are first built, then given their
 * creation hooks by Awaken, and Start adds the first frame.
 */
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/TempDir.h"

namespace test_support {

int FramesOf(double seconds) {
    return static_cast<int>(std::lround(seconds * 60.0));
}

TestWorld::TestWorld(TestWorldOptions options)
    : m_Data(std::make_unique<TempDir>("dw-test-world")),
      m_DataDir(options.dataDir.empty() ? m_Data->Path() : options.dataDir),
      m_FrameSeconds(options.frameSeconds),
      m_ContentDir(options.contentDir.empty() ? std::filesystem::path(DW_CONTENT_DIR)
                                              : options.contentDir),
      m_World(std::make_unique<engine::World>()),
      world(*m_World) {
    // The sink comes first, so that lines logged by the setup below are captured too.
    world.GetLog().AddSink(log);
    world.App().SetPersistentDataPath(m_DataDir);
    world.App().SetContentPath(m_ContentDir);
    world.App().SetHeadless(true);
    world.GetRandom().SetSeed(options.seed);
}

TestWorld::~TestWorld() {
    // The quit hooks, as at the end of a run: the kit forgets its process-wide kept objects there.
    world.NotifyQuit();
    // The world goes before the checks, so that errors logged while it is torn down are counted.
    // From here on the `world` reference must not be used.
    m_World.reset();
    for (const auto& edit : m_Edits) {
        EXPECT_EQ(edit->misses, 0) << "the override of '" << edit->path << "' (" << edit->what
                                   << ") found nothing to change";
    }
    if (m_ExpectedErrors) {
        EXPECT_EQ(static_cast<int>(Errors().size()), *m_ExpectedErrors)
            << ::testing::PrintToString(Errors());
    }
}

void TestWorld::Frame() {
    world.StepSeconds(m_FrameSeconds);
}

void TestWorld::Frames(int n) {
    for (int i = 0; i < n; ++i)
        Frame();
}

// The condition is tested after each frame, so at least one frame runs even if it already holds,
// unless `limit` is below 1, which gives -1.
int TestWorld::FramesUntil(const std::function<bool()>& done, int limit) {
    for (int i = 1; i <= limit; ++i) {
        Frame();
        if (done()) return i;
    }
    return -1;
}

void TestWorld::RunUntil(double seconds) {
    // The tolerance absorbs rounding in the summed clock: sixty steps of 1/60 may end just under
    // 1.0, and would otherwise cost a 61st frame.
    while (world.GetTime().UnscaledTime() + 1e-6 < seconds)
        Frame();
}

engine::SceneObject* TestWorld::Object(const std::string& name, engine::Transform* parent) {
    engine::SceneObject* o = world.CreateObject(name, parent);
    m_Named[name] = o;
    return o;
}

// Compares the full path from the root, so "Child" does not match an object at "Root/Child". The
// first match wins, the active scene is searched before the kept one, and objects queued for
// destruction are skipped.
engine::SceneObject* TestWorld::Find(std::string_view path) {
    engine::SceneObject* found = nullptr;
    auto match = [&](engine::SceneObject& o) {
        if (found || o.IsDestroyQueued()) return;
        std::string at = o.Name();
        for (engine::Transform* p = o.GetTransform()->Parent(); p; p = p->Parent())
            at = p->GetSceneObject()->Name() + "/" + at;
        if (at == path) found = &o;
    };
    world.ActiveScene().ForEachObject(match);
    world.KeptScene().ForEachObject(match);
    return found;
}

void TestWorld::Missing(std::string_view path, std::string_view type) {
    ADD_FAILURE() << "no " << type << " on an object at '" << path << "'";
}

void TestWorld::Awaken() {
    std::vector<engine::SceneObject*> objects;
    // Collected before any hook runs, so that objects created by hooks do not disturb the walk.
    world.ActiveScene().ForEachObject([&](engine::SceneObject& o) { objects.push_back(&o); });
    world.Awaken(objects);
}

void TestWorld::Start() {
    Awaken();
    Frame();
}

std::vector<std::string> Texts(const engine::CaptureSink& sink) {
    std::vector<std::string> out;
    for (const auto& line : sink.Lines())
        out.push_back(line.text);
    return out;
}

std::vector<std::string> TestWorld::Texts() const {
    // Qualified because the member of the same name hides the free function.
    return test_support::Texts(*log);
}

std::vector<std::string> TestWorld::Errors() const {
    std::vector<std::string> out;
    for (const auto& line : log->Lines())
        if (line.level == engine::LogLevel::Error) out.push_back(line.text);
    return out;
}

std::vector<std::string> TestWorld::LinesStartingWith(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& line : log->Lines())
        if (line.text.starts_with(prefix)) out.push_back(line.text);
    return out;
}

}  // namespace test_support
