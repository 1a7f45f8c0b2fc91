#pragma once
// Lookups over the node tree that kit components share.

#include <string_view>

#include "engine/core/Transform.h"

namespace ZantrelSDKSlim {

/// The descendant of `parent` named `name`: a direct child of that name if there is one,
/// otherwise the first match in the children's subtrees, taken in child order (each searched the
/// same way). nullptr when there is none.
engine::Transform* FindDeepChild(engine::Transform& parent, std::string_view name);

}  // namespace ZantrelSDKSlim
