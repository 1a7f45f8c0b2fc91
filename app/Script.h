#pragma once
// Scripted input of a headless run, read from a text file of lines "<seconds> <action>":
//
//   # the first level, by hand
//   0.5   click Canvas/Screen_Welcome/Play
//   2.25  tap
//   3     key LeftShift+R
//   4     quit
//
// - `#` starts a comment, to the end of the line; blank lines are skipped.
// - Seconds: a plain non-negative decimal number of run time (0, 2, 1.25), at most 1e9.
// - Actions: `tap` (pointer down and up at the screen centre in one frame), `down`, `up`,
//   `key <Name>[+<Name>...]` (key names as in engine/input/Keys.h; with several, the last is
//   tapped while the others are held for that frame), `click <object path>` (the rest of the
//   line is the path, spaces included), `pause`, `resume`, `quit`.
// - Lines may come in any order; actions run in time order, ties in file order.
// The whole file is read before the run starts, and the first line that does not parse stops
// it, with its line number.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Keys.h"

enum class ScriptActionKind { Tap, Down, Up, Key, Click, Pause, Resume, Quit };

struct ScriptAction {
    /// 1-based line in the file.
    int line = 0;
    double seconds = 0;
    ScriptActionKind kind = ScriptActionKind::Tap;
    /// Key: the keys held for the frame, the tapped one last.
    std::vector<engine::Key> keys;
    /// Click: the object path ("Canvas/HUD/Input").
    std::string path;
};

struct ScriptError {
    int line = 0;
    std::string message;
    /// "line <n>: <message>".
    std::string ToString() const;
};

struct ParsedScript {
    /// In time order.
    std::vector<ScriptAction> actions;
    std::optional<ScriptError> error;
};

ParsedScript ParseScript(std::string_view text);
/// A file that cannot be read is an error of line 0.
ParsedScript LoadScript(const std::filesystem::path& file);

std::string_view ScriptActionName(ScriptActionKind kind);

/// A time as scripts and options write it: a plain non-negative decimal ("0", "2", "1.25") of
/// at most kMaxRunSeconds; nothing for anything else ("nan", "inf", "1e3", "0x10", "-1").
inline constexpr double kMaxRunSeconds = 1e9;
std::optional<double> ParsePlainSeconds(std::string_view word);
