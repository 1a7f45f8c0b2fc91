// Scripted input reaching a running world: which frame sees each action, and what it does.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptPlayer.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "tests/app/AppTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// Writes what each frame's hooks read from the input, as "<frame>:<what>".
class InputProbe : public engine::Component {
    DW_COMPONENT(InputProbe, "Test.InputProbe")

public:
    // Neither pointer is owned or checked: the fixture sets both right after adding the component,
    // and that must happen before the first step calls the hooks.
    std::vector<std::string>* journal = nullptr;
    std::vector<bool>* pauses = nullptr;
    void OnFrame() override {
        auto* input = GetWorld().Services().Get<engine::Input>();
        const std::string frame = std::to_string(GetWorld().GetTime().FrameCount()) + ":";
        // A tap sets both flags in one frame; the order of these two checks then puts the press
        // first in the journal.
        if (input->PointerDownThisFrame()) journal->push_back(frame + "down");
        if (input->PointerUpThisFrame()) journal->push_back(frame + "up");
        for (engine::Key key : {engine::Key::LeftShift, engine::Key::R, engine::Key::E})
            if (input->KeyHeld(key) || input->KeyPressedThisFrame(key))
                journal->push_back(frame + std::string(engine::KeyName(key)) +
                                   (input->KeyPressedThisFrame(key) ? " pressed" : "") +
                                   (input->KeyHeld(key) ? " held" : ""));
    }
    void OnApplicationPause(bool paused) override { pauses->push_back(paused); }
};

class ScriptPlayerTest : public ::testing::Test {
protected:
    ScriptPlayerTest() {
        engine::World& world = rig.host->World();
        probe = world.CreateObject("Probe")->AddComponent<InputProbe>();
        probe->journal = &journal;
        probe->pauses = &pauses;
    }

    /// Runs `frames` run frames at 60 per second the way the runner does.
    void Run(const char* script, int frames) {
        ParsedScript parsed = ParseScript(script);
        ASSERT_FALSE(parsed.error) << parsed.error->ToString();
        player = std::make_unique<ScriptPlayer>(*rig.host, parsed.actions);
        for (int i = 0; i < frames; ++i) {
            // The clock moves first and the due actions go in before the step, so a frame sees the
            // actions whose time is not after the frame's end. The pause is looked at after that:
            // the frame that applies a pause is already skipped, and the frame that applies a
            // resume already steps.
            runTime += kFrame;
            player->ApplyDue(runTime);
            if (!player->Paused()) {
                rig.host->Step(kFrame);
                ++worldFrames;
            }
        }
    }

    engine::Button* MakeButton(const std::string& name, engine::Transform* parent, float x,
                               float y) {
        engine::SceneObject* o = rig.host->World().CreateObject(name, parent);
        auto* r = o->AddComponent<engine::UiRect>();
        // With anchors and pivot at zero, x and y place a corner of the rectangle, so its centre
        // lies 100 and 50 units further on.
        r->SetAnchors({0, 0}, {0, 0});
        r->SetPivot({0, 0});
        r->SetAnchoredPosition({x, y});
        r->SetSizeDelta({200, 100});
        o->AddComponent<engine::Image>();
        auto* b = o->AddComponent<engine::Button>();
        b->ClickEvent().AddCallback([this, name] { journal.push_back(name + " clicked"); });
        return b;
    }

    const engine::Ticks kFrame = engine::TicksFromSeconds(1.0 / 60);
    app_test::HostRig rig;
    InputProbe* probe = nullptr;
    std::vector<std::string> journal;
    std::vector<bool> pauses;
    // Declared after the rig, so it is destroyed before the host it was built on.
    std::unique_ptr<ScriptPlayer> player;
    // Runs on while the world is paused; without that a later resume would never come due.
    engine::Ticks runTime = 0;
    int worldFrames = 0;
};

