/*
 * Calls web services for real, against a small HTTP server that runs on the loopback address
 * inside the test process. A test fills the shared Exchange with the answer to give, makes the
 * call, and afterwards reads from the same Exchange what was sent. The answer travels through a
 * file in a temporary folder of the test's own, so many tests also check that the folder is empty
 * again. The ANSI code page is set through the environment because texts cross the library
 * boundary in it. The tests of the trace pause start this program again as a child process, since
 * the pause depends on the command line.
 */
#include "support/WebService.h"

#include "erp/callwebservice/SoapCall.h"
#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/Library.h"
#include "platform/text/CodePage.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/xml/XmlDocument.h"
#include "common/TempInstallation.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <regex>
#include <thread>

using namespace kv;
using kvtest::TempInstallation;

namespace {

// What the service answers and what it was sent.
struct Exchange {
    int status = 200;
    std::string contentType = "text/xml; charset=utf-8";
    std::string answer;

    // Overwritten by each request, so these hold the latest one.
    std::string path, soapAction, requestContentType, body;
};

// A SOAP service on 127.0.0.1 on a free port, for one test. It stops when the test ends, and by
// itself after a few seconds should a test hang.
class LocalService {
public:
    // The order matters: the handler is in place before the server listens, and the port is bound
    // before the listener thread starts, so Port() is valid as soon as the constructor returns.
    explicit LocalService(Exchange& exchange) : exchange_(exchange)
    {
        server_.Post(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            // The handler runs on a thread of the server. Tests touch the exchange only between
            // calls, when no request is under way.
            std::lock_guard lock(mutex_);
            exchange_.path = request.path;
            exchange_.soapAction = request.get_header_value("SOAPAction");
            exchange_.requestContentType = request.get_header_value("Content-Type");
            exchange_.body = request.body;
            response.status = exchange_.status;
            response.set_content(exchange_.answer, exchange_.contentType.c_str());
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        listener_ = std::thread([this] { server_.listen_after_bind(); });
        watchdog_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            // Ends when the destructor sets done_ or after 20 seconds, and stops the server in
            // both cases. The predicate guards against spurious wake-ups and against done_ being
            // set before the wait begins.
            stopping_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; });
            server_.stop();
        });
        // Waits until the server is running, so that the first call, or the stop in a very short
        // test, does not come too early. The loop is bounded, so a server that fails to start
        // cannot hang the test here.
        for (int i = 0; i < 2000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalService()
    {
        {
            // Set under the lock so that the watchdog cannot miss it between testing done_ and
            // going to sleep. The lock must be released before the joins, because the watchdog
            // needs it to wake up.
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        stopping_.notify_all();
        // The watchdog makes the stop call that lets the listener return. Both threads use members
        // of this object and must have ended before those are destroyed.
        watchdog_.join();
        listener_.join();
    }
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    int Port() const { return port_; }
    std::string Address(const std::string& path = "/Portal/Service.asmx") const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    // Held by reference, so the exchange must outlive the service. In return a test can change the
    // answer between calls without starting a new service.
    Exchange& exchange_;
    httplib::Server server_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable stopping_;
    bool done_ = false;
    std::thread listener_, watchdog_;
};

// The request document carried by a SOAP envelope.
std::string RequestInEnvelope(const std::string& envelope)
{
    // Parsing undoes the escaping, so the result can be compared directly with the request given
    // to the call.
    XmlDocument document;
    document.LoadText(envelope);
    return document.AsNode().SelectSingleNode("//request").Text();
}

// The XML declaration, the runs of blanks and the Chinese name each have to survive escaping, code
// page conversion and transport unchanged.
const std::string PortalRequest = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     "
                                  "<Authentication user=\"张三\" password=\"\"/> </Access> </Request>";

class WebServiceCall : public ::testing::Test {
protected:
    WebServiceCall()
    {
        // Keeps its closing slash, because tests append file names to it and AnswerFileName
        // compares it with the start of a path.
        temp = install.Root() + "/temp/";
        std::filesystem::create_directories(temp);
        install.SetEnv("TMPDIR", temp);
        // Code page 936 covers the Chinese texts used here, so they cross the 8-bit boundary
        // without loss.
        install.SetEnv("KV_ANSI_CODEPAGE", "936");
    }
    ~WebServiceCall() override { Application->SetModalHook(nullptr); }

    std::vector<std::string> TempFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // Turns the exception into its text. A call that succeeds gives "no failure", which matches
    // none of the expected messages, and exceptions of other types reach the test framework.
    std::string FailureOf(const std::string& address, const std::string& method = "PORTAL.getAllUser")
    {
        try {
            CallWebService(address, method, PortalRequest);
        } catch (const Exception& error) {
            return error.Message();
        }
        return "no failure";
    }

    TempInstallation install;
    std::string temp;
    Exchange exchange;
};

} // namespace

