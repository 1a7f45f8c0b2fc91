#pragma once
// CrossPromoVid: the cross-promotion panel. It decides from the level events when the panel is
// shown and fills it from a random promotion record (AdConfiguration) and a random text.
//
// Rules:
// - At start the panel's object is on with ShowOnFirstLaunch, else off on the first launch and
//   on from the second (a launch count of 0 or less leaves it as it is).
// - A level start switches it off. A level load shows it while it was not closed this launch
//   and this is not the first launch, or once ShowGameOverCountdown final failures or
//   ShowGameWonCountdown completions were counted since the last showing or closing.
// - Showing resets the counters and slides the panel in (0.25 s, unscaled time); a showing
//   while that slide runs starts no other.
// - Each activation picks a record and a text; the play button and a tap on the video open the
//   record's store page. The close button switches the panel off and starts the counting.
// - The level subscriptions hold while the panel is inactive; they go with the component.
// - Without a game manager in the scene: an error line and no level events are followed.
// - m_AdConfigs and m_PromoTexts need at least one entry each.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Text;
class UiRect;
class VideoPlayer;
}  // namespace engine

namespace ZantrelSDKSlim {

class AdConfiguration;
namespace GameManagerV1 {
class GameManagerBase;
}

class CrossPromoVid : public engine::Component {
    DW_COMPONENT(CrossPromoVid, "ZantrelSDKSlim.CrossPromoVid")

public:
    ~CrossPromoVid() override;

    engine::Ref<engine::Button> m_PlayBtn;
    engine::Ref<engine::Button> m_CloseBtn;
    engine::Ref<engine::UiRect> m_Parent;
    engine::Ref<engine::Text> m_Promotext;
    engine::Ref<engine::VideoPlayer> m_VideoPlayer;
    std::vector<std::string> m_PromoTexts;
    std::vector<engine::Ref<AdConfiguration>> m_AdConfigs;
    int ShowGameOverCountdown = 3;
    int ShowGameWonCountdown = 3;
    bool ShowOnFirstLaunch = false;

    // Read by tests and tools.
    int GameWonCounter() const { return m_GameWonCounter; }
    bool StartCounters() const { return m_StartCounters; }
    AdConfiguration* CurrentAd() const { return m_CurrentAd.Get(); }

    void OnCreated() override;
    void OnStarted() override;
    void OnEnabled() override;

    void closeWindow();
    void onPlay();

    void Visit(engine::FieldVisitor& v) override;

private:
    void show();
    void OnLevelStarted();
    void OnLevelLoaded();
    void OnLevelFailedNoContinue();
    void OnLevelCompleted();
    void Unsubscribe();

    int m_GameOverCounter = 0;
    int m_GameWonCounter = 0;
    engine::Ref<AdConfiguration> m_CurrentAd;
    engine::Ref<GameManagerV1::GameManagerBase> m_GameManager;
    bool m_StartCounters = false;
    bool m_Subscribed = false;
};

}  // namespace ZantrelSDKSlim
