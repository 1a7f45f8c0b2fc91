#pragma once
// GameConfig: the game's tuning asset, loaded once from resources/GameConfig.json and read
// everywhere as GameConfig::Instance(). Nothing in the game writes to it; live tuning in a window
// run replaces all its values at once between frames and raises OnTuningChanged.
//
// Every group exists from construction, so no group is ever missing. The lists the gameplay
// indexes (levels, camera presets, theme arrays) are checked when the asset is loaded: a short
// list is one error line naming it. Lookups by index go through the At functions below, which
// log and return a safe value for an index past the end instead of reading out of bounds.

#include <optional>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/core/EventAccess.h"
#include "_ZantrelSDK_Slim/core/SingletonAsset.h"
#include "engine/core/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Template.h"

struct DebugVariablesEditor {
    /// Debug flag; no game operation reads it.
    bool GodMode = false;
    bool m_DebugMode = false;

    /// True only in a development build with m_DebugMode set.
    bool DebugMode() const;

    void Visit(engine::FieldVisitor& v);
};

struct InputVariablesEditor {
    void Visit(engine::FieldVisitor&) {}
};

struct GamePlayVariablesEditor {
    /// Degrees per second of the swinging disc.
    int RotateSpeed = 0;
    /// A bird's forward speed is an integer drawn from [start, end), world units per second.
    int BirdMovementRandomStartSpeed = 0;
    int BirdMovementRandomEndSpeed = 0;
    /// World units along x between the discs at the start of a level.
    float DiscDistance = 0;
    /// Seconds the end screens hold before they close.
    float ScreenTransitionDuration = 0;
    /// Degrees per second about a fever item's own forward axis.
    float FeverItemRotationSpeed = 0;
    /// Seconds.
    float FeverModeDuration = 0;
    /// Per theme (index 0, 1, 2).
    std::vector<engine::Color> ThemeActiveColor;
    std::vector<engine::Color> ThemeNextColor;
    /// Per theme: scenery marked "active" and "next" takes these; a touched capsule's marker
    /// takes the "next" one.
    std::vector<engine::Ref<engine::Material>> ThemeActiveMaterial;
    std::vector<engine::Ref<engine::Material>> ThemeNextColorMaterial;

    /// The theme's colours; white after an error line when the theme has no entry.
    engine::Color ThemeActiveColorAt(int i_Theme) const;
    engine::Color ThemeNextColorAt(int i_Theme) const;
    /// The theme's materials; null after an error line when the theme has no entry.
    engine::Material* ThemeActiveMaterialAt(int i_Theme) const;
    engine::Material* ThemeNextColorMaterialAt(int i_Theme) const;

    void Visit(engine::FieldVisitor& v);
};

struct LevelsVariablesEditor {
    struct LevelsVariableEditor {
        engine::Ref<engine::Template> LevelGO;
        void Visit(engine::FieldVisitor& v);
    };

    /// In play order; the game uses the first 14 entries.
    std::vector<LevelsVariableEditor> LevelList;

    /// The template of entry `i_Entry`; null after an error line when there is none.
    engine::Template* LevelAt(int i_Entry) const;

    void Visit(engine::FieldVisitor& v);
};

struct HUDVariablesEditor {
    void Visit(engine::FieldVisitor&) {}
};

struct PlayerVariablesEditor {
    void Visit(engine::FieldVisitor&) {}
};

struct CameraVariablesEditor {
    struct CameraVariableEditor {
        /// Offset from the followed disc, world units.
        engine::Vec3 pos{0, 0, 0};
        engine::Quat rot{1, 0, 0, 0};
        void Visit(engine::FieldVisitor& v);
    };

    /// Selected by index; the camera uses presets 0 to 5.
    std::vector<CameraVariableEditor> m_CameraVariablesEditor;

    /// Preset `i_Index`; a zero offset with no rotation after an error line when there is none.
    CameraVariableEditor PresetAt(int i_Index) const;

    void Visit(engine::FieldVisitor& v);
};

struct ResolutionsData {
    struct ResolutionData {
        std::string Name;
        int Width = 0;
        int Height = 0;
        float DPI = 0;

        /// "<Width>, <Height>, <DPI>", the DPI in its shortest decimal form.
        std::string NameLabel() const;
        /// "<Name> <NameLabel>".
        std::string ToString() const;
        void Visit(engine::FieldVisitor& v);
    };

    std::vector<ResolutionData> m_ResolutionDatas;
    bool IsDebugEnabled = true;

    /// The first entry of that size in either orientation, or null.
    const ResolutionData* GetResolutionData(int i_Width, int i_Height) const;

    void Visit(engine::FieldVisitor& v);
};

class GameConfig : public SingletonAsset<GameConfig> {
    DW_ASSET(GameConfig, "GameConfig")

public:
    /// How many entries the gameplay indexes into.
    static constexpr int k_LevelCount = 14;
    static constexpr int k_CameraPresetCount = 6;
    static constexpr int k_ThemeCount = 3;

    DebugVariablesEditor Debug;
    InputVariablesEditor Input;
    GamePlayVariablesEditor GamePlay;
    LevelsVariablesEditor Levels;
    HUDVariablesEditor HUD;
    PlayerVariablesEditor Player;
    CameraVariablesEditor Camera;
    ::ResolutionsData ResolutionsData;

    void Visit(engine::FieldVisitor& v) override;
    void OnLoaded() override;
    /// Heard after a live edit replaced the values (app/live/TuningEdits.h), so that what the
    /// game copied from them once (the controller's swing speed) is copied again at once.
    static ZantrelSDKSlim::EventAccess<> OnTuningChanged();
    /// Raises OnTuningChanged.
    static void TuningChanged();
    /// One text per list that is shorter than the gameplay needs; empty when all are long enough.
    std::vector<std::string> ShortLists() const;
};
