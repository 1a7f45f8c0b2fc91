#pragma once
// Template: an authored object (a level, an effect, a fever item) kept as data, of which
// Instantiate makes live copies. Loaded from a content file with an "objects" list holding one
// root object, in the same format as a scene file.
//
// A template that a scene or an asset refers to is read from its file on first use (Root), so
// a world that never plays a level never parses it, or ahead of that use on a worker thread when
// asked to (ReadAhead). A file that turns out unusable then gives one error line and a null root,
// and no copies.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>

#include "engine/core/Asset.h"

namespace engine {

class PreparedTemplate;

class Template final : public Asset {
    DW_ASSET(Template, "Template")

public:
    /// The root object's description; null when the file could not be used.
    std::shared_ptr<const nlohmann::json> Root() const {
        if (m_Read) std::exchange(m_Read, nullptr)(const_cast<Template&>(*this));
        return m_Description;
    }
    /// Replaces the description; the template has no prepared form until one is given, and a
    /// read still to come (on first use or ahead) is dropped, so a root set by hand (a live
    /// edit) is never overwritten by the file.
    void SetRoot(std::shared_ptr<const nlohmann::json> root) {
        m_Read = nullptr;
        m_Ahead = nullptr;
        m_Description = std::move(root);
        m_Prepared.reset();
    }
    /// The description made ready for copies (PreparedTemplate.h), which are then built from it;
    /// null when the description has none. The loader prepares what it reads, on the thread that
    /// reads it.
    std::shared_ptr<const PreparedTemplate> Prepared() const {
        Root();
        return m_Prepared;
    }
    void SetPrepared(std::shared_ptr<const PreparedTemplate> prepared) {
        m_Prepared = std::move(prepared);
    }
    /// Name of the root object.
    const std::string& RootName() const {
        Root();
        return m_DescriptionName;
    }
    void SetRootName(std::string n) { m_DescriptionName = std::move(n); }
    /// Root() first calls `read`, which sets the root and its name or logs why it cannot.
    /// ReadAhead() calls `ahead` once before that, which may start the reading elsewhere (a
    /// worker thread) so that `read` finds it done.
    void ReadOnFirstUse(std::function<void(Template&)> read, std::function<void()> ahead = {}) {
        m_Read = std::move(read);
        m_Ahead = std::move(ahead);
    }
    /// Starts reading a template that is read on first use, ahead of that use (for one that
    /// will soon be copied); does nothing for one read already.
    void ReadAhead() {
        if (m_Read && m_Ahead) std::exchange(m_Ahead, nullptr)();
    }

private:
    std::shared_ptr<const nlohmann::json> m_Description;
    std::shared_ptr<const PreparedTemplate> m_Prepared;
    std::string m_DescriptionName;
    mutable std::function<void(Template&)> m_Read;
    std::function<void()> m_Ahead;
};

}  // namespace engine
