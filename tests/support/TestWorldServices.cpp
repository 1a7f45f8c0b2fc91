// TestWorld's services, each made on first use and owned by the world.

#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UiEventSystem.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/TestWorld.h"

namespace test_support {

// Looking the service up first makes repeated calls return the same store. The data folder and the
// log are therefore taken only on the first call.
engine::PrefStore& TestWorld::Prefs() {
    if (auto* prefs = world.Services().Get<engine::PrefStore>()) return *prefs;
    return world.Services().Emplace<engine::PrefStore>(DataDir(), world.GetLog());
}

engine::Input& TestWorld::Input() {
    if (auto* input = world.Services().Get<engine::Input>()) return *input;
    return world.Services().Emplace<engine::Input>(world);
}

engine::UiEventSystem& TestWorld::Ui() {
    if (auto* ui = world.Services().Get<engine::UiEventSystem>()) return *ui;
    return world.Services().Emplace<engine::UiEventSystem>(world);
}

RecordingServices& TestWorld::Recording() {
    if (auto* recording = world.Services().Get<RecordingServices>()) return *recording;
    return world.Services().Emplace<RecordingServices>(world);
}

// Makes the input service if there is none yet, but not the UI event system, and runs no frame:
// the caller advances the world afterwards, as GameWorld::TapToStart does.
void TestWorld::Tap(engine::Vec2 screenPoint) {
    Input().Tap(screenPoint);
}

void TestWorld::TapKey(engine::Key key) {
    Input().TapKey(key);
}

}  // namespace test_support
