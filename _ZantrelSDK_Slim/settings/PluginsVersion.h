#pragma once
// PluginsVersion: the version of the service plug-in folders present in the project (editor
// use; the running game does not read it).

#include "_ZantrelSDK_Slim/core/SingletonAsset.h"
#include "engine/core/Reflect.h"

class PluginsVersion : public SingletonAsset<PluginsVersion> {
    DW_ASSET(PluginsVersion, "PluginsVersion")

public:
    float Version = 0.1f;

    void Visit(engine::FieldVisitor& v) override {
        Asset::Visit(v);
        engine::Field(v, "Version", Version);
    }
};
