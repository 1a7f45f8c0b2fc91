#pragma once
// Prebaking a scene file in place, as an editor does before saving: every object that carries an
// object pool (PoolManager) or an exploding object (ExplodingObjectBase) is built in an edit-mode
// world, its prebake step runs (Prebake, SetRefs), and its subtree is written back in the file's
// place with what that step made. The rest of the file keeps its text when it is in the content's
// layout (SceneJsonStyle.h); a file with nothing to prebake is not written at all.
//
// Rules:
// - The scene path is relative to the content folder and must stay inside it.
// - A prebaked subtree must refer to nothing outside itself (assets are fine): such an object is
//   reported and the file is not written.
// - Ids of the rewritten subtree: the root keeps its own; objects that others refer to get
//   "<root id or name>.<n>"; the rest have none. Values the loader would give anyway (identity
//   poses, default tags, empty lists) are left out.
// - Running it twice gives the same file.

#include <filesystem>
#include <string>
#include <vector>

namespace prebake {

struct PrebakeReport {
    bool ok = false;
    /// Objects rewritten, by name.
    std::vector<std::string> prebaked;
    /// Problems (log errors of the edit-mode world included), one per line.
    std::vector<std::string> errors;
};

PrebakeReport PrebakeSceneFile(const std::filesystem::path& contentRoot,
                               const std::string& scenePath);

}  // namespace prebake
