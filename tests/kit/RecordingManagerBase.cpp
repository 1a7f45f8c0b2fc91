// Deliberately without RecordingManager.h: the base's vtable, and with it every virtual of
// Singleton<RecordingManager>, is emitted here with RecordingManager incomplete.
#include "tests/kit/RecordingManagerBase.h"

namespace kit_test {

void RecordingManagerBase::OnAwakeEvent() {
    Singleton<RecordingManager>::OnAwakeEvent();
    ++AwakeCount;
}

}  // namespace kit_test
