#pragma once
// SharedLibrary: a system library opened while the program runs, for the pieces a run may never
// use (FFmpeg for the video decoder, libcurl for HTTP, the window). A run that does not need
// them does not pay for loading them at start.
//
// Rules:
// - Open tries the names in order (sonames such as "libcurl.so.4", or paths) and keeps the first
//   that loads, with every symbol resolved at once; a library that cannot be opened is an error
//   text, never an exception.
// - An opened library stays loaded until the process ends: objects made by its code (a window,
//   a sound device in the world's services) may outlive whoever opened it.
// - LoadSymbols fills a table of entry points; it names the first one that is missing.

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace engine {

class SharedLibrary {
public:
    /// The first of `names` that loads, or nothing with `why` saying what the loader said.
    static std::optional<SharedLibrary> Open(std::initializer_list<std::string> names,
                                             std::string& why);

    /// The address of `name` in this library or the ones it depends on; null when missing.
    void* Symbol(const char* name) const;

    /// Sets `entry` to the symbol `name`; false with `why` naming it when missing.
    template <class F>
    bool Load(F*& entry, const char* name, std::string& why) const {
        entry = reinterpret_cast<F*>(Symbol(name));
        if (!entry) why = std::string("no entry point '") + name + "' in " + m_Name;
        return entry != nullptr;
    }

    const std::string& Name() const { return m_Name; }

private:
    SharedLibrary(void* handle, std::string name) : m_Handle(handle), m_Name(std::move(name)) {}
    void* m_Handle;
    std::string m_Name;
};

}  // namespace engine
