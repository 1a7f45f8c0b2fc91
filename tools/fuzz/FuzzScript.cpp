// Input scripts from arbitrary bytes: parsed as the runner parses --script files.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParsedScript s = ParseScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (s.error) (void)s.error->ToString();
    for (const ScriptAction& a : s.actions)
        (void)ScriptActionName(a.kind);
    return 0;
}
