#pragma once
// VideoClip: a video asset; its file ("File") is a content-relative MP4 path.
//
//   content/videos/PromoSky.json:  {"type": "VideoClip", "fields": {"File":
//   "videos/promo_sky.mp4"}}

#include <string>

#include "engine/core/Asset.h"

namespace engine {

class VideoClip : public Asset {
    DW_ASSET(VideoClip, "VideoClip")

public:
    std::string File;
    void Visit(FieldVisitor& v) override { Field(v, "File", File); }
};

}  // namespace engine
