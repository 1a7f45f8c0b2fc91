#pragma once
// AdsScreensDummy: placeholder ad screens for testing without a network. In this kit they are
// never shown, hidden or wired to their buttons: every handler is empty.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace ZantrelSDKSlim {

class AdsScreensDummy : public engine::Component {
    DW_COMPONENT(AdsScreensDummy, "ZantrelSDKSlim.AdsScreensDummy")

public:
    engine::Ref<engine::SceneObject> InterstitialScreen;
    engine::Ref<engine::SceneObject> RewardVideoScreen;
    engine::Ref<engine::Button> InterstitialScreenCloseButton;
    engine::Ref<engine::Button> RewardVideoScreenCloseButton;

    void OnCreated() override {}
    void OnInterstitialOpened(const std::string& /*i_Placement*/) {}
    void interstitialClosedButtonClick() {}
    void OnRewardVideoOpened(const std::string& /*i_Placement*/) {}
    void rewardVideoClosedButtonClick() {}

    void Visit(engine::FieldVisitor& v) override;
};

}  // namespace ZantrelSDKSlim
