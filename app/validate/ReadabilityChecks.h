#pragma once
// Readability checks: every text of the game scene reads against what shows behind it, in every
// theme.
//
// The scene is dressed in each theme in turn (the game manager's tints, the texts' theme colours)
// and every text of every root canvas, laid out at the reference resolution 1080 x 1920, is
// judged at its centre against the theme's "Ground" with every image drawn before it across that
// point laid over it (an image a screen fades in from invisible counts at full strength). The
// contrast ratio must reach 4.5 (WCAG AA for body text). Left out: empty texts, texts fainter
// than half strength (shadow copies) and the camera's debug label. The theme shown at the start
// is put back afterwards.
//
// Refused: a theme whose scenery has no "Ground"; a text below the ratio, as "text '<path>'
// #RRGGBB over <what> (#RRGGBB) in theme N: contrast R, needs 4.50".

namespace engine {
class World;
}
namespace ZantrelSDKSlim {
class GameManager;
}
class Report;

void CheckReadability(engine::World& world, ZantrelSDKSlim::GameManager& game, Report& report);