TEST_F(ScriptPlayerTest, EachActionIsSeenByTheFirstFrameWhoseTimeReachesIt) {
    // Frame n ends at n/60 s: 0 is due in frame 1, 0.05 exactly at the end of frame 3.
    Run("0 down\n0.05 up\n0.06 tap\n", 6);
    // 0.06 s falls between the ends of frame 3 (0.05) and frame 4 (0.067), so both halves of the
    // tap go to frame 4.
    EXPECT_THAT(journal, ElementsAre("1:down", "3:up", "4:down", "4:up"));
    EXPECT_TRUE(player->Finished());
}

TEST_F(ScriptPlayerTest, ACombinationHoldsItsModifiersForTheFrameOfTheTappedKey) {
    Run("0.02 key LeftShift+R\n0.05 key E\n", 4);
    // 0.02 s is 1.2 frames, so the combination lands in frame 2. The modifier is held only there,
    // as frame 3 shows no LeftShift, while a tapped key is pressed without being held.
    EXPECT_THAT(journal, ElementsAre("2:LeftShift pressed held", "2:R pressed", "3:E pressed"));
    EXPECT_FALSE(rig.host->Input().KeyHeld(engine::Key::LeftShift));
}

TEST_F(ScriptPlayerTest, AClickTapsTheCentreOfTheNamedButton) {
    engine::SceneObject* canvas = rig.host->World().CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    MakeButton("Left", canvas->GetTransform(), 0, 0);
    MakeButton("Right", canvas->GetTransform(), 400, 0);
    Run("0 click Canvas/Right\n0.1 click Canvas/Left\n", 8);
    // The interface handles the pointer before the frame's hooks run.
    EXPECT_THAT(journal,
                ElementsAre("Right clicked", "1:down", "1:up", "Left clicked", "6:down", "6:up"));
    EXPECT_EQ(rig.log->Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(rig.log->Count(engine::LogLevel::Warning), 0);
}

TEST_F(ScriptPlayerTest, AClickOnNothingIsAnErrorLineAndACoveredButtonAWarning) {
    engine::SceneObject* canvas = rig.host->World().CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    MakeButton("Under", canvas->GetTransform(), 0, 0);
    // Over spans x 100 to 300 and Under's centre is at x 100, right on Over's edge, which counts
    // as a hit.
    MakeButton("Over", canvas->GetTransform(), 100, 0);
    rig.host->World().CreateObject("Plain", canvas->GetTransform());
    // The two failed clicks press nothing, so frame 1 leaves no pointer entry, and they do not
    // stop the script: the third click still runs.
    Run("0 click Canvas/Missing\n0 click Canvas/Plain\n0.1 click Canvas/Under\n", 8);

    EXPECT_TRUE(
        rig.log->Contains("Script: line 1: click 'Canvas/Missing': no active object at that path"));
    EXPECT_TRUE(
        rig.log->Contains("Script: line 2: click 'Canvas/Plain': the object is not a button"));
    EXPECT_TRUE(
        rig.log->Contains("Script: line 3: click 'Canvas/Under': covered by 'Over' at its centre"));
    // The tap goes where a finger's would.
    EXPECT_THAT(journal, ElementsAre("Over clicked", "6:down", "6:up"));
}

TEST_F(ScriptPlayerTest, PauseHoldsTheWorldUntilResumeAndQuitAsksTheAppToQuit) {
    // 0.1 s is run frame 6 and 0.5 s is run frame 30, which steps again. Frames 6 to 29 are
    // skipped, 24 in all, leaving 5 steps before the pause and 11 after it.
    Run("0.1 pause\n0.1 pause\n0.3 tap\n0.5 resume\n0.6 quit\n", 40);
    // The second pause comes while the run is already paused and sends no second notification.
    EXPECT_THAT(pauses, ElementsAre(true, false));
    // Frames 6 to 30 of the run are paused; the tap waits for the next world frame.
    EXPECT_EQ(worldFrames, 40 - 24);
    // These are world frame numbers: the tap is due in run frame 18, but the world has stepped
    // only 5 times by then and sees it in its sixth step, at run frame 30.
    EXPECT_THAT(journal, ElementsAre("6:down", "6:up"));
    EXPECT_TRUE(rig.host->World().App().QuitRequested());
}

}  // namespace
