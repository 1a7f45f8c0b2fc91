#pragma once
// TreeSwinger: sways every child of its object (the trees) with sine waves. At start each tree
// gets its own frequency, amplitude and wind direction, the settings plus a uniform draw within
// their randomness; each frame every tree's world rotation is written from the game time:
// (maxAngleX * sin(t * speedX), yaw, 0), the yaw swaying as maxAngleY * sin(t * speedY) when
// enableYAxisSwinging is set, else fixed at the tree's direction.

#include <array>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "game/gameplay/SwingingTree.h"

class TreeSwinger : public engine::Component {
    DW_COMPONENT(TreeSwinger, "TreeSwinger")

public:
    /// How an editor shows a setting: its group header, slider range and tooltip.
    struct Setting {
        std::string_view header;
        std::string_view field;
        float min;
        float max;
        std::string_view tooltip;
    };
    static constexpr std::string_view k_SpeedHeader = "Speed settings";
    static constexpr std::string_view k_AngleHeader = "Angle settings";
    static constexpr std::string_view k_DirectionHeader = "Direction settings";
    // clang-format off
    static constexpr std::array<Setting, 10> k_Settings{{
        {k_SpeedHeader, "swingSpeedX", 0.001f, 3, "How fast do the trees swing in the X axis"},
        {k_SpeedHeader, "swingSpeedRandomnessX", 0, 1, "The difference in swing speed of each tree in the X axis"},
        {k_SpeedHeader, "swingSpeedY", 0.001f, 3, "How fast do the trees swing in the Y axis"},
        {k_SpeedHeader, "swingSpeedRandomnessY", 0, 1, "The difference in swing speed of each tree in the Y axis"},
        {k_AngleHeader, "swingMaxAngleX", 0.001f, 20, "How far do the trees swing in the X axis"},
        {k_AngleHeader, "swingMaxAngleRandomnessX", 0.001f, 5, "The difference in how far does each trees swing in the X axis"},
        {k_AngleHeader, "swingMaxAngleY", 0.001f, 180, "How far do the trees swing in the Y axis"},
        {k_AngleHeader, "swingMaxAngleRandomnessY", 0.001f, 15, "The difference in how far does each trees swing in the Y axis"},
        {k_DirectionHeader, "direction", 0, 180, "The \"wind\" direction in angles from standard X axis"},
        {k_DirectionHeader, "directionRandomness", 0, 180, "The \"wind\" direction randomness"},
    }};
    // clang-format on

    /// Radians per second of the sine about X, and how far each tree's may differ.
    float swingSpeedX = 1;
    float swingSpeedRandomnessX = 0;
    float swingSpeedY = 1;
    float swingSpeedRandomnessY = 0;
    /// Degrees.
    float swingMaxAngleX = 5;
    float swingMaxAngleRandomnessX = 0.001f;
    float swingMaxAngleY = 10;
    float swingMaxAngleRandomnessY = 0.001f;
    /// Wind direction, degrees from the X axis, and how far each tree's may differ.
    float direction = 0;
    float directionRandomness = 0;
    /// The trees also sway about the vertical; their direction is then not used.
    bool enableYAxisSwinging = false;
    /// One record per tree, filled at start. Not saved: a copy draws its own.
    std::vector<SwingingTree> trees;
    /// Not read.
    engine::Vec3 swingDirection{0, 0, 0};

    void OnStarted() override;
    void OnFrame() override;
    /// After the settings changed: every tree stands upright again and draws new values.
    void OnValidate();
    void Visit(engine::FieldVisitor& v) override;

private:
    /// Draws the five values of `record` in their fixed order.
    void Draw(SwingingTree& record);
};
