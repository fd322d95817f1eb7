// Libraries loaded by path: each file that cannot be loaded says why, a path is taken as typed
// (never looked for along the loader's path), and the loader tells our library from another.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "merakolib.h"
#include "platform/SharedLibrary.h"
#include "wire/Address.h"

// Marks of the test program's own, written as a library of ours writes its mark: one that
// leads to the word the program keeps, one of the older kind that leads nowhere, and one whose
// offset leads to another mark's word.
extern "C" {
struct TestWord {
    char text[12]; // "MERAKOTEST", its zero and a zero to a multiple of 4
    int32_t value;
};
__attribute__((used)) TestWord merako_test_word = {"MERAKOTEST", 7};
}
asm(R"(
    .pushsection .note.merako.test, "a", @note
    .balign 4
    .long 11, 8, 1
    .asciz "MERAKOTEST"
    .balign 4
    .long 1
    .long merako_test_word - .
    .long 10, 4, 1
    .asciz "MERAKOOLD"
    .balign 4
    .long 1
    .long 10, 8, 1
    .asciz "MERAKOBAD"
    .balign 4
    .long 1
    .long merako_test_word - .
    .popsection
)");

namespace {

const std::string kMakerDir = MERAKO_MAKER_DIR;

// A word's place, comparable and printable.
const void* Place(const volatile int32_t* word)
{
    return const_cast<const int32_t*>(word);
}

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
    // Its mark leads to the word it keeps of the open adapter: nothing is open here.
    ASSERT_NE(Place(ours->word), nullptr);
    EXPECT_EQ(*ours->word, 0);
    // The test program itself is no library of ours.
    const auto program =
        platform::ModuleAt(reinterpret_cast<const void*>(&InTheProgram), wire::kOwnLibraryMark);
    ASSERT_TRUE(program.has_value());
    EXPECT_FALSE(program->marked);
    EXPECT_FALSE(platform::ModuleAt(nullptr, wire::kOwnLibraryMark).has_value());
}

TEST(SharedLibrary, AMarkLeadsToItsModulesWordBehindItsOwnText)
{
    const void* here = reinterpret_cast<const void*>(&InTheProgram);
    const auto current = platform::ModuleAt(here, "MERAKOTEST");
    ASSERT_TRUE(current.has_value());
    EXPECT_TRUE(current->marked);
    EXPECT_EQ(Place(current->word), &merako_test_word.value);
    // A mark of the older kind, 1 alone, is still a mark, with no word.
    const auto old = platform::ModuleAt(here, "MERAKOOLD");
    ASSERT_TRUE(old.has_value());
    EXPECT_TRUE(old->marked);
    EXPECT_EQ(Place(old->word), nullptr);
    // An offset that leads to anything but the mark's own text leads to no word.
    const auto stray = platform::ModuleAt(here, "MERAKOBAD");
    ASSERT_TRUE(stray.has_value());
    EXPECT_TRUE(stray->marked);
    EXPECT_EQ(Place(stray->word), nullptr);
}

} // namespace
