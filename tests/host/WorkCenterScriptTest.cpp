// The workcenter program run with scripts against a throw-away demo installation, as a user runs
// it: what it prints for each step, that a refused login writes nothing, where passwords may come
// from, and the line number of every step that cannot be done.
#include "DemoInstallation.h"

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>

namespace {

// What one run of the program left behind. ExitCode stays -1 when the program did not start or did
// not end in time, so an expectation of 0 or 1 fails then instead of passing on empty output.
struct ProgramRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs workcenter with the script text on the installation; the script file has the mode given.
ProgramRun RunWorkCenter(const kvtest::DemoInstallation& demo, const std::string& scriptPath, const std::string& text,
                         mode_t mode, const std::map<std::string, std::string>& environment)
{
    kvtest::TempInstallation::WriteFile(scriptPath, text);
    // chmod sets exactly these bits, while a mode given at creation would be cut by the umask. A
    // test that asks for 0664 therefore really gets a file its group may write.
    chmod(scriptPath.c_str(), mode);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A KV_PASSWORD in the shell that starts the tests would otherwise reach the program. The
    // tests that pass an empty map depend on its absence; the loop below can put it back.
    env.remove("KV_PASSWORD");
    env.insert("KV_REGISTRY", QString::fromStdString(demo.RegistryFolder()));
    // Lets Qt show forms without a display, so the tests also run on a machine with no desktop.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Applied last, so an entry of the map wins over the settings above.
    for (const auto& [name, value] : environment)
        env.insert(QString::fromStdString(name), QString::fromStdString(value));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(KV_WORKCENTER_FILE, {"--script", QString::fromStdString(scriptPath)});
    // Closes the program's standard input: a read from it meets the end at once instead of waiting
    // for the time limit.
    process.closeWriteChannel();
    ProgramRun run;
    // On a failed start or after 60 seconds the untouched defaults go back. A program that still
    // runs is killed when process is destroyed on return.
    if (!process.waitForFinished(60000))
        return run;
    run.ExitCode = process.exitCode();
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    return run;
}

// Runs scripts on a demo installation of its own. GoogleTest builds a new fixture for each test,
// so files and database changes of one test are not there for the next.
class WorkCenterScript : public ::testing::Test {
protected:
    std::string ScriptPath() const { return demo_.Root() + "/steps.wcs"; }

    // The defaults are a private script and the password of ADMIN in KV_PASSWORD. A map given by
    // the caller replaces the default one and is not added to it: with {{"PROD_PASSWORD",
    // "prod01"}} there is no KV_PASSWORD at all.
    ProgramRun RunScript(const std::string& text, mode_t mode = 0600,
                         const std::map<std::string, std::string>& environment = {{"KV_PASSWORD", "admin"}})
    {
        return RunWorkCenter(demo_, ScriptPath(), text, mode, environment);
    }

    // The error line workcenter prints for a failing step.
    std::string ErrorAt(int line, const std::string& message) const
    {
        // The line break at the end makes the message match up to the end of its line. ErrorAt(1,
        // "Usage: forms") is "workcenter: <root>/steps.wcs:1: Usage: forms" and a line break, so
        // longer text after "forms" would not be found.
        return "workcenter: " + ScriptPath() + ":" + std::to_string(line) + ": " + message + "\n";
    }

