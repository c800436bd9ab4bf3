// The library as a report form uses it: loaded by name, GetSvrController called, the call array
// handed to the work operation, the message read, the controller deleted. The installation is a
// temporary one whose server configuration points at a copy of the demo databases.
#include "support/SvrController.h"

#include "erp/db/Database.h"
#include "erp/servermodule/DemoDatabase.h"
#include "platform/os/Library.h"
#include "platform/text/CodePage.h"

#include "common/TempInstallation.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

using namespace kv;
using kvtest::TempInstallation;

namespace {

// Drives the report library through its exported entry point, against a temporary server folder
// with its own copy of the demo databases. A test builds the fifteen-slot condition section, wraps
// it in the call array and passes that to Run, which executes a new controller and returns its
// message. For a successful run the message is the path of the written text; a JSON file of the
// same name beside it holds the font, size, width, line count and page count. The tests compare
// those two files with the conditions they passed.
class ServerModule : public ::testing::Test {
protected:
    // Lays out the key, the configuration and the databases before the library is loaded, so that
    // everything is in place when a controller first runs.
    ServerModule()
    {
        serverFolder = install.Root() + "/server/";
        install.WriteTessaroKey(install.Root() + "/client/", serverFolder);
        // MainDBName names the Data folder created just below, into which the databases are
        // copied.
        TempInstallation::WriteFile(serverFolder + "TessaroS.ini", "[DBE Setting]\nMainDBType=SQLite\nMainDBName=Data\n");
        std::filesystem::create_directories(serverFolder + "Data");
        for (const char* file : {erpdb::SystemDatabaseFile, "DEMO.sqlite"})
            std::filesystem::copy_file(kvtest::DemoFolder() + "/" + file, serverFolder + "Data/" + file);
        library = LoadLibrary(KV_SERVER_MODULE_FILE);
        // GetProcAddress returns an untyped function pointer, so the cast has to match the
        // signature the library exports.
        getController = reinterpret_cast<TGetSvrController>(GetProcAddress(library, "GetSvrController"));
    }
    // Controllers run code inside the library, so none may outlive this call; Run destroys its
    // controller before it returns.
    ~ServerModule() override { FreeLibrary(library); }

    // The conditions of a summary over every month, one slot changed by the test.
    static Variant Conditions()
    {
        // The bounds are 1 to 15, so slots are numbered from one, and TFallbackCase::Slot uses the
        // same numbers. A new array is built on each call, so a test can overwrite a slot without
        // touching another test's conditions.
        Variant section = VarArrayCreate({1, 15});
        section[1] = VarArrayOf({"\x04", "", ""});
        section[2] = VarArrayOf({"\x04", "", ""});
        section[3] = VarArrayOf({"\x04", "", ""});
        section[4] = VarArrayOf({"\x04", "", ""});
        section[5] = VarArrayOf({1, "汇总"});
        section[6] = "Y";
        section[7] = "N";
        // Numbers travel as text. This slot is the page's line count, slot 10 the font size and
        // slot 11 the width, and they come back in the metadata as 66, 10 and 93.
        section[8] = "66";
        section[9] = "Noto Sans Mono CJK SC";
        section[10] = "10";
        section[11] = "93";
        section[12] = VarArrayOf({"签核", false, "000001", "核准：　　审核：", "", ""});
        section[13] = VarArrayOf({"页脚", true, "000001", "本报表仅供内部成本分析使用", "", ""});
        section[14] = VarArrayOf({1, "YYYY/MM/DD"});
        section[15] = "20250201";
        return section;
    }

    // The type picks the output: "F" gives pages, "cr" one unpaged text, and "X" is refused. The
    // code page picks the captions: the default 936 gives Chinese ones and 437 English.
    static Variant CallArray(const Variant& conditions, const std::string& type, const std::string& runId,
                             const std::string& codePage = "936")
    {
        return VarArrayOf({"0001", "", "DEMO", "ADMIN", "DEMO", conditions, 1, type, runId, 0, 0, codePage});
    }

    // Runs the module; its message.
    std::string Run(const Variant& callArray, bool expectFailure = false)
    {
        std::unique_ptr<TSvrController> controller(getController());
        bool failed = false;
        // The exception is caught here so that the controller survives it and its message can
        // still be read below.
        try {
            controller->Execute(callArray);
        } catch (const std::exception&) {
            failed = true;
        }
        EXPECT_EQ(failed, expectFailure);
        return Utf16ToUtf8(controller->GetMessage());
    }

    // Text that is not a JSON object yields an empty one, whose values read as 0 or "", so the
    // caller's comparisons fail instead of the program.
    QJsonObject Metadata(const std::string& runId)
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(
                                           TempInstallation::ReadFile(serverFolder + "Report/" + runId + ".json")))
            .object();
    }

    TempInstallation install;
    std::string serverFolder;
    HMODULE library = nullptr;
    TGetSvrController getController = nullptr;
};

