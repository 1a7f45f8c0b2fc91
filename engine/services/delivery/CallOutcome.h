#pragma once
// What the delivery made of one call of an analytics client: the rules it broke (and whether
// that kept it back), and the rows it queues.

#include <string>
#include <vector>

#include "engine/services/delivery/QueueDatabase.h"

namespace engine::services {

struct CallOutcome {
    /// How a warning names the call: "design event 'Level:1'".
    std::string subject;
    /// Rules that changed what is sent (a value cut, a parameter left out).
    std::vector<std::string> cut;
    /// The rule that keeps the call from the service; empty when it goes.
    std::string rejected;
    std::vector<QueuedRow> rows;

    void Cut(const std::string& rule) {
        for (const std::string& r : cut)
            if (r == rule) return;
        cut.push_back(rule);
    }
};

}  // namespace engine::services
