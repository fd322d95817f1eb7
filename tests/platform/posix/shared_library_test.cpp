// Libraries loaded by path: each file that cannot be loaded says why, a path is taken as typed
// (never looked for along the loader's path), and the loader tells our library from another.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "merakolib.h"
#include "platform/SharedLibrary.h"
#include "wire/Address.h"

namespace {

const std::string kMakerDir = MERAKO_MAKER_DIR;

// A function of the test program itself.
int InTheProgram()
{
    return 1;
}

struct Unloadable {
    const char* name;
    std::string path;
    const char* cause;
};

TEST(SharedLibrary, AFileThatCannotBeLoadedSaysWhy)
{
    const Unloadable cases[] = {
        {"missing", kMakerDir + "/no-such-library.so", "no such file"},
        {"text", kMakerDir + "/not-a-library.so", "not a shared library"},
        {"folder", kMakerDir, "a folder, not a shared library"},
        {"32-bit", kMakerDir + "/libmakerstandin32.so", "a 32-bit library in a 64-bit program"},
    };
    for (const Unloadable& c : cases) {
        std::string cause;
        EXPECT_EQ(platform::CSharedLibrary::Load(c.path, &cause), nullptr) << c.name;
        EXPECT_EQ(cause, c.cause) << c.name;
    }
}

TEST(SharedLibrary, LoadsALibraryAndFindsItsFunctionsByName)
{
    std::string cause;
    const auto library = platform::CSharedLibrary::Load(kMakerDir + "/libmakerstandin.so", &cause);
    ASSERT_NE(library, nullptr) << cause;
    EXPECT_TRUE(std::filesystem::path(library->Path()).is_absolute()) << library->Path();
    EXPECT_TRUE(std::filesystem::equivalent(library->Path(), kMakerDir + "/libmakerstandin.so"));
    EXPECT_NE(library->Function("MERAKO_SendCommand", 12), nullptr);
    EXPECT_EQ(library->Function("MERAKO_NoSuchCall", 0), nullptr);

    // What the loader records of it: its file, and no mark of ours.
    const auto module =
        platform::ModuleAt(library->Function("MERAKO_OpenDevice", 0), wire::kOwnLibraryMark);
    ASSERT_TRUE(module.has_value());
    EXPECT_TRUE(std::filesystem::equivalent(module->path, library->Path()));
    EXPECT_FALSE(module->marked);
}

TEST(SharedLibrary, APathIsTakenAsTypedFromTheCurrentFolder)
{
    const std::filesystem::path before = std::filesystem::current_path();
    ASSERT_EQ(::chdir(kMakerDir.c_str()), 0);
    std::string cause;
    // A bare name is the file in this folder...
    EXPECT_NE(platform::CSharedLibrary::Load("libmakerstandin.so", &cause), nullptr) << cause;
    // ...and never one the loader would find along its own path.
    EXPECT_EQ(platform::CSharedLibrary::Load("libc.so.6", &cause), nullptr);
    EXPECT_EQ(cause, "no such file");
    std::filesystem::current_path(before);
}

TEST(SharedLibrary, OurDeviceLibraryCarriesItsMark)
{
    const auto ours = platform::ModuleAt(reinterpret_cast<const void*>(&MERAKO_OpenDevice),
                                         wire::kOwnLibraryMark);
    ASSERT_TRUE(ours.has_value());
    EXPECT_TRUE(ours->marked);
    EXPECT_NE(ours->path.find("libMERAKOLIB.so"), std::string::npos) << ours->path;
    // The test program itself is no library of ours.
    const auto program =
        platform::ModuleAt(reinterpret_cast<const void*>(&InTheProgram), wire::kOwnLibraryMark);
    ASSERT_TRUE(program.has_value());
    EXPECT_FALSE(program->marked);
    EXPECT_FALSE(platform::ModuleAt(nullptr, wire::kOwnLibraryMark).has_value());
}

} // namespace
