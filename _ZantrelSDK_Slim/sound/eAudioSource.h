#pragma once
// The names of the audio channels; no operation takes them.

namespace ZantrelSDKSlim {

enum class eAudioSource { Music = 0, Main = 1, Secondary = 2 };

}  // namespace ZantrelSDKSlim
