#pragma once
// The shape of the settings that point the analytics delivery at the services, as
// `--validate-content` checks it: the keys' forms, the endpoints, and the custom-dimension lists
// within GameAnalytics' limits.

#include <string>
#include <vector>

class GameSettings;

/// One text per problem, naming the member and never its value (the keys are secrets).
std::vector<std::string> AnalyticsDeliveryProblems(const GameSettings& settings);
