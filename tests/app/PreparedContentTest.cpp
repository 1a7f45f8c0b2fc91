// Every template the game copies in play (the courses, the fever item, the splash) is prepared
// when read, and a copy built from its prepared form is the copy built from its JSON.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/scene/PreparedTemplate.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Template.h"
#include "tests/app/AppTestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(PreparedContentTest, ShippedTemplatesAreBuiltFromTheirPreparedFormAsFromTheirJson) {
    app_test::HostRig rig;
    engine::World& world = rig.host->World();
    int courses = 0;
    for (const char* folder : {"levels", "templates"})
        for (const auto& entry : fs::directory_iterator(fs::path(DW_CONTENT_DIR) / folder)) {
            const std::string path = std::string(folder) + "/" + entry.path().filename().string();
            SCOPED_TRACE(path);
            auto* t = rig.host->Loader().Load<engine::Template>(path);
            ASSERT_NE(t, nullptr);
            ASSERT_NE(t->Prepared(), nullptr);
            auto prepared =
                engine::BuildPrepared(world, &rig.host->Loader(), *t->Prepared(), nullptr);
            ASSERT_TRUE(prepared.has_value());
            world.DestroyImmediate(prepared->root);

            engine::Template twin;  // the same description, built from its JSON
            twin.SetPath(t->Path());
            twin.SetRoot(t->Root());
            engine::SceneObject* fromPrepared = engine::Instantiate(*t);
            engine::SceneObject* fromJson = engine::Instantiate(twin);
            ASSERT_NE(fromPrepared, nullptr);
            ASSERT_NE(fromJson, nullptr);
            EXPECT_EQ(engine::DumpObject(*fromPrepared), engine::DumpObject(*fromJson));
            world.DestroyImmediate(fromPrepared);
            world.DestroyImmediate(fromJson);
            courses += std::string_view(folder) == "levels";
        }
    EXPECT_EQ(courses, 14);
    EXPECT_EQ(rig.log->Count(engine::LogLevel::Error), 0);
}

}  // namespace
