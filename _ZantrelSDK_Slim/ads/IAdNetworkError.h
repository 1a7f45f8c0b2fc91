#pragma once
// IAdNetworkError: one ad failure as the network reports it, a code and a text. Despite its name
// it is a plain record, not an interface. Its text form is "<code> : <description>".

#include <cstdint>
#include <string>

namespace ZantrelSDKSlim {

class IAdNetworkError {
public:
    IAdNetworkError(int errorCode, std::string errorDescription)
        : description(std::move(errorDescription)), code(errorCode) {}

    std::string description;
    std::int32_t code;

    int getErrorCode() const { return code; }
    int getCode() const { return code; }
    const std::string& getDescription() const { return description; }
    std::string ToString() const { return std::to_string(code) + " : " + description; }
};

}  // namespace ZantrelSDKSlim
