#pragma once
// The remote-config (Firebase) client's ready signal. The analytics manager raises it once the
// client reports ready and hands it to listeners as AnalyticsManagerBase::
// OnFirebaseInitializedEvent(); the remote settings manager starts its fetch on it.
//
// The list lives here, below analytics, because analytics reads the remote values: the remote
// settings manager can listen to it without knowing analytics. It starts with a handler that
// does nothing; listeners may join or leave from any thread.

#include "engine/core/Event.h"

namespace ZantrelSDKSlim {

/// The one list, built on first use.
engine::Event<>& FirebaseInitializedList();

}  // namespace ZantrelSDKSlim
