/*
 * Loads a system library at run time by trying names in order, then looks up functions in it, and
 * checks that a failure names what was tried in the text handed back.
 */
#include "engine/platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

// The first name that loads is kept; what is missing is said, by name, never thrown.
TEST(SharedLibrary, FirstNameThatLoadsAndMissingEntriesByName) {
    std::string why;
    auto lib = engine::SharedLibrary::Open({"libdw-no-such-library.so.9", "libc.so.6"}, why);
    ASSERT_TRUE(lib) << why;
    EXPECT_EQ(lib->Name(), "libc.so.6");

    // The pointer's type has to match strlen's real signature, since looking up a symbol tells
    // nothing about its parameters.
    size_t (*length)(const char*) = nullptr;
    ASSERT_TRUE(lib->Load(length, "strlen", why));
    EXPECT_EQ(length("four"), 4u);

    void (*missing)() = nullptr;
    EXPECT_FALSE(lib->Load(missing, "dw_no_such_entry", why));
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(why.find("dw_no_such_entry"), std::string::npos) << why;
    EXPECT_NE(why.find("libc.so.6"), std::string::npos) << why;

    EXPECT_FALSE(engine::SharedLibrary::Open({"libdw-a.so.1", "libdw-b.so.1"}, why));
    EXPECT_NE(why.find("libdw-a.so.1"), std::string::npos) << why;
    EXPECT_NE(why.find("libdw-b.so.1"), std::string::npos) << why;
}

}  // namespace
