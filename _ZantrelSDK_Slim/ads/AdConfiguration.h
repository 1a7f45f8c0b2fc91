#pragma once
// AdConfiguration: one promoted game of the cross-promotion panel: its store ids and its video.
//
//   content/resources/ads/PromoSky.json:
//   {"type": "ZantrelSDKSlim.AdConfiguration", "fields": {"AndroidAppID": "com.example.sky", ...}}

#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Ref.h"
#include "engine/video/VideoClip.h"

namespace ZantrelSDKSlim {

class AdConfiguration : public engine::Asset {
    DW_ASSET(AdConfiguration, "ZantrelSDKSlim.AdConfiguration")

public:
    bool IOS = false;  // not read
    std::string IOSAppID;
    bool Android = false;  // not read
    std::string AndroidAppID;
    engine::Ref<engine::VideoClip> VideoClip;

    void Visit(engine::FieldVisitor& v) override {
        engine::Field(v, "IOS", IOS);
        engine::Field(v, "IOSAppID", IOSAppID);
        engine::Field(v, "Android", Android);
        engine::Field(v, "AndroidAppID", AndroidAppID);
        engine::Field(v, "VideoClip", VideoClip);
    }
};

}  // namespace ZantrelSDKSlim
