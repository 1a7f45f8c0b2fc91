// Images draw their sprite: the built-in shapes and PNG pictures from content, tinted by the
// image's colour with its alpha, read back from the offscreen frame.

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/io/FileOpener.h"
#include "engine/render/gl/GameWindow.h"
#include "engine/render/gl/SpriteFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

constexpr int kSize = 200;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool Near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

/// One image filling a 200 x 200 frame over a black camera-less background.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        m_Window = GameWindow::Open(m_World, "test", kSize, kSize, error);
        if (!m_Window) GTEST_SKIP() << "no offscreen GL here: " << error;
        m_World.App().SetContentPath(m_Content.Path());
        m_World.GetLog().AddSink(m_Log);
        SceneObject* canvas = m_World.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<UiRect>();
        SceneObject* node = m_World.CreateObject("Sprite", canvas->GetTransform());
        auto* rect = node->AddComponent<UiRect>();
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetSizeDelta({0, 0});
        m_Rect = rect;
        m_Image = node->AddComponent<Image>();
        m_Image->SetRaycastTarget(false);
    }

    /// Draws one frame and reads it back, top row first.
    void Draw() {
        m_World.StepSeconds(1.0 / 60);
        auto file = m_Content.Path() / "frame.png";
        ASSERT_TRUE(m_Window->Renderer().SaveScreenshot(file));
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 3);
        ASSERT_NE(data, nullptr);
        m_Pixels.assign(data, data + size_t(w) * size_t(h) * 3);
        stbi_image_free(data);
    }
    /// The pixel at (x, y) from the top left.
    Rgb At(int x, int y) const {
        const unsigned char* p = &m_Pixels[(size_t(y) * kSize + size_t(x)) * 3];
        return {p[0], p[1], p[2]};
    }

    World m_World;
    test_support::TempDir m_Content{"dw-sprite"};
    std::shared_ptr<CaptureSink> m_Log = std::make_shared<CaptureSink>();
    std::unique_ptr<GameWindow> m_Window;
    UiRect* m_Rect = nullptr;
    Image* m_Image = nullptr;
    std::vector<unsigned char> m_Pixels;
};

const Rgb kBackground{26, 26, 31};  // the renderer's clear colour without a camera

TEST_F(SpriteTest, ShapesFillTheirOutlineOnly) {
    struct Case {
        const char* sprite;
        int x, y;
        bool filled;
    };
    const Case cases[] = {
        // A circle as wide as the shorter side: centre and edge midpoints in, corners out.
        {"circle", 100, 100, true},
        {"circle", 100, 3, true},
        {"circle", 3, 100, true},
        {"circle", 12, 12, false},
        {"circle", 190, 190, false},
        // Corners rounded by a quarter of the side (50 px): the corner pixel is out, a point
        // just inside the rounding is in, the edge midpoint is in.
        {"rounded", 1, 1, false},
        {"rounded", 20, 20, true},
        {"rounded", 100, 1, true},
        // Round ends of radius 100: as the circle at the corners.
        {"pill", 12, 12, false},
        {"pill", 100, 100, true},
        // No sprite, or an unknown name: the whole rectangle.
        {"", 1, 1, true},
        {"square", 198, 198, true},
    };
    m_Image->SetColor({1, 0, 0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sprite) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        m_Image->SetSprite(c.sprite);
        Draw();
        EXPECT_EQ(At(c.x, c.y), (c.filled ? Rgb{255, 0, 0} : kBackground));
    }
}

TEST_F(SpriteTest, ACircleInAWideRectangleStaysRound) {
    m_Rect->SetSizeDelta({0, -100});  // 200 x 100
    m_Image->SetSprite("circle");
    m_Image->SetColor({0, 1, 0, 1});
    Draw();
    EXPECT_EQ(At(100, 100), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(100, 53), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(40, 100), kBackground) << "an ellipse would reach here";
}

TEST_F(SpriteTest, PicturesAreTintedAndBlendedByAlpha) {
    // A 2 x 1 picture: white on the left, blue on the right.
    const unsigned char pixels[] = {255, 255, 255, 255, 0, 0, 255, 255};
    std::filesystem::create_directories(m_Content.Path() / "sprites");
    ASSERT_TRUE(stbi_write_png((m_Content.Path() / "sprites/Two.png").c_str(), 2, 1, 4, pixels, 8));
    m_Image->SetSprite("sprites/Two.png");

    m_Image->SetColor({1, 1, 0, 1});  // yellow tint: white turns yellow, blue turns black
    Draw();
    EXPECT_EQ(At(20, 100), (Rgb{255, 255, 0}));
    EXPECT_EQ(At(180, 100), (Rgb{0, 0, 0}));

    m_Image->SetColor({1, 1, 1, 0.5f});  // half over the background
    Draw();
    EXPECT_TRUE(Near(At(20, 100), Rgb{140, 140, 143})) << ::testing::PrintToString(At(20, 100));

    // Kept in shape: a 2:1 picture in the square leaves bands above and below.
    m_Image->SetColor({1, 1, 1, 1});
    m_Image->SetPreserveAspect(true);
    Draw();
    EXPECT_EQ(At(20, 20), kBackground);
    EXPECT_EQ(At(20, 100), (Rgb{255, 255, 255}));
    EXPECT_TRUE(m_Log->Lines().empty());
}

// Missing, outside the folder, a FIFO (never waited on), a link out, larger than a sprite may be.
TEST_F(SpriteTest, AnUnreadablePictureWarnsOnceAndDrawsThePlainRectangle) {
    std::filesystem::create_directories(m_Content.Path() / "sprites");
    ASSERT_TRUE(test_support::MakeFifo(m_Content.Path() / "sprites/Fifo.png"));
    std::filesystem::create_symlink("/etc/passwd", m_Content.Path() / "sprites/Out.png");
    std::ofstream(m_Content.Path() / "sprites/Huge.png");
    std::filesystem::resize_file(m_Content.Path() / "sprites/Huge.png",
                                 engine::MaxFileBytes(engine::FileKind::Sprite) + 1);
    // The renderer's reader, away from the GL thread: it must not wait for a writer.
    std::string why;
    EXPECT_TRUE(test_support::RunsWithoutAWriter(m_Content.Path() / "sprites/Fifo.png", [&] {
        EXPECT_FALSE(engine::ReadSprite(m_Content.Path(), "sprites/Fifo.png", why));
    }));
    const char* bad[] = {"sprites/Missing.png", "../outside.png",  "/etc/passwd.png",
                         "sprites/Fifo.png",    "sprites/Out.png", "sprites/Huge.png"};
    for (const char* path : bad) {
        SCOPED_TRACE(path);
        m_Log->Clear();
        m_Image->SetSprite(path);
        m_Image->SetColor({0, 0, 1, 1});
        Draw();
        Draw();
        EXPECT_EQ(At(1, 1), (Rgb{0, 0, 255}));
        ASSERT_EQ(m_Log->Lines().size(), 1u);
        EXPECT_NE(m_Log->Lines()[0].text.find(std::string("cannot read the sprite '") + path),
                  std::string::npos)
            << m_Log->Lines()[0].text;
    }
}

}  // namespace
