// The completion notice of the options form: the first recipients document, the notice button,
// the portal settings read through the counter and the recipients dialog's answer.
#include "OptFixture.h"

#include "forms/KvNotify.h"
#include "platform/ui/Forms.h"
#include "support/LibStrs.h"

namespace opttest {

using namespace kv;

namespace {

// COST01 is the user the form was opened with, and Type 5 is the kind that the recipients dialog
// offers as "5.Portal用户".
constexpr const char* InitialDocument =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"COST01\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>";

// A result of one row with one column: the outer array holds the rows, the inner one the columns.
Variant SettingRows(const char* value) { return VarArrayOf({VarArrayOf({Variant(value)})}); }

} // namespace

TEST_F(OptTest, AskingForANoticeTheFirstTimeNamesTheUser)
{
    OpenOptForm();
    EXPECT_FALSE(of->btnNotify->Enabled());
    of->chkNotify->SetChecked(true);
    EXPECT_TRUE(of->btnNotify->Enabled());
    EXPECT_EQ(of->NotifyXml, InitialDocument);

    // The first document is made only while NotifyXml is empty, so another value survives
    // unticking and ticking again.
    of->NotifyXml = "N";
    of->chkNotify->SetChecked(false);
    EXPECT_FALSE(of->btnNotify->Enabled());
    of->chkNotify->SetChecked(true);
    EXPECT_EQ(of->NotifyXml, "N");
}

TEST_F(OptTest, TheUserCodeIsWrittenAsAnAttributeValue)
{
    OpenOptForm();
    // Replaced after opening but before the tick, since the tick builds the document. The quote,
    // ampersand and less-than sign must become entities, or the attribute would end early or the
    // XML be malformed.
    of->UserID = "A\"&<B";
    of->chkNotify->SetChecked(true);
    EXPECT_EQ(of->NotifyXml, "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"A&quot;&amp;&lt;B\" Name=\"\" "
                             "Type=\"5\" Msg=\"YNN\"/></Root>");
}

TEST_F(OptTest, TheNoticeButtonReadsThePortalSettingsAndEditsTheRecipients)
{
    // Each third argument occurs in just one of the two queries checked below, which keeps the
    // answers apart.
    servers.Counter->SetCounter("SimpleSQL", SettingRows("Y"), "StartupPortal");
    servers.Counter->SetCounter("SimpleSQL", SettingRows("http://portal.example/ws"), "Portal WS");
    OpenOptForm();
    of->chkNotify->SetChecked(true);
    std::string offered;
    std::string built;
    // The dialog lives only during the modal call, so its type line and document are copied out
    // here. Row 1 is the first recipient; column 0 becomes the ID and column 1 the Name.
    Application->SetModalHook([&](TForm& dialog) {
        auto* recipients = qobject_cast<TfrmNotify*>(&dialog);
        if (!recipients)
            return mrCancel;
        offered = recipients->TypeLine();
        recipients->grReceive->SetCells(0, 1, "COST02");
        recipients->grReceive->SetCells(1, 1, "Wang");
        recipients->grReceive->SetCells(5, 1, "Y");
        recipients->BitBtn1Click(recipients->BitBtn1);
        built = recipients->Document();
        return mrOk;
    });
    of->btnNotify->Click();

    const auto calls = servers.Counter->CallsOf("GetCounter");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Args[0], Variant("SIMPLESQL"));
    EXPECT_EQ(calls[0].Args[1], VarArrayOf({Variant("SELECT MA003 FROM KVCINTMA WHERE MA001='StartupPortal' "),
                                            Variant("MA003")}));
    EXPECT_EQ(calls[1].Args[1],
              VarArrayOf({Variant("SELECT MA003 FROM KVCINTMA WHERE MA001='Portal WS' "), Variant("MA003")}));
    EXPECT_EQ(of->PortalStartup, "Y");
    EXPECT_EQ(of->PortalServiceUrl, "http://portal.example/ws");
    EXPECT_EQ(offered, "5.Portal用户");
    EXPECT_EQ(of->NotifyXml, built);
    EXPECT_NE(built.find("ID=\"COST02\" Name=\"Wang\""), std::string::npos);
}

// No counter answer is set up, so the portal setting stays empty, and the cancel must leave the
// first document as it was.
TEST_F(OptTest, CancellingTheRecipientsKeepsTheDocument)
{
    OpenOptForm();
    of->chkNotify->SetChecked(true);
    Application->SetModalHook([](TForm&) { return mrCancel; });
    of->btnNotify->Click();
    EXPECT_EQ(of->NotifyXml, InitialDocument);
    EXPECT_EQ(of->PortalStartup, "");
}

} // namespace opttest
