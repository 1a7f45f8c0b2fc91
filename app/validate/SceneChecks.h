#pragma once
// Game scene checks: what the game scene must hold for levels to be played, judged in a fresh
// world after its first frame (a scene that does not load is reported by the load checks).
//
// Refused, as "Game scene: <what>", in this order:
// - a reference field left unset, but those that may stay empty (read by no operation, optional,
//   or filled at run time; the list is in SceneChecks.cpp);
// - no ZantrelSDKSlim.GameManager (the checks stop there), its Environments not one scenery root
//   per theme, no EventHandlerSC, a disc without a kinematic body, a PlayerHandler or a collider;
// - colliders at the discs' height (GeometryChecks.h);
// - a missing screen ("Screen_Welcome", "Screen_LevelCompleted", "Screen_LevelFailed"), a HUD
//   without its input button or with one not named "Input";
// - birds that miss their end marker (GeometryChecks.h), texts that do not read
//   (ReadabilityChecks.h);
// - no ObjectPooler, or a pool that is not "splash" with a template and a size of 1 to 64;
// - any error line logged.

struct ValidationOptions;
class Report;

/// Returns the discs' footprint radius, which the courses keep clear at their start; 0 when the
/// scene has no discs.
float CheckGameScene(const ValidationOptions& options, Report& report);