TEST_F(WebServiceCall, PostsTheRequestAndReturnsTheAnswerLines)
{
    exchange.answer = "<Response>\r\n<Status code=\"0\"/>\n<Record name=\"李四\"/></Response>";
    LocalService service(exchange);

    const std::string answer = CallWebService(service.Address(), "PORTAL.getAllUser", PortalRequest);
    // The answer comes back line by line, each ended by a line feed: the CR LF after the first
    // line becomes a plain LF, and the last line gains one it did not have.
    EXPECT_EQ(answer, "<Response>\n<Status code=\"0\"/>\n<Record name=\"李四\"/></Response>\n");
    EXPECT_EQ(exchange.path, "/Portal/Service.asmx");
    EXPECT_EQ(exchange.soapAction, "\"PORTAL.getAllUser\"");
    EXPECT_EQ(exchange.requestContentType, "text/xml; charset=utf-8");
    EXPECT_EQ(RequestInEnvelope(exchange.body), PortalRequest);
    EXPECT_TRUE(TempFiles().empty()) << "the answer file is deleted after reading";
}

TEST_F(WebServiceCall, AnswersInOtherCharsetsAndShapes)
{
    struct Row { const char* name; std::string contentType, body, answer; };
    // Without a charset the answer is read as UTF-8. An empty answer has no lines and stays empty,
    // while "a\r\n" is one line and gets no second line end.
    const Row rows[] = {
        {"GB2312 answer", "text/xml; charset=GB2312", EncodeToCodePage("<R>中文</R>", 936), "<R>中文</R>\n"},
        {"quoted charset", "text/xml; charset=\"utf-8\"", "<R>中文</R>", "<R>中文</R>\n"},
        {"no charset", "text/xml", "<R>中文</R>", "<R>中文</R>\n"},
        {"empty answer", "text/xml", "", ""},
        {"trailing line break", "text/xml", "a\r\n", "a\n"},
        {"empty lines kept", "text/xml", "a\n\nb", "a\n\nb\n"},
    };
    LocalService service(exchange);
    for (const Row& r : rows) {
        exchange.contentType = r.contentType;
        exchange.answer = r.body;
        EXPECT_EQ(CallWebService(service.Address(), "M", "<R/>"), r.answer) << r.name;
    }
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(WebServiceCall, TextsMeetTheLibraryInTheAnsiCodePage)
{
    // On a code-page-1252 system the Chinese characters cannot cross the 8-bit boundary.
    install.SetEnv("KV_ANSI_CODEPAGE", "1252");
    exchange.answer = "<R>中文 é</R>";
    LocalService service(exchange);
    // The loss occurs in both directions, one question mark for each Chinese character, while the
    // accented letter exists in code page 1252 and survives. The service itself speaks UTF-8
    // throughout.
    EXPECT_EQ(CallWebService(service.Address(), "M", "<Q>张 é</Q>"), "<R>?? é</R>\n");
    EXPECT_EQ(RequestInEnvelope(exchange.body), "<Q>? é</Q>");
}

TEST_F(WebServiceCall, FailuresRaiseAndLeaveNoFile)
{
    LocalService service(exchange);
    exchange.status = 500;
    exchange.answer = "<soap:Fault>no such method</soap:Fault>";
    // For an HTTP error the body becomes part of the message, so the service's own explanation
    // reaches the user.
    EXPECT_EQ(FailureOf(service.Address()), "The web service at \"" + service.Address()
                                                + "\" answered with HTTP status 500: <soap:Fault>no such method</soap:Fault>");

    exchange.status = 200;
    exchange.contentType = "text/xml; charset=utf-8";
    // The byte FF cannot occur in UTF-8.
    exchange.answer = "\xFF\xFE";
    EXPECT_NE(FailureOf(service.Address()).find("is not valid in the character set"), std::string::npos);
    // The body is plain ASCII, so it is the charset alone that is rejected, with the same message
    // as for bad bytes.
    exchange.contentType = "text/xml; charset=koi8-r";
    exchange.answer = "<R/>";
    EXPECT_NE(FailureOf(service.Address()).find("is not valid in the character set"), std::string::npos);

    EXPECT_NE(FailureOf("ftp://127.0.0.1/").find("was refused"), std::string::npos);
    EXPECT_NE(FailureOf(service.Address(), "bad method").find("was refused"), std::string::npos);
    // Checked once at the end for all the failures above.
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(WebServiceCall, UnwritableAnswerFileRaises)
{
    exchange.answer = "<R/>";
    LocalService service(exchange);
    // Replaces the fixture's folder with one that does not exist. The service still answers, so
    // only saving the answer can fail.
    install.SetEnv("TMPDIR", install.Root() + "/no such folder");
    EXPECT_EQ(FailureOf(service.Address()), "The answer of the web service at \"" + service.Address()
                                                + "\" could not be saved");
}

TEST_F(WebServiceCall, AnswerFileAlreadyStandingIsNotFollowed)
{
    exchange.answer = "<R/>";
    LocalService service(exchange);
    // Fetches the library's function directly because this test has to choose the answer file's
    // name, which CallWebService picks for itself.
    const auto call = reinterpret_cast<TCallWebServiceFx>(
        GetProcAddress(LoadLibrary("CallWebService.dll"), "CallWebServiceFx"));
    ASSERT_NE(call, nullptr) << LibraryError();

    const std::string victim = install.Root() + "/victim.txt";
    TempInstallation::WriteFile(victim, "kept");
    // Two ways a name can be taken: a link to a file elsewhere, and an ordinary file. Both calls
    // must report that the answer was not written, so the file has to be newly created and never
    // opened for overwriting.
    const std::string linked = temp + "~Olvex_linked.tmp";
    std::filesystem::create_symlink(victim, linked);
    const std::string planted = temp + "~Olvex_planted.tmp";
    TempInstallation::WriteFile(planted, "planted");

    EXPECT_EQ(call(service.Address().c_str(), "M", "<Q/>", linked.c_str()), cwsAnswerNotWritten);
    EXPECT_EQ(call(service.Address().c_str(), "M", "<Q/>", planted.c_str()), cwsAnswerNotWritten);
    // The return code alone would not show whether the file had been emptied before the refusal.
    EXPECT_EQ(TempInstallation::ReadFile(victim), "kept");
    EXPECT_EQ(TempInstallation::ReadFile(planted), "planted");

    const std::string fresh = temp + "~Olvex_fresh.tmp";
    EXPECT_EQ(call(service.Address().c_str(), "M", "<Q/>", fresh.c_str()), cwsAnswered);
    // The file holds the body as received, without the line feed that CallWebService returns at
    // the end, so the splitting into lines comes after this step.
    EXPECT_EQ(TempInstallation::ReadFile(fresh), "<R/>");
    EXPECT_EQ(std::filesystem::status(fresh).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "the answer is for this user alone";
}

TEST_F(WebServiceCall, UnreachableServiceRaises)
{
    int port = 0;
    {
        // Starting and ending a service yields a port that was free a moment ago and on which
        // nothing listens any more, so the connection is refused.
        LocalService closed(exchange);
        port = closed.Port();
    }
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/";
    EXPECT_EQ(FailureOf(address), "The web service at \"" + address + "\" did not answer");
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(WebServiceCall, MissingLibraryOrEntryPointGivesNothing)
{
    int pauses = 0;
    // Counts boxes instead of showing them; a missing library must give an empty answer with no
    // box and no exception.
    Application->SetModalHook([&](TForm&) { ++pauses; return mrOk; });
    EXPECT_EQ(CallWebServiceThrough("NoSuchWebService.dll", "http://127.0.0.1:1/", "M", "<R/>"), "");
    // The runtime library is there but has no such entry point.
    EXPECT_EQ(CallWebServiceThrough("libkvrt.so", "http://127.0.0.1:1/", "M", "<R/>"), "");
    EXPECT_EQ(pauses, 0);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(WebServiceCall, AnswerFileName)
{
    // The date is taken before and again after the call, so the test also passes when midnight
    // falls between them. The first 8 of the 17 digits must be one of the two dates.
    const std::string before = FormatDateTime("yyyymmdd", Date());
    const std::string path = NewAnswerFilePath();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(path, match, std::regex("(.*)~Olvex_(\\d{17})\\.tmp"))) << path;
    EXPECT_EQ(match[1].str(), temp);
    EXPECT_TRUE(match[2].str().starts_with(before) || match[2].str().starts_with(FormatDateTime("yyyymmdd", Date())));
}

TEST(TracePause, LastArgumentT)
{
    struct Row { std::vector<std::string> arguments; bool pause; };
    // Only the last argument counts, in either case and without trimming: "T" followed by "x" does
    // not ask for the pause, nor does " T". An empty list must be handled too.
    const Row rows[] = {
        {{"prog", "T"}, true}, {{"prog", "t"}, true}, {{"prog", "x", "T"}, true}, {{"prog"}, false},
        {{"prog", "T", "x"}, false}, {{"prog", "TT"}, false}, {{"prog", " T"}, false}, {{}, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsTracePauseRequested(r.arguments), r.pause) << ::testing::PrintToString(r.arguments);
}

// Run by TracePause.ShowsTheMessageWhenAskedOnTheCommandLine in a process whose last argument
// is "t"; skipped anywhere else.
TEST(TracePause, ChildProcessPausesBeforeTheCall)
{
    if (qEnvironmentVariableIsEmpty("KV_TRACE_PAUSE_CHILD"))
        GTEST_SKIP() << "runs only as the child process of the trace pause test";
    std::vector<std::string> messages;
    // Answers the box at once, as nobody is there to press OK. Comparing the whole list afterwards
    // proves exactly one box with exactly this text.
    Application->SetModalHook([&](TForm& dialog) {
        messages.push_back(qobject_cast<TLabel*>(dialog.FindComponent("Message"))->Caption());
        return mrOk;
    });
    EXPECT_EQ(CallWebServiceThrough("NoSuchWebService.dll", "http://127.0.0.1:1/", "M", "<R/>"), "");
    Application->SetModalHook(nullptr);
    EXPECT_EQ(messages, std::vector<std::string>{"跟踪测试中断!可在此时设置Dll之Modules。点\"OK\"继续。"});
}

TEST(TracePause, ShowsTheMessageWhenAskedOnTheCommandLine)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set only in the child's environment, so an ordinary run of the whole suite skips the child
    // test.
    environment.insert("KV_TRACE_PAUSE_CHILD", "1");
    child.setProcessEnvironment(environment);
    // The filter limits the child to the one test, which keeps it from starting children of its
    // own. The "t" must stay last, since only the last argument is looked at.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=TracePause.ChildProcessPausesBeforeTheCall", "t"});
    // False when the child could not be started or is still running after 30 seconds.
    ASSERT_TRUE(child.waitForFinished(30000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const std::string errors = child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString() << errors;
    // Exit code 0 is not enough, because a skipped test or a filter that matches nothing also ends
    // with 0. The framework's own OK line proves that the test ran and passed.
    EXPECT_TRUE(output.contains("[       OK ] TracePause.ChildProcessPausesBeforeTheCall")) << output.toStdString();
}
