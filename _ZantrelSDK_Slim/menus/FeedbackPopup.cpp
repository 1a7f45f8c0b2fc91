/*
 * Decides whether a popup should open on the current level, remembering the last level shown in
 * the preferences.
 */
#include "_ZantrelSDK_Slim/menus/FeedbackPopup.h"

#include <algorithm>

#include "_ZantrelSDK_Slim/storage/Prefs.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"

namespace ZantrelSDKSlim {

namespace {
constexpr const char* kLastLevelShownKey = "FeedbackPopupOpenBasicLogic_LastLevelShown";
}

int FeedbackPopupOpenBasicLogic::m_LastLevelShown() const {
    return Prefs::GetInt(kLastLevelShownKey, 0);
}

void FeedbackPopupOpenBasicLogic::SetLastLevelShown(int level) {
    Prefs::SetInt(kLastLevelShownKey, level);
}

bool FeedbackPopupOpenBasicLogic::ShouldOpen() {
    StorageManager* store = Singleton<StorageManager>::Instance();
    const int level = store ? store->CurrentLevel() : 0;
    if (std::find(OpenOnLevels.begin(), OpenOnLevels.end(), level) == OpenOnLevels.end())
        return false;
    // Only one level is remembered: with 3 and 5 listed, visits to 3, 3, 5, 3 give true, false,
    // true, true.
    if (m_LastLevelShown() == level) return false;
    // Answering true records the level, so ask only when ready to open.
    SetLastLevelShown(level);
    return true;
}

}  // namespace ZantrelSDKSlim
