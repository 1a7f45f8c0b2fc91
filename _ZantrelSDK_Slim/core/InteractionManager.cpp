#include "_ZantrelSDK_Slim/core/InteractionManager.h"

#include "_ZantrelSDK_Slim/core/RateUsOffer.h"

namespace ZantrelSDKSlim {

void InteractionManager::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    // The popup's type belongs to the menus, above the core: the field takes what offers it.
    engine::FieldByInterface<RateUsOffer>(v, "RateUsPopup", RateUsPopup);
}

}  // namespace ZantrelSDKSlim
