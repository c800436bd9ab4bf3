// The work centre driving a module's controller in this process: the order of the calls and of
// the events, what the module is given, the result after the form is gone, and what a module
// without a form class answers.
#include "host/HostShell.h"

#include "platform/ole/ComObj.h"

#include "DemoInstallation.h"

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kv;

namespace {

// The fixture's shell sends its output lines to a callback that appends them to one vector, and
// the tests compare that vector, or single entries of it, with the exact text expected. The login
// is set before a test body runs, so a test only opens a module, clears the lines it does not need
// and acts. What the module was given is read back from the components on its form. The tests
// outside the fixture set up their own login or none, to check that tracing ends with its shell,
// that opening needs a login, and how the controller's parameters are packed.
class HostShell : public ::testing::Test {
protected:
    HostShell() : shell_([this](const std::string& line) { lines_.push_back(line); })
    {
        shell_.SetLogin({"DEMO", "ADMIN", "DEMO"});
    }

    std::string Text(const char* component)
    {
        // Needs an open form holding a control of that name: neither the form nor the component is
        // checked for null, and the cast is unchecked.
        TForm* form = shell_.Session()->Form();
        return static_cast<TControl*>(form->FindComponent(component))->GetText();
    }

    kvtest::DemoInstallation demo_;
    // Declared before shell_ and so destroyed after it: a line the shell prints while it goes down
    // still finds a live vector.
    std::vector<std::string> lines_;
    THostShell shell_;
};

TEST_F(HostShell, OpensTheModuleInTheOrderItExpectsAndReportsEachStep)
{
    EXPECT_EQ(shell_.Open("TESTMOD"), 0);
    const std::vector<std::string> expected = {
        "open TESTMOD from " KV_TEST_PACKAGE_DIR "/TESTMODC.so",
        "event 256 form created",
        "execute 0",
        "event 272 form shown",
    };
    // Comparing the whole vector checks the order as well as the absence of further lines: the
    // form is created before execute answers 0 and shown only after it.
    EXPECT_EQ(lines_, expected);
    ASSERT_TRUE(shell_.Session()->Form());
    EXPECT_TRUE(shell_.Session()->Form()->Visible());
}

TEST_F(HostShell, GivesTheModuleTheLoginAndTheManager)
{
    shell_.Open("TESTMOD");
    EXPECT_EQ(Text("edUser"), "ADMIN");
    EXPECT_EQ(Text("edCompany"), "DEMO");
    EXPECT_EQ(Text("edDbName"), "DEMO");
    EXPECT_EQ(Text("lblMessage"), "E;000006 text");
}

TEST_F(HostShell, ReportsTheResultRightAfterTheFormIsDestroyed)
{
    shell_.Open("TESTMOD");
    lines_.clear();
    TForm* form = shell_.Session()->Form();
    static_cast<TButton*>(form->FindComponent("btnQuit"))->Click();
    Application->ProcessMessages();
    // Quitting by the button gives result 2, while a form still open when the module is closed
    // gives result 0.
    const std::vector<std::string> expected = {"event 304 form destroyed", "result 2 empty"};
    EXPECT_EQ(lines_, expected);
    EXPECT_FALSE(shell_.Session()->HasForm());
    EXPECT_EQ(shell_.Session()->Form(), nullptr);
}

TEST_F(HostShell, ClosingTheModuleDestroysAFormStillOpen)
{
    shell_.Open("TESTMOD");
    lines_.clear();
    shell_.CloseModule();
    const std::vector<std::string> expected = {"event 304 form destroyed", "result 0 empty"};
    EXPECT_EQ(lines_, expected);
    EXPECT_EQ(shell_.Session(), nullptr);
}

TEST_F(HostShell, OpeningAgainClosesTheModuleOpenedBefore)
{
    shell_.Open("TESTMOD");
    lines_.clear();
    shell_.Open("TESTMOD");
    // Stops the test before the indexes below could run past the end. Entry 1, not compared here,
    // lies between the old form's end and the new opening.
    ASSERT_GE(lines_.size(), 3u);
    EXPECT_EQ(lines_[0], "event 304 form destroyed");
    EXPECT_EQ(lines_[2], "open TESTMOD from " KV_TEST_PACKAGE_DIR "/TESTMODC.so");
}

TEST_F(HostShell, ShowsTheExceptionOfAModuleWithoutFormClass)
{
    EXPECT_EQ(shell_.Open("FAILMOD"), -1);
    ASSERT_EQ(lines_.size(), 2u);
    // The carriage return and the quotes inside the message are printed as escapes, so the
    // exception stays on one line.
    EXPECT_EQ(lines_[1], "execute raised: \"KVC DLL Internal Error :\\rNot Assign \\\"frmBaseGeneClass\\\" varible\"");
    EXPECT_FALSE(shell_.Session()->HasForm());
}

TEST_F(HostShell, TracesWhatTheModuleAsksOfTheManager)
{
    // Switched on before opening, because the call looked for is made while the module opens.
    shell_.Trace().SetEnabled(true);
    shell_.Open("TESTMOD");
    EXPECT_NE(std::find(lines_.begin(), lines_.end(),
                        "server Manager.GetMessage(\"E\", \"000006\") -> \"E;000006 text\""),
              lines_.end());
}

TEST(HostShellTrace, TracedClassesAreForgottenWithTheShell)
{
    kvtest::DemoInstallation demo;
    // This vector outlives the first shell, so a line still sent to that shell's callback would be
    // counted below instead of touching freed memory.
    auto earlier = std::make_unique<std::vector<std::string>>();
    {
        THostShell tracing([&earlier](const std::string& line) { earlier->push_back(line); });
        tracing.SetLogin({"DEMO", "ADMIN", "DEMO"});
        tracing.Trace().SetEnabled(true);
        tracing.Open("TESTMOD");
    }
    const std::size_t earlierLines = earlier->size();
    std::vector<std::string> lines;
    THostShell shell([&lines](const std::string& line) { lines.push_back(line); });
    shell.SetLogin({"DEMO", "ADMIN", "DEMO"});
    shell.Open("TESTMOD");
    EXPECT_EQ(earlier->size(), earlierLines);
    for (const std::string& line : lines)
        EXPECT_NE(line.rfind("server ", 0), 0u) << line;
    EXPECT_EQ(static_cast<TControl*>(shell.Session()->Form()->FindComponent("lblServer"))->GetText(), "1");
}

TEST_F(HostShell, ReportsAManagerThatCannotBeCreated)
{
    // The store written next holds the client path but no entry for the manager's class, so its
    // ProgID cannot be resolved there.
    demo_.Install().SetEnv("KV_REGISTRY", demo_.Root() + "/client");
    kvtest::TempInstallation::WriteFile(demo_.Root() + "/client/installation.reg",
                                        "Windows Registry Editor Version 5.00\n\n"
                                        "[HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro]\n"
                                        "\"ClientPath\"=\"" + demo_.Root() + "/client/\"\n");
    // Earlier tests of this program left the test module's factory registered in the process.
    UnregisterOleFactory(ManagerProgID);
    shell_.Open("TESTMOD");
    EXPECT_NE(std::find(lines_.begin(), lines_.end(),
                        "manager not available: \"Invalid class string: VarlenWorkCenter.Manager\""),
              lines_.end());
    // Reading the label also proves that the form was created without a manager.
    EXPECT_EQ(Text("lblMessage"), "");
}

TEST(HostShellLogin, OpensNothingForNobody)
{
    THostShell shell([](const std::string&) {});
    EXPECT_THROW(shell.Open("TESTMOD"), EModuleError);
}

TEST(HostParameters, AreUserCompanyDatabaseWindowAndHostValue)
{
    // The login holds the company first, but the module receives the user first. The database is
    // DEMODB here so that it cannot be mistaken for the company DEMO.
    const Variant params = HostParameters({"DEMO", "ADMIN", "DEMODB"}, 42, Variant("WKOR52"));
    EXPECT_EQ(params, VarArrayOf({"ADMIN", "DEMO", "DEMODB", 42, "WKOR52"}));
}

} // namespace
