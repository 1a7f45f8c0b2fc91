/*
 * Drives the rate-us popup from the level check to the player's answer.
 * TryShowRateUsOnSpecificLevel filters by settings and hands over to ShowRateUs, which switches
 * the canvas object on. The button handlers, joined in OnEnabled and dropped in OnDisabled, pass
 * through Answer for the log and analytics, then Close switches the canvas off. Settings are
 * looked up anew at each call, so no copy of them is held here.
 */
#include "_ZantrelSDK_Slim/menus/RateUsPopUp.h"

#include <algorithm>
#include <string>

#include "_ZantrelSDK_Slim/analytics/AnalyticsManager.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"

namespace ZantrelSDKSlim {

// Stops the build when the type name RateUsOffer holds for its implementer no longer equals this
// component's registered name; change both together.
static_assert(RateUsOffer::kImplementedBy == RateUsPopUp::kTypeName);

namespace {

// May return null; the three getters below then fall back to a default-constructed RateUsEditor,
// so they still give an answer without a settings asset.
GameSettings* Settings() {
    return SingletonAsset<GameSettings>::Instance();
}

}  // namespace

ePopupMode RateUsPopUp::RateUsPopupMode() const {
    GameSettings* settings = Settings();
    return settings ? settings->RateUs.RateUsPopupMode : RateUsEditor{}.RateUsPopupMode;
}

std::vector<int> RateUsPopUp::RateUsLevels() const {
    GameSettings* settings = Settings();
    return settings ? settings->RateUs.RateUsLevels : RateUsEditor{}.RateUsLevels;
}

bool RateUsPopUp::IsRateUsEnabled() const {
    GameSettings* settings = Settings();
    return settings ? settings->RateUs.IsRateUsEnabled() : RateUsEditor{}.IsRateUsEnabled();
}

bool RateUsPopUp::IsShown() const {
    engine::Canvas* canvas = CanvasRoot.Get();
    return canvas && canvas->GetSceneObject()->ActiveSelf();
}

// The checks run in order: switch, mode, level. With RateUsLevels {5, 10} and a matching mode,
// level 5 shows the popup and level 6 returns silently.
void RateUsPopUp::TryShowRateUsOnSpecificLevel(int i_LevelId, ePopupMode i_PopupMode) {
    if (!IsRateUsEnabled()) return;
    if (i_PopupMode != RateUsPopupMode()) return;
    const std::vector<int> levels = RateUsLevels();
    if (std::find(levels.begin(), levels.end(), i_LevelId) == levels.end()) return;
    GetWorld().GetLog().Info("RateUsPopUp: Showing rate us dialog on level: " +
                             std::to_string(i_LevelId));
    ShowRateUs();
}

void RateUsPopUp::ShowRateUs() {
    if (engine::Canvas* canvas = CanvasRoot.Get()) canvas->GetSceneObject()->SetActive(true);
}

void RateUsPopUp::Close() {
    if (engine::Canvas* canvas = CanvasRoot.Get()) canvas->GetSceneObject()->SetActive(false);
}

// The log line is written even when there is no hub or analytics manager; only the report is
// skipped then.
void RateUsPopUp::Answer(const char* answer) {
    GetWorld().GetLog().Info(std::string("RateUsPopUp: Player clicked on ") + answer);
    Managers* hub = Managers::Instance();
    if (hub && hub->Analytics) hub->Analytics->LogRateUsEvent(std::string(answer));
}

void RateUsPopUp::OnLaterClicked() {
    Answer("Later");
    Close();
}

void RateUsPopUp::OnNoClicked() {
    Answer("No");
    Close();
}

// The answer is recorded before the store page opens. Without settings no page opens, but the
// popup still closes.
void RateUsPopUp::OnYesClicked() {
    Answer("Yes");
    if (GameSettings* settings = Settings()) settings->General.OpenAppStoreURL();
    Close();
}

void RateUsPopUp::OnEnabled() {
    if (ButtonLater) ButtonLater->ClickEvent().Add(this, &RateUsPopUp::OnLaterClicked);
    if (ButtonNo) ButtonNo->ClickEvent().Add(this, &RateUsPopUp::OnNoClicked);
    if (ButtonYes) ButtonYes->ClickEvent().Add(this, &RateUsPopUp::OnYesClicked);
}

// Mirrors OnEnabled pair by pair. A handler added there but not removed here would be joined again
// at the next enable.
void RateUsPopUp::OnDisabled() {
    if (ButtonLater) ButtonLater->ClickEvent().Remove(this, &RateUsPopUp::OnLaterClicked);
    if (ButtonNo) ButtonNo->ClickEvent().Remove(this, &RateUsPopUp::OnNoClicked);
    if (ButtonYes) ButtonYes->ClickEvent().Remove(this, &RateUsPopUp::OnYesClicked);
}

void RateUsPopUp::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "ButtonLater", ButtonLater);
    engine::Field(v, "ButtonNo", ButtonNo);
    engine::Field(v, "ButtonYes", ButtonYes);
    engine::Field(v, "CanvasRoot", CanvasRoot);
}

}  // namespace ZantrelSDKSlim
