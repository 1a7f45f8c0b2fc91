#pragma once
// Play checks: the bot plays every level alone from a fresh store (PlayLevelWithBot in
// app/ContentValidator.h), one line per level: "level  N (<template>): capsules N, fever spawner
// yes|no, bot S s, N taps", or "NOT FINISHED: <why>" in place of the bot's figures.
//
// Refused, as "level N: <why>": a level the bot loses, does not finish within the time-out, that
// never starts, or during which an error line is logged.

struct ValidationOptions;
class Report;

void PlayEveryLevel(const ValidationOptions& options, Report& report);
