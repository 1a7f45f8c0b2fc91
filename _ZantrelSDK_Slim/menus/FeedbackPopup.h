#pragma once
// The feedback popup's opening rule and its (empty) manager. Nothing in the game consults them
// yet; they are kept for a feedback screen to use.
//
// FeedbackPopupOpenBasicLogic::ShouldOpen(): true when the stored current level is one of
// OpenOnLevels and not the level it last opened on (kept in the preference store under
// "FeedbackPopupOpenBasicLogic_LastLevelShown", 0 when absent), which it then records. So it
// opens at most once per listed level, unless another listed level came in between.

#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace ZantrelSDKSlim {

class FeedbackPopupOpenLogicBase : public engine::Asset {
public:
    virtual bool ShouldOpen() = 0;
};

class FeedbackPopupOpenBasicLogic : public FeedbackPopupOpenLogicBase {
    DW_ASSET(FeedbackPopupOpenBasicLogic, "ZantrelSDKSlim.FeedbackPopupOpenBasicLogic")

public:
    std::vector<int> OpenOnLevels;

    int m_LastLevelShown() const;
    void SetLastLevelShown(int level);
    bool ShouldOpen() override;

    void Visit(engine::FieldVisitor& v) override {
        Asset::Visit(v);
        engine::Field(v, "OpenOnLevels", OpenOnLevels);
    }
};

class FeedbackManagerBase : public engine::Component {};

class FeedbackManager : public FeedbackManagerBase {
    DW_COMPONENT(FeedbackManager, "ZantrelSDKSlim.FeedbackManager")
};

}  // namespace ZantrelSDKSlim
