#pragma once
// SDKVersions: the plug-in version the kit expects and the list of integrated service SDKs
// (editor use; the running game does not read it). Loaded from the resource "SDKVersions".

#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

namespace ZantrelSDKSlim {

struct SDKVersionInfo {
    std::string Name;
    std::string Version;
    std::string URL;

    /// Opens URL through the platform's URL opener (recorded, not opened, in headless runs).
    void Open() const;

    void Visit(engine::FieldVisitor& v) {
        engine::Field(v, "Name", Name);
        engine::Field(v, "Version", Version);
        engine::Field(v, "URL", URL);
    }
};

class SDKVersions : public engine::Asset {
    DW_ASSET(SDKVersions, "ZantrelSDKSlim.SDKVersions")

public:
    /// The plug-in version the kit expects.
    float PluginsVersion = 0.3f;
    std::vector<SDKVersionInfo> SDKVersionsInfo;

    /// Warns when the project's plug-in folders differ from the expected version by more than
    /// 0.02; returns whether they do.
    bool CheckPluginsFolder(float presentVersion, engine::Log& log) const;

    void Visit(engine::FieldVisitor& v) override {
        Asset::Visit(v);
        engine::Field(v, "PluginsVersion", PluginsVersion);
        engine::Field(v, "SDKVersionsInfo", SDKVersionsInfo);
    }
};

}  // namespace ZantrelSDKSlim
