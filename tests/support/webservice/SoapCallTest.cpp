/*
 * Checks the text work behind a SOAP call without any network: splitting a service address,
 * judging a method name, escaping the request and building the envelope. Tables of accepted and
 * refused input cover the first three, and one literal covers the envelope. The steps depend on
 * each other, since the envelope takes the name and the request as they come and relies on the
 * earlier checks and escaping.
 */
#include "erp/callwebservice/SoapCall.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(SoapCall, ServiceAddresses)
{
    struct Row { const char* address; const char* schemeHostPort; const char* path; };
    // The scheme is lower-cased, a missing path becomes "/", a query without a path gets the slash
    // put before it, and a fragment is dropped.
    const Row usable[] = {
        {"http://portal/Service.asmx", "http://portal", "/Service.asmx"},
        {"HTTP://portal:8080", "http://portal:8080", "/"},
        {"http://portal.example:8443/ws/a?wsdl", "http://portal.example:8443", "/ws/a?wsdl"},
        {"http://portal?op=1", "http://portal", "/?op=1"},
        {"http://127.0.0.1:7001/a#part", "http://127.0.0.1:7001", "/a"},
        {"http://[::1]:8080/a", "http://[::1]:8080", "/a"},
    };
    for (const Row& r : usable) {
        TServiceAddress address;
        std::string error;
        ASSERT_TRUE(ParseServiceAddress(r.address, address, error)) << r.address << ": " << error;
        EXPECT_EQ(address.SchemeHostPort, r.schemeHostPort) << r.address;
        EXPECT_EQ(address.Path, r.path) << r.address;
    }

    // Only plain http with a host passes. Ports run from 1 to 65535, and a user part or a space is
    // refused.
    const char* refused[] = {"", "portal/Service.asmx", "ftp://portal/", "https://portal/", "http://", "http:///a", "http://:80/",
                             "http://portal:0/", "http://portal:65536/", "http://portal:8a/", "http://user@portal/",
                             "http://por tal/", "http://[::1/", "http://[::1]x/"};
    for (const char* address : refused) {
        TServiceAddress result;
        std::string error;
        EXPECT_FALSE(ParseServiceAddress(address, result, error)) << address;
        EXPECT_NE(error.find("address"), std::string::npos) << address << ": " << error;
    }
}

TEST(SoapCall, MethodNames)
{
    struct Row { const char* method; bool valid; };
    // The name becomes an element name, so it needs a letter or underscore first and no markup,
    // blank or colon.
    const Row rows[] = {{"PORTAL.getAllUser", true}, {"_x", true}, {"get-Users2", true}, {"取用户", true},
                        {"", false}, {"1get", false}, {".get", false}, {"get users", false},
                        {"get<x>", false}, {"ns:get", false}, {"get&", false}};
    for (const Row& r : rows)
        EXPECT_EQ(IsValidMethodName(r.method), r.valid) << r.method;
}

TEST(SoapCall, RequestTextEscaping)
{
    struct Row { const char* text; bool ok; const char* escaped; };
    // Quotes stay, as the text goes into an element and not an attribute. A carriage return is
    // written as a reference because an XML parser would otherwise drop it before the line feed.
    // The literal "a\x01" "b" is split so that b is not read as a hex digit.
    const Row rows[] = {
        {"<?xml version=\"1.0\"?><Request a='1'>&x;</Request>", true,
         "&lt;?xml version=\"1.0\"?&gt;&lt;Request a='1'&gt;&amp;x;&lt;/Request&gt;"},
        {"a\r\nb\tc", true, "a&#13;\nb\tc"},
        {"中文", true, "中文"},
        {"", true, ""},
        {"a\x01" "b", false, ""},
    };
    for (const Row& r : rows) {
        // Filled beforehand to show that a refused text also clears the result.
        std::string escaped = "left over";
        EXPECT_EQ(EscapeXmlText(r.text, escaped), r.ok) << r.text;
        EXPECT_EQ(escaped, r.escaped) << r.text;
    }
}

TEST(SoapCall, Envelope)
{
    // The request is already escaped here and must go in unchanged; escaping it again would turn
    // "&lt;" into "&amp;lt;".
    EXPECT_EQ(BuildSoapEnvelope("PORTAL.getAllUser", "&lt;R/&gt;"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
              "<soap:Body><PORTAL.getAllUser><request>&lt;R/&gt;</request></PORTAL.getAllUser>"
              "</soap:Body></soap:Envelope>");
}
