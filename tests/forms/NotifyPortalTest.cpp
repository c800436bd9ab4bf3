// The recipients dialog with the portal on: the request sent to a local portal service, its
// users offered in the portal user picker, the choice put into the grid, and the portal's
// failures shown without a picker.
#include "NotifyFixture.h"

#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <thread>

using namespace kv;
using notifytest::InitialDocument;
using notifytest::NotifyTest;

namespace {

using Cells = std::vector<std::string>;

// A portal on 127.0.0.1 answering every call with one text, keeping the last call's body.
class LocalPortal {
public:
    // Binding comes first so that port_ is known before the listening thread starts. The
    // constructor then waits until the server runs, so a test can call Address() and send a
    // request at once.
    explicit LocalPortal(std::string answer) : answer_(std::move(answer))
    {
        server_.Post("/Portal", [this](const httplib::Request& request, httplib::Response& response) {
            // The handler runs on a server thread while Request() is called from the test's
            // thread, so both take the mutex before touching body_.
            std::lock_guard lock(mutex_);
            body_ = request.body;
            response.set_content(answer_, "text/xml; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        listener_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~LocalPortal()
    {
        // listen_after_bind() returns only once the server is stopped, so stop() must come before
        // join(), which would otherwise wait forever.
        server_.stop();
        listener_.join();
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/Portal"; }
    /// The request document of the last call.
    std::string Request()
    {
        std::lock_guard lock(mutex_);
        XmlDocument envelope;
        envelope.LoadText(body_);
        // The request document travels as escaped text inside the envelope's request element.
        // Text() gives it back unescaped, so tests can compare it as a plain string.
        return envelope.AsNode().SelectSingleNode("//request").Text();
    }

private:
    std::string answer_;
    httplib::Server server_;
    int port_ = 0;
    std::mutex mutex_;
    std::string body_;
    std::thread listener_;
};

// Both arguments are markup that goes in unescaped: status is a whole Status element, and an empty
// string builds an answer that has none.
std::string Answer(const std::string& status, const std::string& records)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
           "envelope/\"><soap:Body><PORTAL.getAllUserResponse><Response>" + status + "<Records>" + records
           + "</Records></Response></PORTAL.getAllUserResponse></soap:Body></soap:Envelope>";
}

std::string Record(const std::string& id, const std::string& name)
{
    return "<Record><Field name=\"Id\" value=\"" + id + "\"/><Field name=\"Name\" value=\"" + name + "\"/></Record>";
}

class NotifyPortalTest : public NotifyTest {
protected:
    NotifyPortalTest()
    {
        // TMPDIR is where POSIX programs look for their temporary folder, so such files land under
        // the test's own install root.
        install.SetEnv("TMPDIR", install.Root());
        // Stands in for the user: it copies the offered rows, then takes the second user with OK.
        // Row 0 is the header, so users start at row 1 and row 2 is the second one. A test whose
        // picker offers fewer than two users has to set its own callback.
        OnPortalUser = [this](TfrmPortalUser& picker) {
            for (int row = 1; row < picker.grUser->RowCount(); ++row)
                Offered.push_back({picker.grUser->Cells(0, row), picker.grUser->Cells(1, row)});
            PickerCaption = picker.Caption();
            picker.grUser->SetRow(2);
            return int(mrOk);
        };
    }

    std::vector<TPortalUser> Offered;
    std::string PickerCaption;
};

TEST_F(NotifyPortalTest, TheChosenPortalUserFillsTheCurrentRow)
{
    // Two records are needed because the default callback picks row 2, here P02. The choice
    // replaces COST01 in row 1, while the type from the portal and the message flag Y stay as
    // loaded.
    LocalPortal portal(Answer("<Status code=\"0\" Description=\"\"/>", Record("P01", "门户甲") + Record("P02", "门户乙")));
    TfrmNotify* dialog = NewDialog(InitialDocument, "Y", portal.Address());
    dialog->grReceive->SetCol(0);
    dialog->grReceiveEditButtonClick(dialog->grReceive);

    EXPECT_EQ(Offered, (std::vector<TPortalUser>{{"P01", "门户甲"}, {"P02", "门户乙"}}));
    EXPECT_EQ(PickerCaption, "被通知人");
    EXPECT_EQ(RowCells(*dialog, 1), (Cells{"P02", "门户乙", "", "", "5.Portal用户", "Y", "", ""}));
    EXPECT_EQ(dialog->BuildRecipientXml(), "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"P02\" "
                                           "Name=\"门户乙\" Type=\"5\" Msg=\"Y\"/></Root>");
    // With the portal on, the same edit button must not reach the module form's lookup window.
    EXPECT_TRUE(servers.LookupWindow->CallsOf("F2GetData").empty());
}

TEST_F(NotifyPortalTest, TheRequestNamesTheUserTheCompanyAndTheLocale)
{
    LocalPortal portal(Answer("<Status code=\"0\" Description=\"\"/>", ""));
    TfrmNotify* dialog = NewDialog(InitialDocument, "Y", portal.Address());
    // The answer holds no records, yet the result is not empty: success is told by the returned
    // text, and an empty string stands for a failed call, as the unreachable portal's test shows.
    EXPECT_FALSE(dialog->FetchPortalUsers().empty());
    EXPECT_EQ(portal.Request(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     <Authentication user=\"COST01\" "
              "password=\"\"/>     <Connection application=\"OLVEX\" source=\"\"/>     <Organization name=\"DEMO\"/>"
              "     <Locale language=\"zh_CN\"/>   </Access>   <RequestContent/> </Request>");
}

TEST(PortalRequest, TheLocaleFollowsTheSystemCodePageAndValuesAreEscaped)
{
    // Only 936 and 950 have a locale of their own. 437 and 1252 are two samples of other code
    // pages, which share one fallback.
    struct Case {
        const char* codePage;
        const char* locale;
    } const cases[] = {{"936", "zh_CN"}, {"950", "zh_TW"}, {"437", "ch_US"}, {"1252", "ch_US"}};
    for (const Case& c : cases)
        EXPECT_NE(BuildPortalRequest("U", "C", c.codePage).find(std::string("language=\"") + c.locale + "\""),
                  std::string::npos)
            << c.codePage;
    // An unescaped quote would end the attribute early and a bare < or & would break the XML, so
    // a"b has to arrive as a&quot;b.
    const std::string request = BuildPortalRequest("a\"b", "<&>", "936");
    EXPECT_NE(request.find("user=\"a&quot;b\""), std::string::npos) << request;
    EXPECT_NE(request.find("name=\"&lt;&amp;&gt;\""), std::string::npos) << request;
}

// Both answers carry a valid record, so it is the status, not an empty user list, that keeps the
// picker closed. A missing status counts as a failure like a nonzero code.
TEST_F(NotifyPortalTest, AFailingStatusIsShownAndNoPickerOpens)
{
    struct Case {
        const char* what;
        std::string answer;
        std::string shown;
    } const cases[] = {
        {"status 1", Answer("<Status code=\"1\" Description=\"用户不存在\"/>", Record("P01", "门户甲")),
         "Call portal webservice error! \n\r用户不存在"},
        {"no status", Answer("", Record("P01", "门户甲")),
         "Call portal webservice error! \n\rThe portal's answer carries no status"},
    };
    for (const Case& c : cases) {
        // One fixture serves all cases, so the texts of the case before are dropped. PortalPickers
        // is not reset, so its 0 covers the earlier cases too.
        DialogTexts.clear();
        LocalPortal portal(c.answer);
        TfrmNotify* dialog = NewDialog(InitialDocument, "Y", portal.Address());
        dialog->grReceive->SetCol(0);
        dialog->grReceiveEditButtonClick(dialog->grReceive);
        EXPECT_EQ(DialogTexts, std::vector<std::string>{c.shown}) << c.what;
        EXPECT_EQ(PortalPickers, 0) << c.what;
        EXPECT_EQ(RowCells(*dialog, 1)[0], "COST01") << c.what;
    }
}

TEST_F(NotifyPortalTest, APortalThatCannotBeReachedIsShownAndNoPickerOpens)
{
    std::string address;
    {
        // The portal lives only in this block. Its destructor stops the server, which leaves an
        // address with a valid form and nobody listening on it.
        LocalPortal gone(Answer("<Status code=\"0\"/>", ""));
        address = gone.Address();
    }
    TfrmNotify* dialog = NewDialog(InitialDocument, "Y", address);
    EXPECT_EQ(dialog->FetchPortalUsers(), "");
    ASSERT_EQ(DialogTexts.size(), 1u);
    // Only the fixed start and end of the text are compared, since the port is picked anew on each
    // run.
    EXPECT_TRUE(DialogTexts[0].starts_with("Call portal webservice error! The web service at")) << DialogTexts[0];
    EXPECT_TRUE(DialogTexts[0].ends_with("\n\rResult:")) << DialogTexts[0];
    EXPECT_EQ(PortalPickers, 0);
}

TEST_F(NotifyPortalTest, ACancelledPickerChangesNothing)
{
    LocalPortal portal(Answer("<Status code=\"0\" Description=\"\"/>", Record("P01", "门户甲")));
    // Replaces the fixture's default callback, which would select row 2, a row that the single
    // record does not give.
    OnPortalUser = [](TfrmPortalUser&) { return int(mrCancel); };
    TfrmNotify* dialog = NewDialog(InitialDocument, "Y", portal.Address());
    dialog->grReceive->SetCol(0);
    dialog->grReceiveEditButtonClick(dialog->grReceive);
    EXPECT_EQ(PortalPickers, 1);
    EXPECT_EQ(RowCells(*dialog, 1), (Cells{"COST01", "", "", "", "5.Portal用户", "Y", "", ""}));
}

TEST(PortalAnswer, RecordsAreReadInDocumentOrder)
{
    // B before A shows that records are not sorted, and the record without a Name field is kept
    // with an empty name.
    EXPECT_EQ(ParsePortalUsers(Answer("<Status code=\"0\"/>", Record("B", "乙") + Record("A", "甲")
                                                                  + "<Record><Field name=\"Id\" value=\"C\"/></Record>")),
              (std::vector<TPortalUser>{{"B", "乙"}, {"A", "甲"}, {"C", ""}}));
    // Text that cannot be parsed as XML gives an empty list instead of an exception.
    EXPECT_TRUE(ParsePortalUsers("no XML <Record>").empty());
}

} // namespace
