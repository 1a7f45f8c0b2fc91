#pragma once
// Utils: the kit's small static helpers: store links, interface-space conversion, list and map
// clean-up, enum sizes, quitting, and the caller-name helper that analytics names events with.
//
// Rules:
// - Store links have the Android form "market://details?id=<id>" and are opened through the
//   platform's URL opener (recorded, not opened, in headless runs). An empty id is an error
//   line, no link and no event.
// - "Absent" elements are the ones that test false: null Refs (destroyed objects included),
//   null pointers, empty optionals.
// - Main thread only.

#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class AudioSource;
class Canvas;
class Mesh;
struct Color;
}  // namespace engine

namespace ZantrelSDKSlim {

namespace detail {

// A value of an enum has a name exactly when the compiler prints it as a name in a template
// argument ("V = eMode::A"), not as a cast ("V = (eMode)3").
template <auto V>
constexpr bool IsNamedEnumValue() {
    constexpr std::string_view text = __PRETTY_FUNCTION__;
    constexpr size_t at = text.rfind("V = ");
    return at != std::string_view::npos && text[at + 4] != '(';
}

// 1 when V fits the enum's underlying type and names a member.
template <class E, long long V>
constexpr int NamedAt() {
    using U = std::underlying_type_t<E>;
    if constexpr (V < static_cast<long long>(std::numeric_limits<U>::min()) ||
                  V > static_cast<long long>(std::numeric_limits<U>::max()))
        return 0;
    else
        return IsNamedEnumValue<static_cast<E>(V)>() ? 1 : 0;
}

template <class E, long long... Offsets>
constexpr int CountNamedDense(std::integer_sequence<long long, Offsets...>) {
    return (0 + ... + NamedAt<E, Offsets - 128>());
}

template <class E, long long... Bits>
constexpr int CountNamedHighBits(std::integer_sequence<long long, Bits...>) {
    // Flags above the dense range: 2^9 .. 2^30.
    return (0 + ... + NamedAt<E, (1LL << (Bits + 9))>());
}

}  // namespace detail

class Utils {
public:
    /// The name of the calling operation: `Utils::GetFuncName()` inside LevelStarted gives
    /// "LevelStarted". A name passed in is returned unchanged.
    static std::string GetFuncName(std::string_view i_FuncName = __builtin_FUNCTION()) {
        return std::string(i_FuncName);
    }

    /// Opens the store page of `i_GooglePlayId` and reports "OpenStoreURL". The App Store id is
    /// accepted for the platforms that have one; this one has none.
    static void OpenUrlStore(const std::string& i_GooglePlayId, const std::string& i_AppStoreId);
    /// The same for a cross-promoted app, reported as "OpenCrossPromoUrlStore".
    static void OpenCrossPromoUrlStore(const std::string& i_GooglePlayId,
                                       const std::string& i_AppStoreId);
    /// "market://details?id=<id>", or "" with an error line when the id is empty.
    static std::string GetUrlStore(const std::string& i_GooglePlayId,
                                   const std::string& i_AppStoreId);

    /// A point of the world as a point in the canvas's space, to place an element of that canvas
    /// over it: projected by the main camera, mapped into the canvas rectangle (the origin when
    /// that fails), then carried by the canvas's transform.
    static engine::Vec3 WorldToUISpace(engine::Canvas& parentCanvas, engine::Vec3 worldPos);
    /// The same from a screen point in pixels.
    static engine::Vec3 ScreenToUISpace(engine::Canvas& parentCanvas, engine::Vec3 i_ScreenPos);

    /// Every vertex of the mesh gets the colour (a new array, one entry per vertex).
    static void SetVertexColor(const engine::Color& i_Color, engine::Mesh& i_Mesh);

    static void ToggleBool(bool& i_Value) { i_Value = !i_Value; }

    /// The number of named members of an enum with a fixed underlying type (`enum class`):
    /// values from -128 to 511 and single bits up to 2^30 are looked at.
    template <class E>
    static constexpr int GetEnumLength() {
        static_assert(std::is_enum_v<E>);
        return detail::CountNamedDense<E>(std::make_integer_sequence<long long, 640>{}) +
               detail::CountNamedHighBits<E>(std::make_integer_sequence<long long, 22>{});
    }

    /// Asks the application to end.
    static void QuitApplication();

    /// Removes the absent elements, from the last index down so that none is skipped.
    template <class T>
    static void ClearNullInList(std::vector<T>& i_List) {
        for (size_t i = i_List.size(); i-- > 0;)
            if (!i_List[i]) i_List.erase(i_List.begin() + static_cast<std::ptrdiff_t>(i));
    }

    /// Removes the entries whose value is absent: the keys are collected first, then removed.
    template <class K, class V, class C, class A>
    static void ClearNullInDic(std::map<K, V, C, A>& i_SortedList) {
        if (i_SortedList.empty()) return;
        std::vector<K> absent;
        for (const auto& [key, value] : i_SortedList)
            if (!value) absent.push_back(key);
        for (const K& key : absent)
            i_SortedList.erase(key);
    }

    /// Creates the map when there is none, then empties it.
    template <class T>
    static void InitAndClearDic(std::optional<std::map<int, T>>& i_SortedList) {
        if (!i_SortedList) i_SortedList.emplace();
        i_SortedList->clear();
    }

    /// Editor tooling (empties the editor's log window); nothing at run time.
    static void ClearConsole() {}

    /// Silences the audio sources playing now and remembers them (sources already muted, by
    /// the settings for one, stay out of the list).
    static void MuteAllAudioSources();
    /// Gives the sound back to exactly the sources of the last MuteAllAudioSources(); nothing
    /// before the first one. The list stays for another call.
    static void UnMuteAllAudioSources();

private:
    // Empty (none) until the first MuteAllAudioSources().
    static inline std::optional<std::vector<engine::Ref<engine::AudioSource>>> m_AudioSources;
};

}  // namespace ZantrelSDKSlim
