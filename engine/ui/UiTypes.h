#pragma once
// Registers the interface components by their full names: "Canvas", "UiRect", "Image", "Text",
// "Button", "Slider".

#include "engine/core/TypeRegistry.h"

namespace engine {

void RegisterUiTypes(TypeRegistry& types);

}  // namespace engine
