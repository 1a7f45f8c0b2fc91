/*
 * Fills the registry it is given with one call per component class and keeps no state; a new
 * interface component needs its own line.
 */
#include "engine/ui/UiTypes.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"

namespace engine {

void RegisterUiTypes(TypeRegistry& types) {
    types.RegisterComponent<Canvas>();
    types.RegisterComponent<UiRect>();
    types.RegisterComponent<Image>();
    types.RegisterComponent<Text>();
    types.RegisterComponent<Button>();
    types.RegisterComponent<Slider>();
}

}  // namespace engine
