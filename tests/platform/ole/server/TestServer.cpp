// A server library as the registry names them: it serves two classes through its entry point.
#include "platform/ole/ComObj.h"

namespace {

class EchoServer : public kv::DispatchObject {
public:
    EchoServer() : DispatchObject("KvTest.Server")
    {
        AddMethod("Echo", [](std::vector<kv::Variant>& args) { return args[0]; }, 1);
        // Returns nothing; the caller sees the result because the handler overwrites the element
        // of the caller's own vector.
        AddMethod("Increment", [](std::vector<kv::Variant>& args) { args[0] = args[0].AsInteger() + 1; }, 1);
        AddMethod("Table", [](std::vector<kv::Variant>&) {
            // The bounds are low and high pairs, so {0, 1} twice makes two by two cells. Cell (1,
            // 1) stays unassigned on purpose: the test expects it Empty.
            kv::Variant table = kv::VarArrayCreate({0, 1}, {0, 1});
            table(0, 0) = u"名称";
            table(1, 0) = u"值";
            table(0, 1) = kv::VarArrayOf({1, "nested"});
            return table;
        });
        // The return type is spelled out because a lambda that only throws would otherwise return
        // void.
        AddMethod("Fail", [](std::vector<kv::Variant>&) -> kv::Variant {
            throw kv::Exception("the server library failed");
        });
    }
};

class SecondServer : public kv::DispatchObject {
public:
    SecondServer()
    {
        AddProperty("Name", [] { return kv::Variant("second"); });
    }
};

} // namespace

KV_EXPORT_OLE_CLASSES(registrar)
{
    // The factory runs per creation and makes a new object, so two callers share no server state.
    registrar.Register("KvTest.Server", [] { return std::make_shared<EchoServer>(); });
    registrar.Register("KvTest.Second", [] { return std::make_shared<SecondServer>(); });
}
