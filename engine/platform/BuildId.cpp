/*
 * Walks the notes of the running program in memory, picks out the GNU build id and keeps it as
 * lowercase hex for the life of the process.
 */
#include "engine/platform/BuildId.h"

#include <elf.h>
#include <link.h>

#include <cstring>

namespace engine {

namespace {

// The notes of the main program (the first object dl_iterate_phdr reports).
int FindBuildId(dl_phdr_info* info, size_t, void* out) {
    auto& id = *static_cast<std::string*>(out);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + segment.p_vaddr);
        const unsigned char* end = at + segment.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, at, sizeof note);
            const unsigned char* name = at + sizeof note;
            // Name and descriptor are each padded to four bytes, so a length of 5 advances by (5 +
            // 3) & ~3 = 8.
            const unsigned char* desc = name + ((note.n_namesz + 3) & ~3u);
            at = desc + ((note.n_descsz + 3) & ~3u);
            // Checked before the name or descriptor is read: a note that runs past the segment
            // ends the walk of it.
            if (at > end) break;
            if (note.n_type != NT_GNU_BUILD_ID || note.n_namesz != 4 ||
                std::memcmp(name, "GNU", 4) != 0)
                continue;
            static const char* digits = "0123456789abcdef";
            for (unsigned k = 0; k < note.n_descsz; ++k) {
                id += digits[desc[k] >> 4];
                id += digits[desc[k] & 15];
            }
            // A non-zero return stops dl_iterate_phdr, so no later object can append to the id.
            return 1;
        }
    }
    return 1;  // only the main program counts
}

}  // namespace

std::string BuildId() {
    static const std::string id = [] {
        std::string found;
        dl_iterate_phdr(&FindBuildId, &found);
        return found.empty() ? std::string("none") : found;
    }();
    return id;
}

}  // namespace engine
