/*
 * Adds two ints to the base store: one goes to Prefs on each call, the other is a plain member
 * that Visit reports after the base's fields.
 */
#include "_ZantrelSDK_Slim/storage/StorageManager.h"

#include "_ZantrelSDK_Slim/storage/Prefs.h"

namespace ZantrelSDKSlim {

namespace {
constexpr const char* kExtendedVariablePersistent = "ExtendedVariablePersistent";
}

int StorageManager::ExtendedVariablePersistent() const {
    return Prefs::GetInt(kExtendedVariablePersistent, 0);
}

void StorageManager::SetExtendedVariablePersistent(int value) {
    Prefs::SetInt(kExtendedVariablePersistent, value);
}

void StorageManager::Visit(engine::FieldVisitor& v) {
    StorageManagerBase::Visit(v);
    engine::Field(v, "ExtendedVariableNonPersistent", ExtendedVariableNonPersistent);
}

}  // namespace ZantrelSDKSlim
