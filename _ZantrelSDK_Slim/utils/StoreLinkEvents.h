#pragma once
// Where the store links (Utils::OpenUrlStore, OpenCrossPromoUrlStore) report the pages they
// open. The hub's analytics manager implements it; the links reach it through the hub's
// Analytics reference, so that the utilities need nothing of analytics, which uses them.

#include <string>

namespace ZantrelSDKSlim {

class StoreLinkEvents {
public:
    /// Sends the event `i_Event` with the store id as its action, label "None" and value 0.
    virtual void LogStoreLinkEvent(const std::string& i_Event, const std::string& i_StoreId) = 0;

protected:
    ~StoreLinkEvents() = default;
};

}  // namespace ZantrelSDKSlim
