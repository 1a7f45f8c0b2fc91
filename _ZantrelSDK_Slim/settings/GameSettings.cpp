/*
 * Implements the groups of one settings asset: their serialization, and accessors that reach from
 * the asset into the running game. The Visit methods hand the fields to a visitor by name, and
 * GameSettings::Visit nests the groups under their own names. Several accessors go through the
 * Managers hub at each call and keep no pointer, so they also work when no hub exists, with a
 * fallback value or no effect. Passwords are cleared after loading, and MaskSecrets blanks secret
 * values in text that holds the settings as JSON.
 */
#include "_ZantrelSDK_Slim/settings/GameSettings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "_ZantrelSDK_Slim/settings/SDKVersions.h"
#include "_ZantrelSDK_Slim/utils/Utils.h"
#include "engine/core/World.h"

using engine::Field;

namespace {

// Works byte by byte, so in the default C locale only the letters A to Z change. The cast to
// unsigned char is needed because tolower is undefined for negative values.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

// GeneralEditor ----------------------------------------------------------------------------------

std::string GeneralEditor::IOSBuildFullPath() const {
    // The version and number are added straight to the folder text, with no separator of its own:
    // "Builds/Game", "1.2" and 7 give "Builds/Game_v1.2_7".
    return IOSBuildLocalFolder + "_v" + BuildVersion + "_" + std::to_string(BuildNumber);
}

// The quoted names are the serialized form, so renaming one cuts the field off from data saved
// under the old name. The passwords are visited too, which lets a password left in an asset reach
// its member, where OnLoaded finds and clears it.
void GeneralEditor::Visit(engine::FieldVisitor& v) {
    Field(v, "IsDebugEnabled", IsDebugEnabled);
    Field(v, "AppsFlyerId", AppsFlyerId);
    Field(v, "GooglePlayId", GooglePlayId);
    Field(v, "AppStoreId", AppStoreId);
    Field(v, "IOSBuildLocalFolder", IOSBuildLocalFolder);
    Field(v, "IsInitialized", IsInitialized);
    Field(v, "IsAdsEnabled", IsAdsEnabled);
    Field(v, "AppIcon", AppIcon);
    Field(v, "SplashImage", SplashImage);
    Field(v, "RefreshSplash", RefreshSplash);
    Field(v, "IOSTeamId", IOSTeamId);
    Field(v, "IOSTeamIds", IOSTeamIds);
    Field(v, "BundleIdentifier", BundleIdentifier);
    Field(v, "GameName", GameName);
    Field(v, "BuildVersion", BuildVersion);
    Field(v, "BuildNumber", BuildNumber);
    Field(v, "FacebookAppId", FacebookAppId);
    Field(v, "FacebookNotes", FacebookNotes);
    Field(v, "SaveFacebookSettings", SaveFacebookSettings);
    Field(v, "IsAndroidSigningEnabled", IsAndroidSigningEnabled);
    Field(v, "KeystorePassword", KeystorePassword);
    Field(v, "KeyAliasName", KeyAliasName);
    Field(v, "KeyAliasPassword", KeyAliasPassword);
    Field(v, "BuildsFolder", BuildsFolder);
    Field(v, "AppSpecificPassword01", AppSpecificPassword01);
    Field(v, "AppSpecificPassword02", AppSpecificPassword02);
    Field(v, "AdsPluginFolders", AdsPluginFolders);
    Field(v, "ProjectCopyScriptPath", ProjectCopyScriptPath);
    Field(v, "RewriteFacebookManifest", RewriteFacebookManifest);
}

void GeneralEditor::OpenAppStoreURL() const {
    ZantrelSDKSlim::Utils::OpenUrlStore(GooglePlayId, AppStoreId);
}

// WebToolsEditor ---------------------------------------------------------------------------------

void WebToolsEditor::ManagersReset() const {
    // Does nothing when there is no hub, as in a tool that runs without the game's scene.
    if (ZantrelSDKSlim::Managers* hub = ZantrelSDKSlim::Managers::Instance()) hub->Reset();
}

void WebToolsEditor::Visit(engine::FieldVisitor& v) {
    Field(v, "IsWebToolsEnabled", IsWebToolsEnabled);
    Field(v, "IsFeedbackEnabled", IsFeedbackEnabled);
    Field(v, "FeedbackQuestionLimit", FeedbackQuestionLimit);
    Field(v, "IsFeedbackRewardEnabled", IsFeedbackRewardEnabled);
    Field(v, "FeedbackRewardAmount", FeedbackRewardAmount);
    Field(v, "FeedbackRewardCurrency", FeedbackRewardCurrency);
}

// AdsMediationEditor -----------------------------------------------------------------------------

ZantrelSDKSlim::SDKVersions* AdsMediationEditor::SDKVersionsList() const {
    // Null without a current world or when no such asset is found. With several, the first one
    // loaded is used.
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    auto loaded = world->LoadResources<ZantrelSDKSlim::SDKVersions>();
    return loaded.empty() ? nullptr : loaded.front();
}

// Gives 0 when the hub or its manager is missing, which is not the remote value's own local
// default of 1. Otherwise the preference store is read on every call, so a fetched value shows at
// once.
int AdsMediationEditor::MaxContinueAmount() const {
    ZantrelSDKSlim::Managers* hub = ZantrelSDKSlim::Managers::Instance();
    if (!hub || !hub->RemoteSettings) return 0;
    return hub->RemoteSettings->FirebaseRemoteConfig.MaxContinueAmount.Value();
}

void AdsMediationEditor::Visit(engine::FieldVisitor& v) {
    Field(v, "MediationNetworks", MediationNetworks);
    Field(v, "IronSourceAppIdIOS", IronSourceAppIdIOS);
    Field(v, "IronSourceAppIdAndroid", IronSourceAppIdAndroid);
    Field(v, "MAXSdkKey", MAXSdkKey);
    Field(v, "MAXSdkKeys", MAXSdkKeys);
    Field(v, "AdMobAppIdAndroid", AdMobAppIdAndroid);
    Field(v, "AdMobAppIdIOS", AdMobAppIdIOS);
    Field(v, "MAXBannerIdIOS", MAXBannerIdIOS);
    Field(v, "MAXInterstitialIdIOS", MAXInterstitialIdIOS);
    Field(v, "MAXRewardVideoIdIOS", MAXRewardVideoIdIOS);
    Field(v, "MAXBannerIdAndroid", MAXBannerIdAndroid);
    Field(v, "MAXInterstitialIdAndroid", MAXInterstitialIdAndroid);
    Field(v, "MAXRewardVideoIdAndroid", MAXRewardVideoIdAndroid);
}

// RemoteSettingsEditor ---------------------------------------------------------------------------

engine::Ref<ZantrelSDKSlim::RemoteSettingsManager> RemoteSettingsEditor::RemoteSettingsManager()
    const {
    ZantrelSDKSlim::Managers* hub = ZantrelSDKSlim::Managers::Instance();
    // Callers must test the result: it is null without a hub, and also when the hub has no manager
    // set.
    return hub ? hub->RemoteSettings : nullptr;
}

void RemoteSettingsEditor::SetRemoteSettingsManager(
    engine::Ref<ZantrelSDKSlim::RemoteSettingsManager> manager) {
    // Without a hub the given manager is dropped and not remembered for later.
    if (ZantrelSDKSlim::Managers* hub = ZantrelSDKSlim::Managers::Instance())
        hub->RemoteSettings = manager;
}

// AnalyticsEditor --------------------------------------------------------------------------------

std::string AnalyticsEditor::getGAName(std::string_view platform) const {
    // Finds the platform text anywhere in a game name, ignoring case, and pairs the game with the
    // studio at the same index. The loop does not stop at a match, so the last one wins. With
    // games "Run iOS", "Run Android", "Run iOS 2" and studios "A", "B", the platform "ios" first
    // gives "Run iOS @ A" and ends as "Run iOS 2 @ None", as there is no third studio. No match
    // gives "None"; an empty platform matches every game.
    std::string result = "None";
    const std::string needle = Lower(platform);
    for (size_t i = 0; i < GameAnalyticsGameNames.size(); ++i) {
        const std::string& game = GameAnalyticsGameNames[i];
        if (Lower(game).find(needle) == std::string::npos) continue;
        result = game + " @ " +
                 (i < GameAnalyticsStudioNames.size() ? GameAnalyticsStudioNames[i] : "None");
    }
    return result;
}

engine::Ref<ZantrelSDKSlim::AnalyticsManager> AnalyticsEditor::AnalyticsManager() const {
    ZantrelSDKSlim::Managers* hub = ZantrelSDKSlim::Managers::Instance();
    return hub ? hub->Analytics : nullptr;
}

// Writes to the hub, not to this asset, so the assignment is not part of what Visit serializes.
void AnalyticsEditor::SetAnalyticsManager(engine::Ref<ZantrelSDKSlim::AnalyticsManager> manager) {
    if (ZantrelSDKSlim::Managers* hub = ZantrelSDKSlim::Managers::Instance())
        hub->Analytics = manager;
}

// The three dimension lists, the keys and the URLs are the members that AnalyticsDeliveryProblems
// checks, and its messages use these same names.
void AnalyticsEditor::Visit(engine::FieldVisitor& v) {
    Field(v, "GameAnalyticsCustomDimensions01", GameAnalyticsCustomDimensions01);
    Field(v, "GameAnalyticsCustomDimensions02", GameAnalyticsCustomDimensions02);
    Field(v, "GameAnalyticsCustomDimensions03", GameAnalyticsCustomDimensions03);
    Field(v, "GameAnalyticsGameKey", GameAnalyticsGameKey);
    Field(v, "GameAnalyticsSecretKey", GameAnalyticsSecretKey);
    Field(v, "GameAnalyticsUrl", GameAnalyticsUrl);
    Field(v, "FacebookClientToken", FacebookClientToken);
    Field(v, "FacebookUrl", FacebookUrl);
    Field(v, "GameAnalyticsGameNames", GameAnalyticsGameNames);
    Field(v, "GameAnalyticsStudioNames", GameAnalyticsStudioNames);
    Field(v, "FirebasePluginFolders", FirebasePluginFolders);
    Field(v, "GameAnalyticsPluginFolders", GameAnalyticsPluginFolders);
    Field(v, "FacebookPluginFolders", FacebookPluginFolders);
    Field(v, "AppsFlyerPluginFolders", AppsFlyerPluginFolders);
}

// RateUsEditor -----------------------------------------------------------------------------------

namespace {

// Folds a missing hub and an unset manager into one null, so the two methods below need a single
// test.
ZantrelSDKSlim::RemoteSettingsManager* HubRemoteSettings() {
    ZantrelSDKSlim::Managers* hub = ZantrelSDKSlim::Managers::Instance();
    return hub ? hub->RemoteSettings.Get() : nullptr;
}

}  // namespace

bool RateUsEditor::IsRateUsEnabled() const {
    if (ZantrelSDKSlim::RemoteSettingsManager* remote = HubRemoteSettings())
        return remote->FirebaseRemoteConfig.IsRateUsEnabled.Value();
    // Without a manager, a temporary set of remote values answers. It reads the same preference
    // store under the same key, so a value stored by an earlier run still counts before the local
    // default does.
    return ZantrelSDKSlim::FirebaseRemoteConfig().IsRateUsEnabled.Value();
}

// Replaces the default in memory and, through the true argument, writes the value to the
// preference store, where it outlasts this run. Without a manager nothing changes.
void RateUsEditor::SetIsRateUsEnabled(bool value) {
    if (ZantrelSDKSlim::RemoteSettingsManager* remote = HubRemoteSettings())
        remote->FirebaseRemoteConfig.IsRateUsEnabled.SetToDefaultValue(value, true);
}

void RateUsEditor::Visit(engine::FieldVisitor& v) {
    Field(v, "RateUsLevels", RateUsLevels);
    Field(v, "RateUsPopupMode", RateUsPopupMode);
}

// GameSettings -----------------------------------------------------------------------------------

void GameSettings::Visit(engine::FieldVisitor& v) {
    Asset::Visit(v);
    Field(v, "General", General);
    Field(v, "WebTools", WebTools);
    Field(v, "Screenshots", Screenshots);
    Field(v, "AdsMediation", AdsMediation);
    Field(v, "RemoteSettings", RemoteSettings);
    Field(v, "Analytics", Analytics);
    Field(v, "RateUs", RateUs);
    Field(v, "Sync", Sync);
}

void GameSettings::OnLoaded() {
    // Paired by index with k_PasswordFields, so both lists must keep the same order; a name added
    // there without a string here would read past the end of this array.
    std::string* values[] = {&General.KeystorePassword, &General.KeyAliasPassword,
                             &General.AppSpecificPassword01, &General.AppSpecificPassword02};
    engine::World* world = engine::World::Current();
    for (size_t i = 0; i < k_PasswordFields.size(); ++i) {
        if (values[i]->empty()) continue;
        // Cleared whether or not there is a world; only the warning needs one for its log. The
        // warning names the field and the asset but leaves out the password.
        values[i]->clear();
        if (world)
            world->GetLog().Warning("GameSettings: " + std::string(k_PasswordFields[i]) +
                                    " is set in the asset '" + Path() +
                                    "'; passwords come from the developer's keychain, never the "
                                    "asset. Ignored.");
    }
}

// Works on its own copy and overwrites characters one for one, so the length and the JSON
// structure stay as they were. Hexadecimal digits become '0' and other characters 'x': a
// FacebookClientToken of "a1-z" turns into "00xx". A key of 40 hexadecimal digits becomes 40
// zeros, which still passes the form check in AnalyticsDeliveryProblems.
std::string GameSettings::MaskSecrets(std::string text) {
    static constexpr std::string_view kDeliveryKeys[] = {"GameAnalyticsSecretKey",
                                                         "FacebookClientToken"};
    auto maskValuesOf = [&text](std::string_view field) {
        // The quotes are part of the search, so a longer member name that merely contains this one
        // does not match.
        const std::string quoted = "\"" + std::string(field) + "\"";
        for (size_t at = text.find(quoted); at != std::string::npos;
             at = text.find(quoted, at + 1)) {
            size_t i = text.find_first_not_of(" \t\r\n", at + quoted.size());
            // A quoted name with no colon after it is not a member name, for instance when it
            // stands as a value in a list.
            if (i == std::string::npos || text[i] != ':') continue;
            i = text.find_first_not_of(" \t\r\n", i + 1);
            // A value that is not a string, such as null or a number, is left as it is.
            if (i == std::string::npos || text[i] != '"') continue;
            // The string's characters, escapes included, up to its closing quote or the end.
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // The backslash is masked here and the character after it by the next line, so an
                // escaped quote does not end the string early: a\"b becomes 0xx0. A lone backslash
                // at the very end of the text is masked by the next line alone.
                if (text[i] == '\\' && i + 1 < text.size()) text[i++] = 'x';
                text[i] = std::isxdigit(static_cast<unsigned char>(text[i])) ? '0' : 'x';
            }
        }
    };
    for (std::string_view field : k_PasswordFields)
        maskValuesOf(field);
    for (std::string_view field : kDeliveryKeys)
        maskValuesOf(field);
    return text;
}