TEST_F(ServerModule, WritesThePagedReportAndItsMetadataUnderTheRunId)
{
    ASSERT_NE(getController, nullptr);
    const std::string message = Run(CallArray(Conditions(), "F", "000000120001"));
    const std::string path = serverFolder + "Report/000000120001.txt";
    EXPECT_EQ(message, path);
    const std::string text = TempInstallation::ReadFile(path);
    EXPECT_NE(text.find("示范精密电器有限公司"), std::string::npos);
    EXPECT_NE(text.find("工单成本分析表（汇总）"), std::string::npos);
    EXPECT_NE(text.find("页次：1/"), std::string::npos);
    const QJsonObject metadata = Metadata("000000120001");
    EXPECT_EQ(metadata["font"].toString().toStdString(), "Noto Sans Mono CJK SC");
    EXPECT_EQ(metadata["size"].toInt(), 10);
    EXPECT_EQ(metadata["width"].toInt(), 93);
    EXPECT_EQ(metadata["lines"].toInt(), 66);
    const int pages = metadata["pages"].toInt();
    EXPECT_GT(pages, 1);
    // Form feeds stand between pages, so there is one fewer than pages. Each page is filled to 66
    // lines, each with its line end: three pages would have 2 form feeds and 198 line ends.
    EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\f')), pages - 1);
    EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')), pages * 66);
}

TEST_F(ServerModule, UnregisteredRunsGetLocalIdsOfTheirOwn)
{
    // A set drops duplicates, so three entries prove that three runs with the same id wrote to
    // three different paths.
    std::set<std::string> paths;
    for (int run = 0; run < 3; ++run)
        paths.insert(Run(CallArray(Conditions(), "F", "00010001")));
    ASSERT_EQ(paths.size(), 3u);
    for (const std::string& path : paths) {
        const std::string name = std::filesystem::path(path).stem().string();
        // The file name starts with L instead of repeating the id passed in.
        EXPECT_EQ(name[0], 'L') << name;
        EXPECT_TRUE(std::filesystem::exists(serverFolder + "Report/" + name + ".json")) << name;
        EXPECT_FALSE(TempInstallation::ReadFile(path).empty()) << name;
    }
}

TEST_F(ServerModule, UnpagedReportForTheWebSite)
{
    const std::string path = Run(CallArray(Conditions(), "cr", "000000130001", "437"));
    const std::string text = TempInstallation::ReadFile(path);
    EXPECT_EQ(text.find('\f'), std::string::npos);
    EXPECT_NE(text.find("Work Order Cost Analysis (Summary)"), std::string::npos);
    // The page caption must be gone along with the form feeds, while the metadata still reports
    // one page.
    EXPECT_EQ(text.find("Page "), std::string::npos);
    EXPECT_EQ(Metadata("000000130001")["pages"].toInt(), 1);
}

// One changed condition slot and the metadata value expected from it.
struct TFallbackCase {
    const char* Name;
    int Slot;
    const char* Value;
    const char* Key;
    int Expected; // for "font": 0 when the default family is expected
};

class ServerModuleFallbacks : public ServerModule, public ::testing::WithParamInterface<TFallbackCase> {};

TEST_P(ServerModuleFallbacks, UnusableLayoutValuesBecomeTheReportsMinimumsAndDefaults)
{
    Variant conditions = Conditions();
    // Just one slot differs from a valid section, so a changed metadata value can be traced to it.
    conditions[GetParam().Slot] = GetParam().Value;
    Run(CallArray(conditions, "F", "000000140001"));
    const QJsonObject metadata = Metadata("000000140001");
    // The font is the one text value; the other keys are compared as integers.
    if (std::string(GetParam().Key) == "font")
        EXPECT_EQ(metadata["font"].toString().toStdString(), "Noto Sans Mono CJK SC");
    else
        EXPECT_EQ(metadata[GetParam().Key].toInt(), GetParam().Expected);
}

// Unusable values give way to 66 lines or 93 columns, while usable ones pass through: 40 lines
// stay 40, and a width of 80 is raised to 93 but 120 is kept.
const TFallbackCase FallbackCases[] = {
    {"LineCountNotANumber", 8, "abc", "lines", 66},
    {"LineCountBelowTen", 8, "9", "lines", 66},
    {"LineCountTaken", 8, "40", "lines", 40},
    {"WidthBelowTheLayouts", 11, "80", "width", 93},
    {"WidthNotANumber", 11, "wide", "width", 93},
    {"WiderPage", 11, "120", "width", 120},
    {"FontThatDoesNotExist", 9, "No Such Font 123", "font", 0},
};

// The case names become part of the test names, where GoogleTest accepts no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ServerModuleFallbacks, ::testing::ValuesIn(FallbackCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ServerModule, AReportTypeItDoesNotWriteFailsWithAMessage)
{
    // The second argument tells Run to expect the exception; the message must still be available
    // after it.
    EXPECT_EQ(Run(CallArray(Conditions(), "X", "000000150001"), true),
              "Report type \"X\" is not one this report writes");
}

} // namespace
