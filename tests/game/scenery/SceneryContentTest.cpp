// The shipped scenery: the three theme templates with the shipped GameConfig, read by the real
// content loader, as the game scene's environments use them.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/effects/UVPanner.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/DealyedActivation.h"
#include "game/gameplay/PigeonMovement.h"
#include "game/gameplay/SimpleRotatorV2.h"
#include "game/gameplay/ThemeHandler.h"
#include "game/gameplay/TreeSwinger.h"

namespace scenery_test {
namespace {

// The path is relative: the content directory goes to the loader when it is constructed, so theme
// 1 gives just "scenery/Scenery_Theme1.json".
std::string TemplatePath(int theme) {
    return "scenery/Scenery_Theme" + std::to_string(theme) + ".json";
}

// A world with a loader and a GameManager whose ThemeIndex a test can change between spawns. That
// index and the template number given to Spawn are independent, which lets a test put one theme's
// template under another theme's index.
class ContentRig {
public:
    explicit ContentRig(int theme) : loader(world, DW_CONTENT_DIR) {
        // The sink goes in before anything is registered or loaded, so what is logged during
        // loading also reaches Problems().
        world.GetLog().AddSink(log);
        RegisterGameTypes(world.Types());
        // Only its theme is read here; its hooks never run.
        engine::SceneObject* object = world.CreateObject("GameManager");
        // The world's object takes ownership through the unique_ptr; game only borrows the
        // component. The cast holds because the component attached is exactly the type just
        // created.
        game = static_cast<ZantrelSDKSlim::GameManager*>(
            object->AttachComponent(std::make_unique<ZantrelSDKSlim::GameManager>(), false));
        game->ThemeIndex = theme;
    }

    // The argument chooses the template file, not the materials; those follow game->ThemeIndex. A
    // failed load records a test failure and returns null, so callers check the result before
    // using it.
    engine::SceneObject* Spawn(int theme, engine::Transform* parent = nullptr) {
        const engine::Template* scenery = loader.Load<engine::Template>(TemplatePath(theme));
        EXPECT_NE(scenery, nullptr) << TemplatePath(theme);
        return scenery ? engine::Instantiate(*scenery, parent) : nullptr;
    }
    /// "Next" or "Active" per themed renderer, with the theme of the material it shows.
    static std::map<std::string, int> Themes(engine::SceneObject& root) {
        std::map<std::string, int> out;
        for (ThemeHandler* handler : root.GetComponentsInChildren<ThemeHandler>(true)) {
            const engine::Material* m = handler->Renderer()->SharedMaterial();
            const std::string kind = handler->IsNextMaterial() ? "Next" : "Active";
            // Stays -1 when there is no material or its path fits neither the theme numbers nor
            // the renderer's kind. A "Next" renderer showing materials/Theme2_Next.json gives 2,
            // while the same material on an "Active" one gives -1.
            int theme = -1;
            for (int t = 0; t < 3; ++t)
                if (m && m->Path() == "materials/Theme" + std::to_string(t) + "_" + kind + ".json")
                    theme = t;
            out[handler->GetSceneObject()->Name() + " " + kind] = theme;
        }
        return out;
    }
    // Everything logged above or below Info counts, so an empty list means that loading and
    // running were both quiet.
    std::vector<std::string> Problems() const {
        std::vector<std::string> out;
        for (const auto& line : log->Lines())
            if (line.level != engine::LogLevel::Info) out.push_back(line.text);
        return out;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.StepSeconds(1.0 / 60.0);
    }

