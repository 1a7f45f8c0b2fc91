#include "engine/video/VideoPlayer.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/ui/Graphics.h"
#include "engine/video/Mp4FrameTimes.h"
#include "engine/video/VideoClip.h"

namespace engine {

namespace {
constexpr std::string_view kFileScheme = "file://";
}

VideoPlayer::VideoPlayer() : m_Next(std::make_unique<VideoFrame>()) {}
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetClip(Ref<VideoClip> clip) {
    Close();
    m_Clip = clip;
    m_Url.clear();
}

void VideoPlayer::SetUrl(std::string url) {
    Close();
    m_Url = std::move(url);
    m_Clip = nullptr;
}

std::optional<InputFile> VideoPlayer::OpenSource(std::string& shown, std::string& error) const {
    if (!m_Url.empty()) {
        shown = m_Url;
        if (m_Url.rfind(kFileScheme, 0) != 0) {
            error = "only file:// addresses are played";
            return std::nullopt;
        }
        return OpenFile(m_Url.substr(kFileScheme.size()), FileKind::Video, error);
    }
    if (const VideoClip* clip = m_Clip.Get()) {
        shown = clip->File;
        if (clip->File.empty()) return std::nullopt;
        return OpenInFolder(GetWorld().App().ContentPath(), clip->File, FileKind::Video, error);
    }
    return std::nullopt;
}

void VideoPlayer::Prepare() {
    if (m_Source) return;
    std::string shown;
    std::string error;
    auto file = OpenSource(shown, error);
    if (shown.empty()) return;  // nothing to play
    if (file) {
        if (VideoPictures* pictures = GetWorld().Services().Get<VideoPictures>())
            m_Source = pictures->Open(std::move(*file), m_MaxWidth, error);
        else
            m_Source = Mp4FrameTimes::Open(*file, m_MaxWidth, error);
    }
    if (!m_Source) {
        GetWorld().GetLog().Error("VideoPlayer: cannot prepare '" + InputExcerpt(shown) +
                                  "': " + error);
        return;
    }
    m_Time = 0;
    // The first frame shows at once; the next one waits for its time.
    m_HasNext = Advance();
    if (m_HasNext) {
        Show();
        m_HasNext = Advance();
    }
}

bool VideoPlayer::Advance() {
    if (!m_Source->Next(*m_Next)) return false;
    ++m_FramesDecoded;
    return true;
}

void VideoPlayer::Show() {
    if (!m_HasNext || m_Next->rgba.empty()) return;  // a time without a picture
    Image* image = m_TargetImage.Get();
    if (!image) return;
    PixelImage& pixels = image->WritablePixels();
    pixels.width = m_Next->width;
    pixels.height = m_Next->height;
    pixels.rgba.swap(m_Next->rgba);
    ++pixels.version;
}

void VideoPlayer::Play() {
    if (m_Source)
        m_Playing = true;
    else
        m_PlayPending = true;
}

void VideoPlayer::Stop() {
    Close();
}

void VideoPlayer::Close() {
    m_PlayPending = false;
    m_Source.reset();
    m_HasNext = false;
    m_Playing = false;
    m_Time = 0;
}

void VideoPlayer::OnEnabled() {
    if (m_PlayOnAwake) Play();
}

void VideoPlayer::OnDisabled() {
    Close();
}

void VideoPlayer::OnFrame() {
    if (m_PlayPending) {
        // The file opens in the first frame after Play(), before that frame's time is added, so
        // the pictures come at the same moments as had it opened at once.
        m_PlayPending = false;
        Prepare();
        m_Playing = m_Source != nullptr;
    }
    if (!m_Playing || !m_Source) return;
    m_Time += GetWorld().GetTime().UnscaledDeltaTime();
    // Every due frame goes to the image in turn; after a long frame the last one stays.
    while (m_HasNext && m_Next->time <= m_Time) {
        Show();
        m_HasNext = Advance();
    }
    if (m_HasNext) return;
    const bool rewound = m_Source->Rewind();
    m_Time = 0;
    if (rewound) m_HasNext = Advance();
    // Without looping the video stops, still prepared: the next Play() starts from the top.
    if (!m_IsLooping || !rewound) m_Playing = false;
}

void VideoPlayer::Visit(FieldVisitor& v) {
    Component::Visit(v);
    Field(v, "m_Clip", m_Clip);
    Field(v, "m_Url", m_Url);
    Field(v, "m_PlayOnAwake", m_PlayOnAwake);
    Field(v, "m_IsLooping", m_IsLooping);
    Field(v, "m_TargetImage", m_TargetImage);
    Field(v, "m_MaxWidth", m_MaxWidth);
}

void RegisterVideoTypes(TypeRegistry& types) {
    types.RegisterComponent<VideoPlayer>();
    types.RegisterAsset<VideoClip>();
}

}  // namespace engine
