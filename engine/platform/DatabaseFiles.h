#pragma once
// A database file of the data folder together with its -wal and -shm companions, as SQLite
// keeps them: whether they are plain files, and moving the three aside when the contents cannot
// be used, so that a fresh file can start and nothing is deleted.
//
// Rules:
// - A symbolic link is looked at and moved as a link: what it points to is never touched.
// - The moved files get the name `<file>.corrupt-<YYYYmmdd-HHMMSS>[-N]` (and its -wal, -shm),
//   a name no earlier move used.
// - A -wal left behind would be replayed into the fresh file, so failing to move or remove one
//   fails the whole move.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// Why the file or one of its companions cannot be a database's file, if it cannot.
std::optional<std::string> NotAPlainDatabaseFile(const std::filesystem::path& file);

/// Moves the file and its companions aside; the new path, or nullopt with `error` set.
std::optional<std::filesystem::path> MoveDatabaseAside(const std::filesystem::path& file,
                                                       std::string& error);

}  // namespace engine
