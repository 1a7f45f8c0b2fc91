#pragma once
// The game's progress store: the kit's StorageManagerBase plus the game's own values.

#include "_ZantrelSDK_Slim/storage/StorageManagerBase.h"

namespace ZantrelSDKSlim {

class StorageManager : public StorageManagerBase {
    DW_COMPONENT(StorageManager, "ZantrelSDKSlim.StorageManager")

public:
    /// Not persisted; unused by this game.
    int ExtendedVariableNonPersistent = 0;

    /// Key "ExtendedVariablePersistent"; unused by this game.
    int ExtendedVariablePersistent() const;
    void SetExtendedVariablePersistent(int value);

    void Visit(engine::FieldVisitor& v) override;
};

}  // namespace ZantrelSDKSlim
