// The HTTP GET: an answer of any status comes back, a refused connection, a silent server and
// addresses of other protocols raise with the address in the message.
#include "platform/net/HttpRequest.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace kv;

// A real HTTP server on the loopback address that answers from its own thread for as long as the
// object lives.
class LocalSite {
public:
    LocalSite()
    {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // The sleep must outlast the limit of 1 that the failure test passes to HttpGet; a
            // shorter one would let the answer arrive and the test fail.
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            res.set_content("late", "text/plain");
        });
        server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        // Binding comes before the thread starts, so the port the system picked is known once the
        // constructor ends.
        port_ = server_.bind_to_any_port("127.0.0.1");
        listener_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalSite()
    {
        // Stopping makes listen_after_bind return, which lets join finish; a std::thread destroyed
        // while still joinable would end the program.
        server_.stop();
        listener_.join();
    }
    std::string Address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Port() const { return port_; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread listener_;
};

TEST(HttpGet, AnswersOfAnyStatusComeBack)
{
    const LocalSite site;
    const THttpResponse ok = HttpGet(site.Address("/ok"), 5);
    EXPECT_EQ(ok.Status, 200);
    EXPECT_EQ(ok.Body, "hello");
    EXPECT_EQ(HttpGet(site.Address("/missing"), 5).Status, 404);
    // A redirect is an answer of its own; it is not followed.
    EXPECT_EQ(HttpGet(site.Address("/moved"), 5).Status, 302);
}

TEST(HttpGet, NoAnswerRaisesWithTheAddress)
{
    int closedPort = 0;
    {
        // This server exists only to yield a port number on which nothing listens once the block
        // ends.
        const LocalSite gone;
        closedPort = gone.Port();
    }
    const LocalSite site;
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort) + "/x";
    const std::string cases[] = {refused, site.Address("/slow"), "file:///etc/passwd", "no address", ""};
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        try {
            HttpGet(url, 1);
            ADD_FAILURE() << "answered";
        } catch (const EHttpError& error) {
            // With start position 0, rfind matches at the very beginning or not at all, so a
            // result of 0 means the message starts with the address. For the empty address the
            // expected start is just ": ".
            EXPECT_EQ(error.Message().rfind(url + ": ", 0), 0u) << error.Message();
        }
    }
}

TEST(PercentEncode, OnlyUnreservedBytesStandAsTheyAre)
{
    // Bytes are encoded one by one: the two Chinese characters are six UTF-8 bytes and give six
    // escapes. The last text needs its explicit length of 2, since a zero byte would otherwise end
    // it.
    const struct {
        std::string text;
        std::string want;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d", "a%20b%26c%3Dd"},
        {"'N'", "%27N%27"},
        {"../x?y#z", "..%2Fx%3Fy%23z"},
        {"成本", "%E6%88%90%E6%9C%AC"},
        {std::string("\0\xFF", 2), "%00%FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(PercentEncode(c.text), c.want) << c.text;
}

} // namespace
