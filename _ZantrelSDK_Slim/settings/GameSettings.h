#pragma once
// GameSettings: the kit's settings asset, one in the build, reached as
// SingletonAsset<GameSettings>::Instance(). Eight groups, each a plain struct created with its
// defaults; the values saved in the asset override them. The running game reads the debug
// switch, the store and service identifiers, the analytics dimension lists and the rate-us
// settings; the rest serves the developer's tooling.
//
// Secrets: the signing and store-account passwords (KeystorePassword, KeyAliasPassword,
// AppSpecificPassword01/02) never live in the asset. The tooling that needs them fills them
// from the developer's environment or keychain; the shipped asset leaves them empty, and an
// asset that carries one is warned about at load and the value dropped.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "_ZantrelSDK_Slim/core/SingletonAsset.h"
#include "_ZantrelSDK_Slim/settings/PopupMode.h"
#include "engine/core/Reflect.h"

namespace ZantrelSDKSlim {
class AnalyticsManager;
class RemoteSettingsManager;
class SDKVersions;
}  // namespace ZantrelSDKSlim

struct GeneralEditor {
    /// The engine's log is on exactly when set; applied by the managers hub when it starts.
    bool IsDebugEnabled = false;
    /// The AppsFlyer service is used only when this is not empty.
    std::string AppsFlyerId;
    std::string GooglePlayId;
    std::string AppStoreId;

    // Editor only.
    std::string IOSBuildLocalFolder;
    bool IsInitialized = false;
    bool IsAdsEnabled = true;
    std::string AppIcon;  // content-relative image paths
    std::string SplashImage;
    bool RefreshSplash = false;
    std::string IOSTeamId;
    std::vector<std::string> IOSTeamIds;  // 10 capital letters and digits each
    std::string BundleIdentifier;
    std::string GameName;
    std::string BuildVersion = "0.1";
    int BuildNumber = 1;
    std::string FacebookAppId;
    std::string FacebookNotes;
    bool SaveFacebookSettings = false;
    bool IsAndroidSigningEnabled = false;
    std::string KeystorePassword;  // secret: from the developer's keychain, never the asset
    std::string KeyAliasName;
    std::string KeyAliasPassword;  // secret
    std::string BuildsFolder;
    std::string AppSpecificPassword01;          // secret
    std::string AppSpecificPassword02;          // secret
    std::vector<std::string> AdsPluginFolders;  // removed when ads are taken out
    std::string ProjectCopyScriptPath;
    bool RewriteFacebookManifest = false;

    /// Opens the app's store page: Utils::OpenUrlStore(GooglePlayId, AppStoreId).
    void OpenAppStoreURL() const;
    /// The iOS build folder followed by "_v<BuildVersion>_<BuildNumber>".
    std::string IOSBuildFullPath() const;

    void Visit(engine::FieldVisitor& v);
};

struct WebToolsEditor {
    bool IsWebToolsEnabled = false;
    bool IsFeedbackEnabled = false;
    int FeedbackQuestionLimit = 3;
    bool IsFeedbackRewardEnabled = false;
    int FeedbackRewardAmount = 100;
    std::string FeedbackRewardCurrency = "GEMS!";

    /// Runs Reset() on the managers hub.
    void ManagersReset() const;

    void Visit(engine::FieldVisitor& v);
};

struct ScreenshotsEditor {
    void Visit(engine::FieldVisitor&) {}
};

struct AdsMediationEditor {
    /// eMediationNetworks bits: 4 ironSource, 8 MAX, 16 SUPERERA.
    int MediationNetworks = 0;
    std::string IronSourceAppIdIOS = "None";
    std::string IronSourceAppIdAndroid = "None";
    std::string MAXSdkKey;
    std::vector<std::string> MAXSdkKeys;  // 86 characters each
    std::string AdMobAppIdAndroid;
    std::string AdMobAppIdIOS;
    std::string MAXBannerIdIOS = "[Please Set]";
    std::string MAXInterstitialIdIOS = "[Please Set]";
    std::string MAXRewardVideoIdIOS = "[Please Set]";
    std::string MAXBannerIdAndroid = "[Please Set]";
    std::string MAXInterstitialIdAndroid = "[Please Set]";
    std::string MAXRewardVideoIdAndroid = "[Please Set]";
    /// A view of the remote value MaxContinueAmount of the hub's remote settings (0 without).
    int MaxContinueAmount() const;

    bool IsIronSourceEnabled() const { return (MediationNetworks & kIronSource) != 0; }
    bool IsMAXEnabled() const { return (MediationNetworks & kMAX) != 0; }
    bool IsSupereraEnabled() const { return (MediationNetworks & kSuperera) != 0; }
    void SetIsIronSourceEnabled(bool on) { SetNetwork(kIronSource, on); }
    void SetIsMAXEnabled(bool on) { SetNetwork(kMAX, on); }
    void SetIsSupereraEnabled(bool on) { SetNetwork(kSuperera, on); }

    bool IsAdMobAndroidIdEmpty() const { return AdMobAppIdAndroid.empty(); }
    bool IsAdMobIOSIdEmpty() const { return AdMobAppIdIOS.empty(); }

    /// The plug-in version list, loaded on each read from the resource "SDKVersions"; nullptr
    /// when the build has none.
    ZantrelSDKSlim::SDKVersions* SDKVersionsList() const;