    // The loader is constructed with a reference to the world, so the world has to be declared
    // first; members are also destroyed in reverse order, which lets the loader go before it.
    engine::World world;
    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
    engine::SceneLoader loader;
    ZantrelSDKSlim::GameManager* game = nullptr;
};

// Each theme's scenery dresses in its theme's materials, and its movers run: birds fly, trees
// sway, spinners turn, the lagoon's water pans its own copy of the strip's mesh, and the batched
// groups show everything after their delay.
TEST(ShippedScenery, EachThemeLoadsDressesAndComesAlive) {
    // A new rig for each theme keeps objects, log lines and the theme index of one pass out of the
    // next.
    for (int theme = 0; theme < 3; ++theme) {
        SCOPED_TRACE(theme);
        ContentRig rig(theme);
        engine::SceneObject* root = rig.Spawn(theme);
        ASSERT_NE(root, nullptr);

        // Read before the first frame, so the right materials must already be in place when Spawn
        // returns.
        const std::map<std::string, int> themes = ContentRig::Themes(*root);
        int active = 0, next = 0;
        for (const auto& [name, shown] : themes) {
            EXPECT_EQ(shown, theme) << name;
            (name.ends_with("Next") ? next : active) += 1;
        }
        // The loop above passes on an empty map, so both kinds are required to be present. The
        // same reason lies behind the emptiness checks on the movers below.
        EXPECT_GT(active, 0);
        EXPECT_GT(next, 0);

        auto birds = root->GetComponentsInChildren<PigeonMovement>();
        auto swingers = root->GetComponentsInChildren<TreeSwinger>();
        auto spinners = root->GetComponentsInChildren<SimpleRotatorV2>();
        auto batches = root->GetComponentsInChildren<DealyedActivation>();
        ASSERT_FALSE(birds.empty());
        ASSERT_FALSE(swingers.empty());
        ASSERT_FALSE(spinners.empty());
        ASSERT_FALSE(batches.empty());
        // Positions and rotations are taken before any frame runs, as the baseline for the
        // comparisons after the run.
        std::vector<engine::Vec3> birdsAt;
        for (PigeonMovement* bird : birds)
            birdsAt.push_back(bird->GetTransform()->Position());
        std::vector<engine::Quat> spinnersAt;
        for (SimpleRotatorV2* spinner : spinners)
            spinnersAt.push_back(spinner->GetTransform()->Rotation());
        // Panners may be absent in the other themes, and then the loops over them do nothing; only
        // theme 1 must have some.
        auto panners = root->GetComponentsInChildren<ZantrelSDKSlim::UVPanner>();
        if (theme == 1) {
            ASSERT_FALSE(panners.empty()) << "the lagoon has no water";
        }
        // One frame runs before the UVs are sampled, so that the panners have started and the
        // baseline comes from the mesh they are panning.
        rig.Frames(1);
        // Holds copies of the UV lists, because a reference into a mesh would change along with it
        // and always compare equal.
        std::vector<std::vector<engine::Vec2>> wavesAt;
        for (ZantrelSDKSlim::UVPanner* panner : panners)
            wavesAt.push_back(panner->MeshFilter->SharedMesh()->Uv());

        // Two seconds leaves room for the reveal delays, which are checked below to be at most one
        // second.
        rig.Frames(2 * 60);

        for (size_t i = 0; i < birds.size(); ++i) {
            EXPECT_GE(birds[i]->Speed(), 2.0f);
            EXPECT_NE(birds[i]->GetTransform()->Position(), birdsAt[i]);
        }
        for (TreeSwinger* swinger : swingers) {
            EXPECT_EQ(swinger->trees.size(), size_t(swinger->GetTransform()->ChildCount()));
            for (const SwingingTree& tree : swinger->trees)
                EXPECT_GT(engine::math::Angle(tree.tree->Rotation(), engine::math::Identity()),
                          0.01f);
        }
        // The angle compares two orientations rather than counting the turns made, so it shows
        // where a spinner ended up, not how far it travelled.
        for (size_t i = 0; i < spinners.size(); ++i)
            EXPECT_GT(engine::math::Angle(spinners[i]->GetTransform()->Rotation(), spinnersAt[i]),
                      10.0f);
        for (size_t i = 0; i < panners.size(); ++i) {
            const engine::Mesh* mesh = panners[i]->MeshFilter->SharedMesh();
            // An empty path tells a mesh made at run time from one loaded from a content file.
            EXPECT_TRUE(mesh->Path().empty()) << "pans the shared mesh asset itself";
            EXPECT_NE(mesh->Uv(), wavesAt[i]);
        }
        for (DealyedActivation* batch : batches) {
            EXPECT_LE(batch->delay, 1.0f);
            // The list holds the children still waiting, so it must be empty once the whole group
            // is shown.
            EXPECT_TRUE(batch->childs.empty());
            for (engine::Transform* child : batch->GetTransform()->Children())
                EXPECT_TRUE(child->GetSceneObject()->ActiveSelf()) << child->Name();
        }
        EXPECT_EQ(rig.Problems(), std::vector<std::string>{});
    }
}

// The material is chosen once, at creation: a copy made under another theme does not change an
// earlier one, and an environment kept hidden takes the theme in force when it is first shown.
TEST(ShippedScenery, ThemedRenderersKeepTheThemeOfTheirCreation) {
    ContentRig rig(0);
    engine::SceneObject* early = rig.Spawn(0);
    engine::SceneObject* holder = rig.world.CreateObject("Environment");
    // The holder is switched off before the spawn, so the environment is inactive from the moment
    // it exists and picks no theme yet.
    holder->SetActive(false);
    engine::SceneObject* hidden = rig.Spawn(1, holder->GetTransform());
    ASSERT_NE(early, nullptr);
    ASSERT_NE(hidden, nullptr);

    // The late copy uses the same template as the early one, so a difference between them can come
    // only from the index.
    rig.game->ThemeIndex = 2;
    engine::SceneObject* late = rig.Spawn(0);
    rig.Frames(3);
    // The hidden environment was spawned under index 0 and sat through index 2; neither may stick
    // once it is shown under 1.
    rig.game->ThemeIndex = 1;
    holder->SetActive(true);
    rig.Frames(3);

    // Checked after both theme changes and six frames, so a renderer that followed the index later
    // on would be caught.
    for (const auto& [name, theme] : ContentRig::Themes(*early))
        EXPECT_EQ(theme, 0) << name;
    for (const auto& [name, theme] : ContentRig::Themes(*late))
        EXPECT_EQ(theme, 2) << name;
    for (const auto& [name, theme] : ContentRig::Themes(*hidden))
        EXPECT_EQ(theme, 1) << name;
    EXPECT_EQ(rig.Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace scenery_test
