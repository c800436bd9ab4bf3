#pragma once
// What the module asks of the servers: proxies that stand between the module and a server
// object and print each call while tracing is on,
//
//     server Manager.GetMessage("E", "000013") -> "作业提交失败！原因：%s"
//     server Manager.Com_Validator.CheckValue("ADMMB", "01", "DEMO", ["WKOR52"], empty) -> true (arg 5 = [...])
//     server ReportServer.Request([...]) raised "the server's message"
//
// then pass it on unchanged. Objects a proxy's server hands out are proxied as well, named after
// the path that gave them. Classes the module creates by ProgID itself (the report server, the
// queue manager, the browser object) are
// traced through an in-process factory that makes the object from the server library the
// registry names, and wraps it; a report server on another machine, through the transport its
// socket connection opens by, which wraps the server objects it hands over.
#include "platform/ole/Variant.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class TAppServerTransport;

class TServerTrace {
public:
    using TPrint = std::function<void(const std::string& line)>;

    /// Lines go to print while Enabled.
    explicit TServerTrace(TPrint print);
    /// Forgets the classes it traces, and proxies still alive print nothing from then on.
    ~TServerTrace();
    TServerTrace(const TServerTrace&) = delete;
    TServerTrace& operator=(const TServerTrace&) = delete;

    bool Enabled() const;
    void SetEnabled(bool enabled);

    /// A proxy of the object the variant holds, named name in the lines; anything else as it is.
    Variant Wrap(const Variant& object, const std::string& name) const;
    /// While this trace lives, every object of progId is made from the server library the
    /// registry names for it and proxied under name. Raises EOleSysError when the registry names
    /// no library that serves the class.
    void TraceClass(const std::string& progId, const std::string& name);
    /// A transport that opens by transport and proxies the server objects of serverName it
    /// hands over under name; the objects of other servers under their server names. Once this
    /// trace is gone it passes everything on silently.
    std::shared_ptr<TAppServerTransport> TraceTransport(std::shared_ptr<TAppServerTransport> transport,
                                                        const std::string& serverName, const std::string& name) const;

    struct TSink;

private:
    std::shared_ptr<TSink> sink_;
    std::vector<std::string> tracedClasses_;
};

} // namespace kv
