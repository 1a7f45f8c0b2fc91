#pragma once
// DW_ASSERT(condition, message): an invariant of the code, checked where it is assumed.
//
//   DW_ASSERT(p != nullptr, "Ref: dereferenced a null or destroyed Ref; test it first (if (ref))");
//
// Rules:
// - For what a caller or the code itself got wrong (a null Ref dereferenced, a stale slot, a
//   frame begun inside a frame), never for what outside input can cause: content, stored data
//   and answers from the network are checked and reported as log lines, with the operation
//   skipped, in every build.
// - Active in Debug builds (no NDEBUG) and in sanitizer and fuzzing builds (DW_SANITIZE, DW_FUZZ,
//   which define DW_ASSERTS); compiled out otherwise (Release, RelWithDebInfo), condition and
//   all, so a condition must have no effect the program relies on.
// - A failure prints the file, the line, the condition and the message, which says what was
//   forgotten, to standard error and aborts.
// - DW_ASSERTS_ACTIVE is 1 where assertions are checked (death tests are compiled only there).

#if !defined(NDEBUG) || defined(DW_ASSERTS)
#define DW_ASSERTS_ACTIVE 1
#else
#define DW_ASSERTS_ACTIVE 0
#endif

namespace engine::detail {
/// Prints the failure and aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file,
                               int line);
}  // namespace engine::detail

#if DW_ASSERTS_ACTIVE
#define DW_ASSERT(condition, message)                                                \
    do {                                                                             \
        if (!(condition)) [[unlikely]]                                               \
            ::engine::detail::AssertFailed(#condition, message, __FILE__, __LINE__); \
    } while (false)
#else
// Not evaluated, but still compiled, so a condition cannot rot unseen.
#define DW_ASSERT(condition, message) \
    do {                              \
        if (false) (void)(condition); \
        (void)sizeof(message);        \
    } while (false)
#endif
