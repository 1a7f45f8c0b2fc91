#pragma once
// Facebook's side of the delivery (App Events on the Graph API): the calls of the client turned
// into queued events and user properties, and the requests that send them.
//
// Rules:
// - LogAppEvent -> one custom event {"_eventName", "_logTime" (Unix seconds), the parameters};
//   a valueToSum goes as "_valueToSum". UpdateUserProperties -> one user's properties
//   {"user_unique_id" (the last SetUserId, else the install's id), "custom_data"}.
// - The rules (PublishedRules.h) are applied before anything is queued: a name that breaks
//   them is not sent (the event, or the one parameter or property), more than 25 parameters
//   keep the first 25, a text over 100 characters is cut to 100, and an event name beyond the
//   app's first 1,000 is not sent. The names seen are kept in the queue across launches.
// - The requests are form-encoded POSTs to {url}/{app id}/activities (event CUSTOM_APP_EVENTS,
//   custom_events, anon_id, application_tracking_enabled 1, advertiser_tracking_enabled 0) and
//   {url}/{app id}/user_properties (data); each carries access_token "{app id}|{client token}"
//   in its body, never in the URL.
// - Used by the delivery's writer thread only (the requests by its sender).

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/HttpPost.h"
#include "engine/services/ServiceCall.h"
#include "engine/services/delivery/CallOutcome.h"
#include "engine/services/delivery/DeliveryConfig.h"

namespace engine::services {

class FacebookEvents {
public:
    static constexpr const char* kService = "Facebook";

    FacebookEvents(const DeliveryDevice& device, QueueDatabase& queue);

    void Take(const ServiceCall& call, int64_t unixSeconds, CallOutcome& out);
    /// The state changed since the last TakeState.
    RuleState TakeState();

    static HttpPostRequest ActivitiesRequest(const FacebookTarget& target,
                                             const DeliveryDevice& device,
                                             const std::vector<QueueDatabase::Row>& rows);
    static HttpPostRequest UserPropertiesRequest(const FacebookTarget& target,
                                                 const std::vector<QueueDatabase::Row>& rows);
    /// `text` percent-encoded for a form body: only letters, digits and -._~ stay.
    static std::string FormEscape(std::string_view text);

private:
    void TakeEvent(const ServiceCall& call, int64_t unixSeconds, CallOutcome& out);
    void TakeProperties(const ServiceCall& call, int64_t unixSeconds, CallOutcome& out);

    std::string m_UserId;
    std::set<std::string> m_EventNames;
    RuleState m_Changed;
};

}  // namespace engine::services
