/*
 * Runs the static helpers of Utils against a test world: caller names, store links, enum sizes,
 * removal of null entries, screen mapping, vertex colours and quitting. The fixture registers a
 * recording opener as the world's UrlOpener, so a test can read back which links were opened and
 * in what order. Where a helper refuses its input, the captured log text is compared as well.
 */
#include "_ZantrelSDK_Slim/utils/Utils.h"

#include <gtest/gtest.h>

#include <optional>

#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "_ZantrelSDK_Slim/settings/PopupMode.h"
#include "_ZantrelSDK_Slim/settings/SDKVersions.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "tests/kit/KitTestSupport.h"

namespace kit_test {
namespace {

using ZantrelSDKSlim::Utils;

class UtilsTest : public KitFixture {
protected:
    UtilsTest() { m_World.Services().Set<engine::UrlOpener>(&m_Opener); }
    engine::RecordingUrlOpener m_Opener;
};

// A real named function is needed here: GetFuncName without an argument returns the name of the
// function that calls it, and inside a test body that would not be a name chosen here.
std::string NameOfThisTestHelper() {
    return Utils::GetFuncName();
}

TEST_F(UtilsTest, GetFuncNameNamesTheCaller) {
    EXPECT_EQ(NameOfThisTestHelper(), "NameOfThisTestHelper");
    EXPECT_EQ(Utils::GetFuncName("LevelStarted"), "LevelStarted");
}

TEST_F(UtilsTest, StoreLinkHasTheAndroidFormAndNeedsAnId) {
    EXPECT_EQ(Utils::GetUrlStore("com.example.walk", "123"),
              "market://details?id=com.example.walk");
    EXPECT_EQ(m_Sink->Count(engine::LogLevel::Error), 0);
    // The second id does not stand in for a missing first one: "123" is given, yet the link is
    // empty and an error is logged.
    EXPECT_EQ(Utils::GetUrlStore("", "123"), "");
    EXPECT_EQ(Texts(*m_Sink),
              (std::vector<std::string>{"Utils-GetUrlStore GooglePlayId is Empty"}));
}

TEST_F(UtilsTest, OpeningAStorePageGoesThroughTheUrlOpener) {
    struct Case {
        // Both functions have the same signature, so one table drives them. The name also forms
        // the expected message, as in "Utils-OpenUrlStore GooglePlayId is Empty".
        void (*open)(const std::string&, const std::string&);
        const char* name;
    };
    const Case cases[] = {{&Utils::OpenUrlStore, "OpenUrlStore"},
                          {&Utils::OpenCrossPromoUrlStore, "OpenCrossPromoUrlStore"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The opener and the sink collect across calls, so both are emptied before each step;
        // otherwise the exact comparisons would see earlier entries.
        m_Opener.Clear();
        m_Sink->Clear();
        // An id with a blank and a quote reaches the opener as one plain argument, untouched.
        c.open("com.example.walk; rm -rf ~ '", "");
        EXPECT_EQ(m_Opener.Opened(),
                  (std::vector<std::string>{"market://details?id=com.example.walk; rm -rf ~ '"}));
        EXPECT_TRUE(
            m_Sink->Contains("OpenStore: market://details?id=com.example.walk; rm -rf ~ '"));

        m_Opener.Clear();
        m_Sink->Clear();
        c.open("", "123");
        EXPECT_TRUE(m_Opener.Opened().empty());
        EXPECT_EQ(Texts(*m_Sink), (std::vector<std::string>{std::string("Utils-") + c.name +
                                                            " GooglePlayId is Empty"}));
    }
}

TEST_F(UtilsTest, SettingsOpenTheirLinksThroughTheOpener) {
    GeneralEditor general;
    general.GooglePlayId = "com.example.walk";
    general.OpenAppStoreURL();
    ZantrelSDKSlim::SDKVersionInfo info{"Physics", "3.24", "https://example.com/notes"};
    info.Open();
    // The list follows the order of the calls: the app id is turned into a market link first, then
    // the version's own link is passed on as it stands.
    EXPECT_EQ(m_Opener.Opened(), (std::vector<std::string>{"market://details?id=com.example.walk",
                                                           "https://example.com/notes"}));
}

// The values have gaps, start above zero and include a combined member (4 + 8 + 16 + 32 = 60) and
// a large one (1048576), so neither the highest value nor the range gives the count of 6.
enum class eFlags : int { A = 4, B = 8, C = 16, D = 32, ALL = 60, High = 1 << 20 };
enum class eSmall : unsigned char { Zero, One, Two };
enum class eNegative : int { Minus = -3, Zero = 0, Big = 500 };

TEST(UtilsEnum, GetEnumLengthCountsNamedMembers) {
    // These are checked while compiling, so GetEnumLength must stay usable in constant expressions
    // and a wrong count breaks the build.
    static_assert(Utils::GetEnumLength<ZantrelSDKSlim::ePopupMode>() == 2);
    static_assert(Utils::GetEnumLength<eFlags>() == 6);
    static_assert(Utils::GetEnumLength<eSmall>() == 3);
    static_assert(Utils::GetEnumLength<eNegative>() == 3);
}

TEST_F(UtilsTest, ClearNullRemovesAbsentEntriesWithoutSkipping) {
    engine::SceneObject* a = m_World.CreateObject("a");
    engine::SceneObject* gone1 = m_World.CreateObject("gone1");
    engine::SceneObject* gone2 = m_World.CreateObject("gone2");
    engine::SceneObject* b = m_World.CreateObject("b");
    // The two absent entries sit side by side. A loop that erased one and then stepped on would
    // miss gone2 and leave three entries. Once Frame has run, references to the destroyed objects
    // count as null.
    std::vector<engine::Ref<engine::SceneObject>> list = {a, gone1, gone2, b};
    m_World.Destroy(gone1);
    m_World.Destroy(gone2);
    Frame();
    Utils::ClearNullInList(list);
    EXPECT_EQ(list, (std::vector<engine::Ref<engine::SceneObject>>{a, b}));

    // Covers an empty entry at the front and two in a row at the end.
    std::vector<std::optional<int>> values = {std::nullopt, 1, std::nullopt, std::nullopt};
    Utils::ClearNullInList(values);
    EXPECT_EQ(values, (std::vector<std::optional<int>>{1}));

    // The entry with key 2 is removed whole, key included, while 1 and 3 stay.
    std::map<int, engine::Ref<engine::SceneObject>> dic = {{1, a}, {2, nullptr}, {3, b}};
    Utils::ClearNullInDic(dic);
    EXPECT_EQ(dic.size(), 2u);
    EXPECT_EQ(dic.count(2), 0u);

    std::optional<std::map<int, int>> absent;
    // The first call creates the missing map; the second, below, finds one with an entry and
    // empties it.
    Utils::InitAndClearDic(absent);
    ASSERT_TRUE(absent.has_value());
    absent->emplace(1, 1);
    Utils::InitAndClearDic(absent);
    EXPECT_TRUE(absent->empty());
}

TEST_F(UtilsTest, ScreenPointsMapIntoTheCanvasSpace) {
    engine::SceneObject* object = m_World.CreateObject("Canvas");
    auto* canvas = object->AddComponent<engine::Canvas>();
    const engine::Vec2 centre = engine::UiScreenSize(m_World) * 0.5f;
    // Without a rectangle the mapping fails and the point is the canvas origin.
    EXPECT_EQ(Utils::ScreenToUISpace(*canvas, {centre.x + 10, centre.y + 20, 5}),
              engine::Vec3(0, 0, 0));
    // Anchors from 0 to 1 with no size delta stretch the rectangle over the full screen area.
    object->AddComponent<engine::UiRect>()->SetAnchors({0, 0}, {1, 1});
    object->GetComponent<engine::UiRect>()->SetSizeDelta({0, 0});
    object->GetTransform()->SetPosition({100, 0, 0});
    // The offset from the screen centre, (10, 20), is added to the canvas position (100, 0),
    // giving (110, 20). The input depth of 5 does not carry over.
    EXPECT_EQ(Utils::ScreenToUISpace(*canvas, {centre.x + 10, centre.y + 20, 5}),
              engine::Vec3(110, 20, 0));
}

TEST_F(UtilsTest, SetVertexColorPaintsEveryVertex) {
    auto mesh = engine::Mesh::FromPrimitive(engine::PrimitiveMesh::Cube);
    Utils::SetVertexColor({1, 0, 0, 1}, *mesh);
    // Without this check a mesh with no colours would pass, as the loop below would have nothing
    // to compare.
    ASSERT_EQ(mesh->Colors().size(), mesh->VertexCount());
    for (const engine::Color& c : mesh->Colors())
        EXPECT_EQ(c, (engine::Color{1, 0, 0, 1}));
}

TEST_F(UtilsTest, QuitAndToggle) {
    bool flag = false;
    Utils::ToggleBool(flag);
    EXPECT_TRUE(flag);
    // Checked first so that the later true can be put down to QuitApplication, which raises a
    // request on the app and lets the test carry on.
    EXPECT_FALSE(m_World.App().QuitRequested());
    Utils::QuitApplication();
    EXPECT_TRUE(m_World.App().QuitRequested());
}

}  // namespace
}  // namespace kit_test
