// Module libraries by program code: only codes of letters and digits name a file, the file is
// found in the package folders whatever its letter case, and each failure names what is wrong.
#include "host/ModuleLibrary.h"

#include "common/TempInstallation.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kv;

namespace {

// The tests follow a program code on its way to a controller: the code is checked, turned into a
// file name, looked up in the package folders, loaded and searched for its entry point. A table
// covers the check of the code, and the other tests mostly call Load, where one uses the
// controller it gets and the rest compare the EModuleError message. Modules come from the test
// package folder, and a broken one is written into a temporary folder.
struct Code {
    const char* Name;
    const char* Text;
    bool Valid;
};

class ProgramCodes : public ::testing::TestWithParam<Code> {};

TEST_P(ProgramCodes, AreLettersAndDigitsOnly)
{
    EXPECT_EQ(IsValidProgramCode(GetParam().Text), GetParam().Valid);
}

// Twenty characters pass and twenty-one do not. Slashes and dots are neither letters nor digits,
// so an accepted code cannot carry a path or a file extension.
INSTANTIATE_TEST_SUITE_P(
    Codes, ProgramCodes,
    ::testing::Values(Code{"ReportModule", "WKOR52", true}, Code{"LowerCase", "wkor52", true},
                      Code{"TwentyCharacters", "ABCDEFGHIJ0123456789", true}, Code{"Empty", "", false},
                      Code{"TwentyOneCharacters", "ABCDEFGHIJ0123456789X", false},
                      Code{"ParentFolder", "../WKOR52", false}, Code{"Folder", "lib/WKOR52", false},
                      Code{"AbsolutePath", "/tmp/x", false}, Code{"Dot", "WKOR52C.so", false},
                      Code{"Blank", "WK OR52", false}, Code{"NonAscii", "报表52", false}),
    [](const ::testing::TestParamInfo<Code>& info) { return std::string(info.param.Name); });

TEST(ModuleLibrary, NamesTheFileAfterTheProgramCode)
{
    EXPECT_EQ(ModuleFileName("WKOR52"), "WKOR52C.so");
}

TEST(ModuleLibrary, IsFoundInTheFirstFolderThatHoldsItIgnoringCase)
{
    kvtest::TempInstallation folders;
    const std::string empty = folders.Root() + "/empty";
    std::filesystem::create_directories(empty);
    // An empty folder and one that does not exist are passed over without an error. The path found
    // keeps the file's own spelling, TESTMODC.so, although the code was given in lower case.
    const TModuleLibrary library = TModuleLibrary::Load("testmod", {empty, "/nowhere", KV_TEST_PACKAGE_DIR});
    EXPECT_EQ(library.Path(), std::string(KV_TEST_PACKAGE_DIR) + "/TESTMODC.so");
    // Declared after the library and so destroyed before it, since the controller's code lives in
    // that library.
    const auto controller = library.NewController();
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->IsFormClosed());
    EXPECT_EQ(controller->ResultCode, 0);
}

TEST(ModuleLibrary, AnInvalidCodeNamesNoFileAtAll)
{
    try {
        // Joined to the sub folder, this code would lead back to the folder that does hold
        // TESTMODC.so, so the refusal must come from the check of the code and not from a failed
        // search.
        TModuleLibrary::Load("../TESTMOD", {KV_TEST_PACKAGE_DIR "/sub"});
        FAIL() << "loaded";
    } catch (const EModuleError& error) {
        EXPECT_EQ(error.Message(), "The program code \"../TESTMOD\" is not valid: it takes 1 to 20 letters and digits");
    }
}

TEST(ModuleLibrary, AMissingModuleNamesTheFoldersLookedIn)
{
    try {
        TModuleLibrary::Load("NOSUCH", {"/a/", "/b/"});
        FAIL() << "loaded";
    } catch (const EModuleError& error) {
        EXPECT_EQ(error.Message(), "The module NOSUCHC.so is in none of the package folders: /a/, /b/");
    }
}

TEST(ModuleLibrary, AFileTheLoaderRefusesIsNamed)
{
    kvtest::TempInstallation folders;
    kvtest::TempInstallation::WriteFile(folders.Root() + "/BROKENC.so", "not a library");
    try {
        TModuleLibrary::Load("BROKEN", {folders.Root()});
        FAIL() << "loaded";
    } catch (const EModuleError& error) {
        // Only the start of the message is compared, because the text after the colon is the
        // loader's own reason.
        EXPECT_EQ(error.Message().rfind("The module " + folders.Root() + "/BROKENC.so cannot be loaded: ", 0), 0u)
            << error.Message();
    }
}

TEST(ModuleLibrary, ALibraryWithoutGetControllerIsRefused)
{
    try {
        // This file is found and loaded, but the missing entry point is already reported by Load,
        // before a controller is asked for.
        TModuleLibrary::Load("NOCTRL", {KV_TEST_PACKAGE_DIR});
        FAIL() << "loaded";
    } catch (const EModuleError& error) {
        EXPECT_EQ(error.Message(), "The module " KV_TEST_PACKAGE_DIR "/NOCTRLC.so has no entry point GetController");
    }
}

} // namespace
