/*
 * Wraps the dynamic loader: Open tries each name in turn and gathers the failures in `why`, and
 * Symbol looks up addresses in the handle that loaded.
 */
#include "engine/platform/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

std::optional<SharedLibrary> SharedLibrary::Open(std::initializer_list<std::string> names,
                                                 std::string& why) {
    why.clear();
    for (const std::string& name : names) {
        if (void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL))
            return SharedLibrary(handle, name);
        // dlerror clears its message when read, so it is called once, right after the failure.
        const char* error = ::dlerror();
        if (!why.empty()) why += "; ";
        why += error ? error : "cannot open " + name;
    }
    if (why.empty()) why = "no library named";
    return std::nullopt;
}

void* SharedLibrary::Symbol(const char* name) const {
    return ::dlsym(m_Handle, name);
}

}  // namespace engine
