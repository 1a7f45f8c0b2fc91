/*
 * Finds the window module beside the running executable and wraps the presenter it makes in an
 * owning pointer. The lookup runs on the first request only; later requests reuse the entry point
 * it found or the failure text it left.
 */
#include "app/WindowModule.h"

#include <filesystem>

#include "engine/platform/SharedLibrary.h"

namespace fs = std::filesystem;

namespace {

using Entry = Presenter* (*)(GameHost&, const RunOptions&, bool, std::string&);

/// The module's entry point, looked up once; null with `why` set when it cannot be loaded.
Entry LoadEntry(std::string& why) {
    // Static like `entry`, because the lambda that fills it runs once: a second call after a
    // failure still has the reason to copy.
    static std::string error;
    static const Entry entry = [] {
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        const fs::path module = (ec ? fs::path() : self.parent_path()) / "discwalk-window.so";
        Entry found = nullptr;
        if (auto lib = engine::SharedLibrary::Open({module.string()}, error))
            lib->Load(found, "DwOpenGlPresenter", error);
        else
            error = "cannot load the window module: " + error;
        return found;
    }();
    why = error;
    return entry;
}

}  // namespace

std::unique_ptr<Presenter> OpenModulePresenter(GameHost& host, const RunOptions& options,
                                               bool window, std::string& error) {
    Entry entry = LoadEntry(error);
    if (!entry) return nullptr;
    return std::unique_ptr<Presenter>(entry(host, options, window, error));
}