    void Visit(engine::FieldVisitor& v);

private:
    static constexpr int kIronSource = 4;
    static constexpr int kMAX = 8;
    static constexpr int kSuperera = 16;
    void SetNetwork(int bit, bool on) {
        MediationNetworks = on ? MediationNetworks | bit : MediationNetworks & ~bit;
    }
};

struct RemoteSettingsEditor {
    /// Where the desktop build takes its remote-config values from: a JSON file relative to the
    /// content folder, or an http(s) URL; empty for none. The application starts the client.
    std::string RemoteConfigSource;

    /// A view of the hub's RemoteSettings reference: reads and writes go to the hub.
    engine::Ref<ZantrelSDKSlim::RemoteSettingsManager> RemoteSettingsManager() const;
    void SetRemoteSettingsManager(engine::Ref<ZantrelSDKSlim::RemoteSettingsManager> manager);

    void Visit(engine::FieldVisitor& v) {
        engine::Field(v, "RemoteConfigSource", RemoteConfigSource);
    }
};

struct AnalyticsEditor {
    std::vector<std::string> GameAnalyticsCustomDimensions01{
        "ConfigVersion_0.1",   "ConfigVersion_0.1.0", "ConfigVersion_0.2",
        "ConfigVersion_0.2.0", "ConfigVersion_0.3",   "ConfigVersion_0.3.0"};
    std::vector<std::string> GameAnalyticsCustomDimensions02{"LevelComplete_1", "LevelComplete_2",
                                                             "LevelComplete_3", "LevelComplete_4",
                                                             "LevelComplete_5", "LevelComplete_10"};
    std::vector<std::string> GameAnalyticsCustomDimensions03;
    // Where the desktop build delivers its events, and with which keys. A service whose keys
    // are empty (the shipped state) is sent nothing; Facebook's app id is General.FacebookAppId.
    // The keys sign and authorise the requests and are never logged.
    std::string GameAnalyticsGameKey;
    std::string GameAnalyticsSecretKey;
    std::string GameAnalyticsUrl = "https://api.gameanalytics.com";
    std::string FacebookClientToken;
    std::string FacebookUrl = "https://graph.facebook.com/v21.0";
    /// The GameAnalytics client's selected per-platform game names, and the studio name of each
    /// by index.
    std::vector<std::string> GameAnalyticsGameNames;
    std::vector<std::string> GameAnalyticsStudioNames;
    // Plug-in folders of each service, removed when the service is taken out.
    std::vector<std::string> FirebasePluginFolders;
    std::vector<std::string> GameAnalyticsPluginFolders;
    std::vector<std::string> FacebookPluginFolders;
    std::vector<std::string> AppsFlyerPluginFolders;
    /// A view of the hub's Analytics reference: reads and writes go to the hub. The view is the
    /// reference itself, so that the settings need nothing of analytics, which reads them.
    engine::Ref<ZantrelSDKSlim::AnalyticsManager> AnalyticsManager() const;
    void SetAnalyticsManager(engine::Ref<ZantrelSDKSlim::AnalyticsManager> manager);

    std::string GAIOSName() const { return getGAName("iOS"); }
    std::string GAAndroidName() const { return getGAName("Android"); }
    /// "<game> @ <studio>" of the last game name that contains the platform name (ignoring
    /// case), the studio "None" when it has none; "None" when no game name matches.
    std::string getGAName(std::string_view platform) const;

    /// Both GameAnalytics keys are set.
    bool DeliversToGameAnalytics() const {
        return !GameAnalyticsGameKey.empty() && !GameAnalyticsSecretKey.empty();
    }

    void Visit(engine::FieldVisitor& v);
};

struct RateUsEditor {
    std::vector<int> RateUsLevels{6, 15, 25};
    ZantrelSDKSlim::ePopupMode RateUsPopupMode = ZantrelSDKSlim::ePopupMode::LevelComplete;

    /// The remote value IsRateUsEnabled of the hub's remote settings, not stored in the asset.
    /// Writing sets the remote value's local default and its stored current value. Without a
    /// remote settings manager, reads give the stored value (or the default) and writes are
    /// skipped.
    bool IsRateUsEnabled() const;
    void SetIsRateUsEnabled(bool value);

    void Visit(engine::FieldVisitor& v);
};

struct SyncEditor {
    void Visit(engine::FieldVisitor&) {}
};

class GameSettings : public SingletonAsset<GameSettings> {
    DW_ASSET(GameSettings, "GameSettings")

public:
    GeneralEditor General;
    WebToolsEditor WebTools;
    ScreenshotsEditor Screenshots;
    AdsMediationEditor AdsMediation;
    RemoteSettingsEditor RemoteSettings;
    AnalyticsEditor Analytics;
    RateUsEditor RateUs;
    SyncEditor Sync;

    /// The General fields that would hold passwords, which the asset never keeps.
    static constexpr std::array<std::string_view, 4> k_PasswordFields = {
        "KeystorePassword", "KeyAliasPassword", "AppSpecificPassword01", "AppSpecificPassword02"};

    void Visit(engine::FieldVisitor& v) override;
    /// Drops any password the asset carries, with a warning.
    void OnLoaded() override;
    /// The asset's file `text` with every character of each password and delivery secret
    /// (GameAnalyticsSecretKey, FacebookClientToken) replaced, hex digits by '0' and the rest by
    /// 'x', so that a copy kept elsewhere (a replay) holds none of them yet parses, validates
    /// and loads as the file does: the same lengths, the same offsets, empty values still empty,
    /// even in a file that does not parse.
    static std::string MaskSecrets(std::string text);
};
