/*
 * Builds the message that takes the place of a scene that failed to load. LastErrorLine is the log
 * sink that keeps the newest error, for a caller to pass on as errorLine. ShowLoadFailure clears
 * the active scene, sets up a canvas with a full-size background, and stacks centred lines on it,
 * breaking the error with Wrap and placing each piece with AddText.
 */
#include "app/run/LoadFailureScreen.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"

namespace {

// Characters a line of the error may hold at its size on the reference screen.
constexpr size_t kLineChars = 38;

/// Words run into lines of at most kLineChars; a longer word is cut.
std::vector<std::string> Wrap(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        // Steps over the space. Two spaces in a row give an empty word, which is not added below.
        at = end + 1;
        // The pending line goes out first to keep the order. A word of 80 characters gives two
        // lines of 38 and leaves 4 to begin the next.
        while (word.size() > kLineChars) {
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            lines.push_back(word.substr(0, kLineChars));
            word.erase(0, kLineChars);
        }
        // The 1 is the joining space: a line of 30 takes a word of 7 (38 in all), while a word of
        // 8 starts a new line.
        if (!line.empty() && line.size() + 1 + word.size() > kLineChars)
            lines.push_back(std::exchange(line, {}));
        if (!word.empty()) line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void AddText(engine::World& world, engine::Transform* canvas, const std::string& text, float y,
             int size, engine::Color color) {
    engine::SceneObject* object = world.CreateObject("Line", canvas);
    auto* rect = object->AddComponent<engine::UiRect>();
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetSizeDelta({1000, float(size) * 1.5f});
    rect->SetAnchoredPosition({0, y});
    auto* label = object->AddComponent<engine::Text>();
    label->SetText(engine::EscapeControlCharacters(text));
    label->SetFontSize(size);
    label->SetAlignment(engine::TextAlignment::MiddleCenter);
    label->SetColor(color);
}

}  // namespace

void LastErrorLine::Write(engine::LogLevel level, std::string_view text) {
    if (level != engine::LogLevel::Error) return;
    // The lock lets one thread log while another calls Text; other levels return before paying for
    // it.
    std::lock_guard lock(m_Mutex);
    m_Text = text;
}

// Returns a copy made under the lock, since a reference could be read while Write replaces the
// text.
std::string LastErrorLine::Text() const {
    std::lock_guard lock(m_Mutex);
    return m_Text;
}

void ShowLoadFailure(engine::World& world, const std::string& scene, const std::string& errorLine) {
    // Whatever the failed switch left (the loading scene, or part of the new one) goes at the end
    // of the next frame; the message is all that is drawn from then on.
    for (engine::Transform* root : std::vector(world.ActiveScene().Roots()))
        world.Destroy(root->GetSceneObject());
    // Created after the loop above, so it is not among the roots being destroyed.
    engine::SceneObject* object = world.CreateObject("LoadFailure");
    auto* canvas = object->AddComponent<engine::Canvas>();
    canvas->SetScaleMode(engine::CanvasScaleMode::ScaleWithScreenSize);
    canvas->SetReferenceResolution({1080, 1920});
    canvas->SetMatchWidthOrHeight(0.5f);
    object->AddComponent<engine::UiRect>();
    engine::SceneObject* back = world.CreateObject("Back", object->GetTransform());
    auto* full = back->AddComponent<engine::UiRect>();
    // Anchors at opposite corners with no size delta stretch the background over its whole parent.
    full->SetAnchors({0, 0}, {1, 1});
    full->SetSizeDelta({0, 0});
    back->AddComponent<engine::Image>()->SetColor({0.106f, 0.122f, 0.231f, 1});

    const engine::Color white{1, 1, 1, 1}, soft{0.8f, 0.84f, 0.92f, 1};
    AddText(world, object->GetTransform(), "Disc Walk could not start", 360, 64, white);
    AddText(world, object->GetTransform(), "The scene '" + scene + "' could not be loaded:", 240,
            40, soft);
    // Lines go down by 64, just over the 60 a box of size 40 takes. Three lines sit at 150, 86 and
    // 22, which puts the closing line at -122; an empty error adds none and puts it at 70.
    float y = 150;
    for (const std::string& line : Wrap(errorLine)) {
        AddText(world, object->GetTransform(), line, y, 40, white);
        y -= 64;
    }
    AddText(world, object->GetTransform(), "Close the window to quit.", y - 80, 40, soft);
}
