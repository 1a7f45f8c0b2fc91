#pragma once
// Shared by the preference store suites: a private folder per test and whole-file I/O.

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace prefs_test {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

}  // namespace prefs_test
