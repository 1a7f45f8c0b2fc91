#pragma once
// VideoPlayer: plays a video clip or a file URL ("file://<path>") into an interface image.
//
// Rules:
// - Prepare() opens the source and reads its first frame; IsPrepared() is then true. A source
//   that cannot be opened logs one error and stays unprepared. Only local files are read.
// - Play() runs the video on the frame loop's unscaled time; at the end it starts again when
//   looping, else it stops (IsPlaying() false, still prepared). An unprepared player is prepared
//   at its next frame, before that frame's time counts, so the pictures come at the same moments
//   as had it been prepared at once, and a player switched off before then (a panel hidden as the
//   scene starts) never opens its file nor loads the decoder. A source that fails then logs its
//   error and the player stops.
// - Every frame that is due is read, in a window and headless alike. Where pictures are taken
//   (VideoPictures in the world's services, engine/video/VideoSource.h) it is decoded and shown
//   by copying it into the target image's pixels, which the renderer draws; elsewhere only its
//   time is read from the file and the image is left alone. Both hand out the same frames at the
//   same times, so the player's state (prepared, playing, time, frames read) is the same.
// - A new clip or URL drops the prepared video. Switching the player off stops and closes it.
// - With PlayOnAwake the player plays each time it becomes active.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/io/FileOpener.h"

namespace engine {

class Image;
class TypeRegistry;
class VideoClip;
class VideoSource;
struct VideoFrame;

class VideoPlayer : public Component {
    DW_COMPONENT(VideoPlayer, "VideoPlayer")

public:
    VideoPlayer();
    ~VideoPlayer() override;

    Ref<VideoClip> Clip() const { return m_Clip; }
    void SetClip(Ref<VideoClip> clip);
    const std::string& Url() const { return m_Url; }
    void SetUrl(std::string url);
    bool IsLooping() const { return m_IsLooping; }
    void SetIsLooping(bool looping) { m_IsLooping = looping; }
    Ref<Image> TargetImage() const { return m_TargetImage; }
    void SetTargetImage(Ref<Image> image) { m_TargetImage = image; }

    void Prepare();
    void Play();
    void Stop();
    bool IsPrepared() const { return m_Source != nullptr; }
    /// True from Play() until the video stops (also before the file is opened).
    bool IsPlaying() const { return m_Playing || m_PlayPending; }
    /// Seconds into the video.
    double Time() const { return m_Time; }
    /// Frames read since the source was set (every frame of a loop counts).
    long FramesDecoded() const { return m_FramesDecoded; }

    void OnEnabled() override;
    void OnFrame() override;
    void OnDisabled() override;

    void Visit(FieldVisitor& v) override;

private:
    /// The file to play, `shown` as the log names it; nothing (with `error` set, unless there is
    /// nothing to play) when it cannot be opened.
    std::optional<InputFile> OpenSource(std::string& shown, std::string& error) const;
    void Close();
    bool Advance();
    void Show();

    Ref<VideoClip> m_Clip;
    std::string m_Url;
    bool m_PlayOnAwake = true;
    bool m_IsLooping = true;
    Ref<Image> m_TargetImage;
    int m_MaxWidth = 320;

    std::unique_ptr<VideoSource> m_Source;
    std::unique_ptr<VideoFrame> m_Next;  // read, due at its time
    bool m_HasNext = false;
    bool m_Playing = false;
    bool m_PlayPending = false;  // Play() asked, the file opens at the next frame
    double m_Time = 0;
    long m_FramesDecoded = 0;
};

void RegisterVideoTypes(TypeRegistry& types);

}  // namespace engine
