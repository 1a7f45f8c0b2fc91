#pragma once
// VideoAdPlayerChunks: a developer tool. At start it plays an embedded Base64 video (written as
// "<data folder>/videoad.mp4" through a temporary name), and it cuts such a text into at most
// five files "<data folder>/part_<n>.txt" of bounded size for hosting.
//
// ConvertToStringChunks(text, size): pieces of `size` characters while that many remain, the
// rest as a last, shorter piece; a text shorter than `size` gives none, and text beyond five
// pieces is not written. It first decodes base64video and logs its byte count; invalid
// base64video stops it before anything is written.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class VideoPlayer;
}

class VideoAdPlayerChunks : public engine::Component {
    DW_COMPONENT(VideoAdPlayerChunks, "VideoAdPlayerChunks")

public:
    engine::Ref<engine::VideoPlayer> VideoPlayer;
    std::string base64video;

    void OpenPersistentPath();
    void CreateBase64Chunks();
    void ConvertToStringChunks(const std::string& i_Base64Video, int i_ChunkSize);

    void OnStarted() override;
    void OnFrame() override;

    void Visit(engine::FieldVisitor& v) override;
};
