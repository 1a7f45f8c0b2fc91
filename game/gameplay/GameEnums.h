#pragma once
// The game's small shared enumerations.

/// Physics layer names of the project; none in this game.
enum class eLayers {};

/// Object tags of the project; none in this game. The game's own tag checks use literals.
enum class eTags {};

/// Keys of the kit's pooled-object lists.
enum class ePoolType { PerProject = 0 };

/// Integer ids by which tweens can be found and stopped together.
struct TweenIds {
    static constexpr int Example = 1;
};
