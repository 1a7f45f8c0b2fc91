/*
 * Holds the process-wide ready event as a function-local static, so its first caller builds it,
 * whatever the start-up order.
 */
#include "_ZantrelSDK_Slim/remote_settings/FirebaseInitialized.h"

namespace ZantrelSDKSlim {

namespace {

void DoNothing() {}

class FirebaseInitializedEvent : public engine::Event<> {
public:
    FirebaseInitializedEvent() { Add(&DoNothing); }
};

}  // namespace

engine::Event<>& FirebaseInitializedList() {
    static FirebaseInitializedEvent event;
    return event;
}

}  // namespace ZantrelSDKSlim