    kvtest::DemoInstallation demo_;
};

TEST_F(WorkCenterScript, OpensTheModuleAndPrintsWhatExecuteGivesAndTheEvents)
{
    const ProgramRun run = RunScript("login DEMO ADMIN\n"
                              "open TESTMOD\n"
                              "get edUser.Text\n"
                              "get edDbName.Text\n"
                              "info\n"
                              "close\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // The whole output is compared, so an extra or misplaced line fails as well. The form is
    // created inside Execute, before its result is printed, and shown after it. Closing without
    // btnSubmit or btnQuit leaves the form's ResultCode 0 and ResultData empty, which gives
    // "result 0 empty". The version is a wide string in the module and is printed with the prefix
    // w.
    EXPECT_EQ(run.Out, "login ADMIN at DEMO (database DEMO)\n"
                       "open TESTMOD from " KV_TEST_PACKAGE_DIR "/TESTMODC.so\n"
                       "event 256 form created\n"
                       "execute 0\n"
                       "event 272 form shown\n"
                       "get edUser.Text = \"ADMIN\"\n"
                       "get edDbName.Text = \"DEMO\"\n"
                       "info 0 [\"user\", \"company\", \"TESTMO\", \"Test module\"] version w\"870401-0.00.00\"\n"
                       "event 304 form destroyed\n"
                       "result 0 empty\n");
}

TEST_F(WorkCenterScript, SetsGetsPressesKeysClicksAndAnswersTheModalForm)
{
    // The answer has to stand before the click that needs it, because the dialog opens and closes
    // inside that click step.
    const ProgramRun run = RunScript("login DEMO ADMIN\n"
                              "open TESTMOD\n"
                              "set edInput.Text \"ab c\"\n"
                              "keys edInput \"xy\" F2\n"
                              "get edInput.Text\n"
                              "set chkFlag.Checked True\n"
                              "get chkFlag.Checked\n"
                              "click chkFlag\n"
                              "get chkFlag.Checked\n"
                              "answer Yes\n"
                              "click btnSubmit\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // The typed keys go behind the text already set, and F2 reaches the field's OnKeyDown, which
    // appends its own name: "ab c", then "xy", then "F2". The click turns the flag from True to
    // False. The lines follow each other directly, so set, keys, click and answer print nothing of
    // their own here.
    EXPECT_NE(run.Out.find("get edInput.Text = \"ab cxyF2\"\n"
                           "get chkFlag.Checked = \"True\"\n"
                           "get chkFlag.Checked = \"False\"\n"
                           "dialog TMessageForm \"Confirm\": \"Submit the request?\" -> Yes\n"
                           "event 304 form destroyed\n"
                           "result 1 \"00000017\"\n"),
              std::string::npos)
        << run.Out;
}

TEST_F(WorkCenterScript, CreatesAnObjectByProgIDAndCallsIt)
{
    // No login comes first: objects are created by ProgID without one. The arrow stores the
    // returned object under a name that later steps can call.
    const ProgramRun run = RunScript("create mgr VarlenWorkCenter.Manager\n"
                                     "call mgr.GetMessage \"W\" \"000014\"\n"
                                     "call mgr.Swap 1 [\"a\"]\n"
                                     "call mgr.Com_Counter -> counter\n"
                                     "call counter.GetMessage \"I\" 4\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // Swap changes both of its arguments in place and returns nothing, so the new values are
    // printed behind the result: 1 and ["a"] come back as ["a"] and 1. GetMessage leaves its
    // arguments alone and gets no such list. The number 4 becomes the text "4".
    EXPECT_EQ(run.Out, "create mgr\n"
                       "call mgr.GetMessage -> \"W;000014 text\"\n"
                       "call mgr.Swap -> empty (arg 1 = [\"a\"]) (arg 2 = 1)\n"
                       "call mgr.Com_Counter -> object\n"
                       "call counter.GetMessage -> \"I;4 text\"\n");
}

TEST_F(WorkCenterScript, TracesWhatTheModuleAsksOfTheServers)
{
    // Tracing is switched on before open because the module calls both servers while its Execute
    // runs; a later trace step would miss them.
    const ProgramRun run = RunScript("login DEMO ADMIN\ntrace on\nopen TESTMOD\nget lblServer.Caption\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("server Manager.GetMessage(\"E\", \"000006\") -> \"E;000006 text\"\n"), std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("server ReportServer.SQLType() -> 1\n"), std::string::npos) << run.Out;
    // The label would hold the error text if the report server could not be created, so "1" shows
    // that the traced call gave its result to the form.
    EXPECT_NE(run.Out.find("get lblServer.Caption = \"1\"\n"), std::string::npos) << run.Out;
}

TEST_F(WorkCenterScript, TracesNothingUntilAsked)
{
    const ProgramRun run = RunScript("login DEMO ADMIN\nopen TESTMOD\nget lblServer.Caption\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out.find("server "), std::string::npos) << run.Out;
    // Shows that the module did call the report server, so the missing trace lines above do not
    // come from missing calls.
    EXPECT_NE(run.Out.find("get lblServer.Caption = \"1\"\n"), std::string::npos) << run.Out;
}

TEST_F(WorkCenterScript, ListsTheFormsShownUntilTheyClose)
{
    // The list is asked for three times: before the module is open, while its form is shown, and
    // after btnQuit has closed it.
    const ProgramRun run = RunScript("login DEMO ADMIN\nforms\nopen TESTMOD\nforms\nclick btnQuit\nforms\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // The leading line break ties the match to the start of a line; "event 256 form created" also
    // contains "form " but not there.
    const std::size_t shown = run.Out.find("\nform TForm frmTESTMO \"Test module\"\n");
    ASSERT_NE(shown, std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("\nform ", shown + 1), std::string::npos) << "listed once, while it is shown\n" << run.Out;
    // What the first forms step prints stands before "execute 0", so a listing after it cannot
    // come from that step.
    EXPECT_LT(run.Out.find("execute 0\n"), shown) << run.Out;
}

TEST_F(WorkCenterScript, ShowsTheAnswerOfAModuleWithoutFormClass)
{
    const ProgramRun run = RunScript("login DEMO ADMIN\nopen FAILMOD\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // An exception from Execute is printed as the module's answer and the script still ends with
    // 0. The carriage return and the quotes are printed as escapes, hence the doubled backslashes.
    EXPECT_NE(run.Out.find("execute raised: \"KVC DLL Internal Error :\\rNot Assign \\\"frmBaseGeneClass\\\" varible\"\n"),
              std::string::npos)
        << run.Out;
}

TEST_F(WorkCenterScript, RefusesAWrongPasswordAndWritesNothing)
{
    const std::string before = demo_.DatabaseBytes();
    // The password given differs from the right one just in the case of its first letter.
    const ProgramRun run = RunScript("login DEMO ADMIN\nopen TESTMOD\n", 0600, {{"KV_PASSWORD", "Admin"}});
    EXPECT_EQ(run.ExitCode, 1);
    // Empty output also shows that the open step behind the refused login was not carried out.
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find(ErrorAt(1, "Login refused: The user code or the password is not correct")),
              std::string::npos)
        << run.Err;
    // Compared inside EXPECT_TRUE, so a difference is reported without printing the bytes of both
    // database files.
    EXPECT_TRUE(demo_.DatabaseBytes() == before);
}

TEST_F(WorkCenterScript, KeepsThePasswordFromTheModules)
{
    // KV_PASSWORD is in the environment the program starts with, and the module reads it with
    // getenv in the same process. "unset" therefore means the program had taken it away before the
    // module's Execute ran.
    const ProgramRun run = RunScript("login DEMO ADMIN\nopen TESTMOD\nget lblPassword.Caption\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("get lblPassword.Caption = \"unset\"\n"), std::string::npos) << run.Out;
}

TEST_F(WorkCenterScript, TakesThePasswordFromANamedVariable)
{
    // The map replaces the default one, so the named variable is the one password in the
    // environment and a fallback to KV_PASSWORD could not succeed.
    const ProgramRun run = RunScript("login DEMO PROD01 $PROD_PASSWORD\n", 0600, {{"PROD_PASSWORD", "prod01"}});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "login PROD01 at DEMO (database DEMO)\n");
}

TEST_F(WorkCenterScript, TakesAWrittenPasswordOnlyFromAPrivateScriptOfTheUser)
{
    EXPECT_EQ(RunScript("login DEMO COST01 cost01\n", 0600, {}).Out, "login COST01 at DEMO (database DEMO)\n");
    // The same text in the same file, now writable by the group. The mode is all that changes
    // between the accepted run and the refused one.
    const ProgramRun shared = RunScript("login DEMO COST01 cost01\n", 0664, {});
    EXPECT_EQ(shared.ExitCode, 1);
    EXPECT_NE(shared.Err.find(ErrorAt(1, "A password is written out only in a script file of your own that nobody "
                                         "else may change; use $VARIABLE")),
              std::string::npos)
        << shared.Err;
}

TEST_F(WorkCenterScript, WithoutAnyPasswordSaysWhereToPutIt)
{
    // The empty map leaves KV_PASSWORD unset and the step names no variable, so no source of a
    // password remains.
    const ProgramRun run = RunScript("login DEMO ADMIN\n", 0600, {});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find(ErrorAt(1, "No password: set KV_PASSWORD, or give $VARIABLE after the user")),
              std::string::npos)
        << run.Err;
}

TEST_F(WorkCenterScript, GrabsTheForm)
{
    const std::string picture = demo_.Root() + "/form.png";
    const ProgramRun run = RunScript("login DEMO ADMIN\nopen TESTMOD\ngrab " + picture + "\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so the check skips one
    // byte.
    EXPECT_EQ(kvtest::TempInstallation::ReadFile(picture).substr(1, 3), "PNG");
}

// A script with one step that cannot be done. Name becomes part of the test's name, so it has to
// be unique and made of letters, digits or underscores. Line counts from 1, and Message is the
// rest of the error line up to its end.
struct BadStep {
    const char* Name;
    const char* Script;
    int Line;
    const char* Message;
};

// Takes RunScript and ErrorAt from the fixture, so each row runs with the default password and a
// private script.
class WorkCenterBadStep : public WorkCenterScript, public ::testing::WithParamInterface<BadStep> {};

TEST_P(WorkCenterBadStep, StopsWithTheLineNumber)
{
    const ProgramRun run = RunScript(GetParam().Script);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find(ErrorAt(GetParam().Line, GetParam().Message)), std::string::npos) << run.Err;
}

#define LOGGED_IN "login DEMO ADMIN\nopen TESTMOD\n"

INSTANTIATE_TEST_SUITE_P(
    Steps, WorkCenterBadStep,
    ::testing::Values(
        BadStep{"UnknownCommand", "# steps\n\nlogon DEMO ADMIN\n", 3, "Unknown command logon"},
        BadStep{"UnreadableValue", "login DEMO ADMIN\ncall x.y \"open\n", 2, "The text has no closing quote at column 10"},
        BadStep{"OpenBeforeLogin", "open TESTMOD\n", 1, "Nobody is logged in"},
        BadStep{"InvalidProgramCode", "login DEMO ADMIN\nopen ../TESTMOD\n", 2,
                "The program code \"../TESTMOD\" is not valid: it takes 1 to 20 letters and digits"},
        BadStep{"MissingModule", "login DEMO ADMIN\nopen NOSUCH\n", 2,
                "The module NOSUCHC.so is in none of the package folders: " KV_TEST_PACKAGE_DIR "/"},
        BadStep{"GetWithoutForm", "login DEMO ADMIN\nget edUser.Text\n", 2, "No form is open"},
        BadStep{"UnknownProperty", LOGGED_IN "get edUser.Txt\n", 3, "edUser has no published property Txt"},
        BadStep{"UnknownComponent", LOGGED_IN "click btnNothing\n", 3, "frmTESTMO has no component btnNothing"},
        BadStep{"ValueThatDoesNotFit", LOGGED_IN "set chkFlag.Checked maybe\n", 3,
                "Invalid property value maybe for Checked"},
        BadStep{"UnknownKey", LOGGED_IN "keys edInput F13\n", 3, "Unknown key F13"},
        BadStep{"MissingArgument", LOGGED_IN "set edInput.Text\n", 3, "Usage: set PATH VALUE"},
        BadStep{"ModalFormWithoutAnswer", LOGGED_IN "click btnSubmit\n", 3,
                "The modal form \"Confirm\" was shown with no answer waiting"},
        BadStep{"AnswerWithoutButton", LOGGED_IN "answer Maybe\nclick btnSubmit\n", 4,
                "TMessageForm has no component Maybe"},
        BadStep{"AnswerSettingWithoutValue", LOGGED_IN "answer Yes Caption\n", 3,
                "Usage: answer BUTTON [PATH VALUE]..."},
        BadStep{"AnswerSettingOfNoComponent", LOGGED_IN "answer Yes edName.Text \"x\"\nclick btnSubmit\n", 4,
                "TMessageForm has no published property edName.Text"},
        BadStep{"AnswerNeverTaken", LOGGED_IN "answer Yes\nget edUser.Text\n", 4, "No modal form took the answer Yes"},
        BadStep{"CallWithoutObject", "call mgr.GetMessage\n", 1, "No object is called mgr (create it first)"},
        BadStep{"UnknownProgID", "create x No.Such\n", 1, "Invalid class string: No.Such"},
        BadStep{"TraceState", "trace maybe\n", 1, "Usage: trace on|off"},
        BadStep{"FormsWithArgument", "forms all\n", 1, "Usage: forms"}),
    [](const ::testing::TestParamInfo<BadStep>& info) { return std::string(info.param.Name); });

TEST_F(WorkCenterScript, AScriptThatCannotBeReadIsNamed)
{
    // The program is started directly, since RunWorkCenter would write the script file first.
    QProcess process;
    process.start(KV_WORKCENTER_FILE, {"--script", QString::fromStdString(demo_.Root() + "/missing.wcs")});
    ASSERT_TRUE(process.waitForFinished(60000));
    // A script that cannot be read ends with 2, a step that fails with 1.
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_NE(process.readAllStandardError().toStdString().find("workcenter: cannot read " + demo_.Root() + "/missing.wcs"),
              std::string::npos);
}

// The report module with the outside components' replacements, as the demo installation has them.
TEST(ReportModuleScript, LoadsTheReportModuleGetsItsControllerAndPrintsWhatExecuteGives)
{
    const kvtest::DemoInstallation demo(KV_REPORT_MODULE_DIR, {{"VarlenWorkCenter.Manager", KV_MANAGER_FILE},
                                                               {"ReportCounterS.dmReportCounter", KV_REPORT_SERVER_FILE}});
    const ProgramRun run = RunWorkCenter(demo, demo.Root() + "/steps.wcs", "login DEMO ADMIN\nopen WKOR52\n", 0600,
                                         {{"KV_PASSWORD", "admin"}});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // With position 0, rfind can match at the very start and nowhere else, so this asks whether
    // the output begins with these two lines.
    EXPECT_EQ(run.Out.rfind("login ADMIN at DEMO (database DEMO)\n"
                            "open WKOR52 from " KV_REPORT_MODULE_DIR "/WKOR52C.so\n",
                            0),
              0u)
        << run.Out;
    // The value Execute gives is left open; the test asks that the step was reached and printed.
    EXPECT_NE(run.Out.find("\nexecute "), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("manager not available"), std::string::npos) << run.Out;
}

} // namespace

namespace {

// Every operation of the real manager, its counter, validator and lookup window, and of the real
// report server, called by ProgID from a script on the demo installation; the picker, the
// calendar and the phrase picker answered through the modal hook.
TEST(ComponentsScript, CallsEveryOperationByProgIdAndDrivesThePickers)
{
    const kvtest::DemoInstallation demo(KV_REPORT_MODULE_DIR, {{"VarlenWorkCenter.Manager", KV_MANAGER_FILE},
                                                               {"ReportCounterS.dmReportCounter", KV_REPORT_SERVER_FILE}});
    // The content does not matter, since the file is just listed. The script asks for wkor52s.so
    // in small letters and the path in the answer has WKOR52S.so, so the search ignores case.
    kvtest::TempInstallation::WriteFile(demo.Root() + "/server/S_PKG/WKOR52S.so", "library");
    // Kept apart because of its length. The code 3010000001 in it is also the first cell of the
    // row that btnOK returns.
    const std::string itemLookup = "[\"INVMB\", \"01\", [\"\"], false, \"3010000001\", \"DEMO\", \"DEMO\", 0, 1, "
                                   "false, 0, \"\", \"\", \"\", \"\", true, true, empty, \"ADMIN\"]";
    // Each answer stands directly before the call that opens its dialog. The condition steps build
    // on each other: 月结 is inserted, renamed to 季结 and deleted under the new name, so their order
    // matters.
    const ProgramRun run = RunWorkCenter(
        demo, demo.Root() + "/steps.wcs",
        "create mgr VarlenWorkCenter.Manager\n"
        "call mgr.GetMessage \"E\" \"000037\"\n"
        "call mgr.Com_Counter -> counter\n"
        "call counter.GetCounter \"SimpleSQL\" [\"SELECT MA003 FROM KVCINTMA WHERE MA001='ReportOutput'\", \"MA003\"] "
        "[\"DEMO\", \"DEMO\"]\n"
        "call mgr.Com_Validator -> validator\n"
        "call validator.CheckValue \"ADMMB\" \"01\" \"DEMO\" [\"WKOR52\"] empty\n"
        "call validator.QueryData \"CMSMS\" \"01\" \"DEMO\" [\"2\"] empty\n"
        "call mgr.Com_F2Window -> window\n"
        "answer btnOK\n"
        "call window.F2GetData " + itemLookup + "\n"
        "answer btnOK\n"
        "call window.ShowInputDay [true, \"20250315\", \"DEMO\"]\n"
        "answer btnCancel\n"
        "call window.GetPhrase \"ADMIN\" \"DEMO\" 0\n"
        "call mgr.GetFileList [\"wkor52s.so\"]\n"
        "create server ReportCounterS.dmReportCounter\n"
        "call server.SQLType\n"
        "call server.GetPower [\"DEMO\", \"PROD01\", \"WKOR52\", \"\"]\n"
        "call server.Request [1]\n"
        "call server.ErrorDescript\n"
        "call server.Request1 [1] \"PC01\"\n"
        "call server.UpdateStatus1 \"ERROR\" \"\" \"20250301120000\"\n"
        "call server.InsertConTable [\"月结\", \"ADMIN\", \"20250301\", \"WKOR52\", \"ed08.text;\", \"66\\r\\n\", false]\n"
        "call server.LoadTable [\"ADMIN\", \"WKOR52\"]\n"
        "call server.ChangeConName [\"月结\", \"ADMIN\", \"WKOR52\"] [\"季结\", \"ADMIN\", \"WKOR52\"]\n"
        "call server.DeleteConTable [\"季结\", \"ADMIN\", \"WKOR52\"]\n"
        "call mgr.CallHelp [\"WKO\", \"52\"]\n",
        0600, {});
    // The last step is meant to fail, so 1 is the expected end and the error line shows that the
    // steps before it got through.
    EXPECT_EQ(run.ExitCode, 1) << run.Out;
    // The file list contains a modification time, which no fixed text can match. Its position
    // divides the output: what stands before it is compared whole, what follows is searched.
    const std::size_t fileList = run.Out.find("call mgr.GetFileList -> w\"<File><Name>wkor52s.so</Name><Modify>");
    EXPECT_NE(fileList, std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("<Path>" + demo.Root() + "/server/S_PKG/WKOR52S.so</Path>", fileList), std::string::npos)
        << run.Out;
    EXPECT_EQ(run.Out.substr(0, fileList),
              "create mgr\n"
              "call mgr.GetMessage -> w\"必要字段不可空白！\"\n"
              "call mgr.Com_Counter -> object\n"
              "call counter.GetCounter -> [[w\"Report\"]]\n"
              "call mgr.Com_Validator -> object\n"
              "call validator.CheckValue -> true (arg 5 = [w\"工单成本分析表\", w\"WKO\", w\"R\", w\"N\", w\"Y\", "
              "w\"WKOR52S\", w\"Y\", w\"Work Order Cost Analysis\"])\n"
              "call validator.QueryData -> true (arg 5 = [[w\"核准：　　　　审核：　　　　制表：\", "
              "w\"核准：　　　　审核：　　　　制表：\", w\"\", w\"\"]])\n"
              "call mgr.Com_F2Window -> object\n"
              "dialog TLookupForm \"品号查询\" -> btnOK\n"
              "call window.F2GetData -> [[w\"3010000001\", w\"落地扇 40cm\", w\"400mm 白色 220V~50Hz\", w\"台\", "
              "w\"M\", w\"FAN\"]]\n"
              "dialog TDayForm \"选择日期\" -> btnOK\n"
              "call window.ShowInputDay -> w\"20250315\"\n"
              "dialog TLookupForm \"常用语查询\" -> btnCancel\n"
              "call window.GetPhrase -> w\"\"\n");
    // A single condition makes an array with bounds 0 to 0, so Request gives "ERROR" and
    // ErrorDescript then tells the reason. SQLType is 0 here, where the test module's own report
    // server gives 1.
    EXPECT_NE(run.Out.find("\ncreate server\n"
                           "call server.SQLType -> 0\n"
                           "call server.GetPower -> [w\"Y\", w\"MFG,N,Y,YNNNYNNNYN,W04,\", w\"生产主管\", "
                           "w\"工单成本分析表\", w\"WC\", [1, w\"W04\"]]\n"
                           "call server.Request -> w\"ERROR\"\n"
                           "call server.ErrorDescript -> w\"The conditions must have bounds 0 to 2, or 0 to 4 for a "
                           "periodic job, but have 0 to 0\"\n"
                           "call server.Request1 -> w\"ERROR\"\n"
                           "call server.UpdateStatus1 -> empty\n"
                           "call server.InsertConTable -> w\"\"\n"
                           "call server.LoadTable -> empty\n"
                           "call server.ChangeConName -> w\"\"\n"
                           "call server.DeleteConTable -> w\"\"\n"),
              std::string::npos)
        << run.Out;
    // A help topic without a page stops the script at its line.
    EXPECT_NE(run.Err.find("steps.wcs:27: There is no help page for WKO 52"), std::string::npos) << run.Err;
}

} // namespace
