/*
 * Hands the base component's fields, then the rate-us popup reference, to the engine's visitor.
 */
#include "_ZantrelSDK_Slim/core/InteractionManager.h"

#include "_ZantrelSDK_Slim/menus/RateUsPopUp.h"

namespace ZantrelSDKSlim {

void InteractionManager::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "RateUsPopup", RateUsPopup);
}

}  // namespace ZantrelSDKSlim
