// The condition form's local run of the server module: finding the library in the work folders,
// the update check that may fetch it, the call arrays and the module's message in the log.
#include "GeneFixture.h"
#include "ServerModuleProbe.h"

#include "common/TestZip.h"
#include "platform/text/CodePage.h"

#include <QtCore/QCryptographicHash>

#include <filesystem>

// C linkage keeps the name unmangled, so the dlsym lookup in the test module finds it.
extern "C" TServerModuleProbe* ServerModuleProbe()
{
    // The module keeps this address in a static of its own, so the probe must stay one object for
    // the whole program; tests reset it by assigning to it.
    static TServerModuleProbe probe;
    return &probe;
}

namespace genetest {
namespace {

namespace fs = std::filesystem;
using namespace kv;
using kvtest::TempInstallation;

class ServerModuleTest : public GeneTest {
protected:
    // The probe outlives each test, so its counts and texts are reset here before the form exists.
    ServerModuleTest()
    {
        *ServerModuleProbe() = TServerModuleProbe{};
        ServerModuleProbe()->Message = u"报表已生成";
        install.WriteTessaroKey(ClientPath(), ServerPath());
        NewForm();
    }

    std::string ServerPath() const { return install.Root() + "/server/"; }
    // Keys count from 1 in the order given: folders a and b become Path1=a and Path2=b. That order
    // is the search order the tests rely on.
    void SetWorkFolders(const std::vector<std::string>& folders)
    {
        std::string lines = "[WorkDLLPath]\n";
        for (std::size_t i = 0; i < folders.size(); ++i)
            lines += "Path" + std::to_string(i + 1) + "=" + folders[i] + "\n";
        TempInstallation::WriteFile(ServerPath() + "TessaroS.ini", lines);
    }
    // Needed for fetching a library, but not for asking about it:
    // FirstFolderWithoutTheLibraryIsSkipped expects a file list request without this setting.
    void EnableUpgrade()
    {
        TempInstallation::WriteFile(install.Root() + "/registry/upgrader.reg",
                                    "Windows Registry Editor Version 5.00\n\n"
                                    "[HKEY_LOCAL_MACHINE\\Software\\QTLM\\Halbrenn]\n\"GoAhead\"=\"1\"\n");
    }
    // The target name decides which program code finds the module: TSTAS.so serves TSTA. The
    // parent folder is made first because copy_file does not create it.
    static void CopyModule(const char* built, const std::string& path)
    {
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(built, path, fs::copy_options::overwrite_existing);
    }
    // The fixed values here reappear in the arrays that the call array tests expect, so a change
    // must be made in both places.
    bool Run(const std::string& programCode, const std::string& reportType = "r")
    {
        return form->RunServerModule("20250301000001", programCode, "ext", "DEMO", "COST01", programCode + "S.Class1",
                                     reportType, "DEMODB", VarArrayOf({Variant("202503"), Variant("Y")}), 1,
                                     "202503010001");
    }
    // Takes the first element of each request's first argument, the library name asked for.
    // Repeated requests stay in the list, so comparing it with a single name also proves that
    // there was just one request.
    std::vector<std::string> FileListRequests() const
    {
        std::vector<std::string> names;
        for (const kvtest::FakeCall& call : servers.Manager->CallsOf("GetFileList"))
            names.push_back(call.Args.at(0)[0].AsString());
        return names;
    }
    // Nested arrays become a marker and numbers become text, so a whole call array compares in one
    // step. Types are lost this way; a test that cares about them checks the elements separately.
    static std::vector<std::string> Texts(const Variant& array)
    {
        std::vector<std::string> texts;
        for (int i = VarArrayLowBound(array, 1); i <= VarArrayHighBound(array, 1); ++i)
            texts.push_back(array[i].IsArray() ? "[array]" : array[i].AsString());
        return texts;
    }
};

TEST_F(ServerModuleTest, FirstFolderWithoutTheLibraryIsSkipped)
{
    SetWorkFolders({install.Root() + "/first", install.Root() + "/second"});
    fs::create_directories(install.Root() + "/first");
    CopyModule(KV_SERVER_MODULE, install.Root() + "/second/TSTAS.so");

    ASSERT_TRUE(Run("TSTA"));
    // The name is asked for in lower case, and once, although two folders are searched.
    EXPECT_EQ(FileListRequests(), std::vector<std::string>{"tstas.so"});
    EXPECT_EQ(ServerModuleProbe()->Calls, 1);
    // The controller is already freed when the run returns.
    EXPECT_EQ(ServerModuleProbe()->Freed, 1);
    // Position 0 means that the log starts with the module's message, not just that it contains
    // it.
    EXPECT_EQ(form->MsgTexts.find("报表已生成"), 0u) << form->MsgTexts;
}

TEST_F(ServerModuleTest, CallArrayCarriesTheRequest)
{
    SetWorkFolders({install.Root() + "/work"});
    CopyModule(KV_SERVER_MODULE, install.Root() + "/work/TSTAS.so");
    form->DirectRun = 1;

    ASSERT_TRUE(Run("TSTA", "r"));
    const Variant call = ServerModuleProbe()->LastCall;
    ASSERT_EQ(VarArrayLowBound(call, 1), 0);
    ASSERT_EQ(VarArrayHighBound(call, 1), 11);
    // The type passed as "r" arrives as "R" in element 7. The checks below repeat elements 6, 9
    // and 10 as integers, since this comparison sees text alone.
    EXPECT_EQ(Texts(call), (std::vector<std::string>{"20250301000001", "ext", "DEMO", "COST01", "DEMODB", "[array]",
                                                     "1", "R", "202503010001", "1", "1", "936"}));
    EXPECT_EQ(call[5][0].AsString(), "202503");
    EXPECT_EQ(call[6].AsInteger(), 1);
    EXPECT_EQ(call[9].AsInteger(), TfrmBaseGene::HostEnvironment);
    EXPECT_EQ(call[10].AsInteger(), 1);
}

// This form of the array leaves out "ext" and the report type, and the conditions move from
// element 5 to element 3. Both letter cases must select it.
TEST_F(ServerModuleTest, ReportTypeBTakesTheSevenElementArray)
{
    SetWorkFolders({install.Root() + "/work"});
    CopyModule(KV_SERVER_MODULE, install.Root() + "/work/TSTAS.so");
    for (const char* type : {"b", "B"}) {
        ASSERT_TRUE(Run("TSTA", type)) << type;
        const Variant call = ServerModuleProbe()->LastCall;
        EXPECT_EQ(Texts(call), (std::vector<std::string>{"20250301000001", "DEMO", "COST01", "[array]", "DEMODB",
                                                         "202503010001", "1"}))
            << type;
    }
}

TEST_F(ServerModuleTest, MissingLibraryIsFetchedIntoThePackageFolder)
{
    // Neither folder holds the library at first. The ordinary folder is listed first, so the test
    // shows that the package folder is chosen for its name, not its position.
    const std::string first = install.Root() + "/client/work/";
    const std::string packageFolder = install.Root() + "/client/s_pkg/";
    SetWorkFolders({first, packageFolder});
    fs::create_directories(first);
    fs::create_directories(packageFolder);
    EnableUpgrade();
    const std::string serverCopy = install.Root() + "/srv/S_PKG/";
    CopyModule(KV_SERVER_MODULE, serverCopy + "TSTAS.so");
    kvtest::WriteZip(serverCopy + "tstas.so.zip",
                     {{"TSTAS.so", TempInstallation::ReadFile(serverCopy + "TSTAS.so")}});
    // The checksum covers the zip archive, not the library inside it, although the file list entry
    // names the library.
    const std::string checksum =
        QCryptographicHash::hash(QByteArray::fromStdString(TempInstallation::ReadFile(serverCopy + "tstas.so.zip")),
                                 QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    servers.Manager->FileList = "<File><Name>tstas.so</Name><Modify>20250301102233</Modify><Path>" + serverCopy
                                + "TSTAS.so</Path><SHA256>" + checksum + "</SHA256></File>";
    // Keeps temporary files that follow TMPDIR inside the test's own folder.
    install.SetEnv("TMPDIR", install.Root());

    ASSERT_TRUE(Run("TSTA"));
    EXPECT_TRUE(fs::exists(packageFolder + "TSTAS.so"));
    EXPECT_TRUE(fs::is_empty(first));
    EXPECT_EQ(FileListRequests(), std::vector<std::string>{"tstas.so"});
    EXPECT_EQ(ServerModuleProbe()->Calls, 1);
}

TEST_F(ServerModuleTest, FailedUpdateCheckRunsNothing)
{
    const std::string packageFolder = install.Root() + "/s_pkg/";
    SetWorkFolders({packageFolder});
    fs::create_directories(packageFolder);
    EnableUpgrade();
    // An empty answer makes the update check fail. The run then returns false without making a
    // controller, and no message code is set.
    servers.Manager->FileList = "";

    EXPECT_FALSE(Run("TSTA"));
    EXPECT_EQ(ServerModuleProbe()->Made, 0);
    EXPECT_EQ(form->MsgCodes, "");
}

// This build exports its factory as GetController, so the library loads but the expected entry
// point is not found. Made staying 0 shows that no controller was created.
TEST_F(ServerModuleTest, LibraryWithoutGetSvrControllerCallsNothing)
{
    SetWorkFolders({install.Root() + "/work"});
    CopyModule(KV_SERVER_MODULE_WITHOUT_CONTROLLER, install.Root() + "/work/TSTBS.so");

    EXPECT_FALSE(Run("TSTB"));
    EXPECT_EQ(ServerModuleProbe()->Made, 0);
    EXPECT_EQ(ServerModuleProbe()->Calls, 0);
    EXPECT_EQ(form->MsgCodes, "");
}

TEST_F(ServerModuleTest, LibraryNowhereFails)
{
    // The folder is never created, so a configured path that does not exist is covered too.
    SetWorkFolders({install.Root() + "/empty"});
    EXPECT_FALSE(Run("TSTA"));
    EXPECT_EQ(form->MsgCodes, "");
}

TEST_F(ServerModuleTest, FailureOfTheModuleIsLoggedAndItsMessageFollows)
{
    SetWorkFolders({install.Root() + "/work"});
    CopyModule(KV_SERVER_MODULE, install.Root() + "/work/TSTAS.so");
    struct Case {
        const char* name;
        std::u16string message;
        std::vector<std::string> logged;
    };
    // Both cases raise the same failure. The second shows that an empty message does not wipe the
    // failure's text from the log, unlike after a successful run.
    const Case cases[] = {
        {"with a message", u"成本资料不全", {"成本月份无资料", "成本资料不全"}},
        {"failure kept without a message", u"", {"成本月份无资料"}},
    };
    for (const Case& c : cases) {
        form->RecordError("");
        ServerModuleProbe()->Raise = "成本月份无资料";
        ServerModuleProbe()->Message = c.message;
        // Freed keeps counting across the cases, so each compares with its value before the run.
        // The controller must be freed even though Execute threw.
        const int freed = ServerModuleProbe()->Freed;
        EXPECT_FALSE(Run("TSTA")) << c.name;
        EXPECT_EQ(ServerModuleProbe()->Freed, freed + 1) << c.name;
        for (const std::string& text : c.logged)
            EXPECT_NE(form->MsgTexts.find(text), std::string::npos) << c.name << ": " << form->MsgTexts;
    }
}

TEST_F(ServerModuleTest, EmptyMessageOfASuccessfulRunEmptiesTheLog)
{
    SetWorkFolders({install.Root() + "/work"});
    CopyModule(KV_SERVER_MODULE, install.Root() + "/work/TSTAS.so");
    // Without an earlier text in the log, the test would pass even if the run left the log
    // untouched.
    form->RecordError("earlier failure");
    ServerModuleProbe()->Message = u"";
    ASSERT_TRUE(Run("TSTA"));
    EXPECT_EQ(form->MsgTexts, "");
    EXPECT_EQ(form->MsgCodes, "");
}

} // namespace
} // namespace genetest
