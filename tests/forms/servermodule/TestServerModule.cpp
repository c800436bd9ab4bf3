// A server module for the form's tests: its controller records the call array in the running
// program's probe, answers the probe's message and raises the probe's failure. Built without
// KV_EXPORT_CONTROLLER it exports its controller under another name, as a library that is no
// server module would.
#include "forms/ServerModuleProbe.h"
#include "support/SvrController.h"

#include <dlfcn.h>
#include <stdexcept>

namespace {

TServerModuleProbe& Probe()
{
    static TServerModuleProbe* const probe =
        reinterpret_cast<TServerModuleProbe* (*)()>(dlsym(RTLD_DEFAULT, "ServerModuleProbe"))();
    return *probe;
}

class TTestController : public kv::TSvrController {
public:
    TTestController() { ++Probe().Made; }
    ~TTestController() override { ++Probe().Freed; }

    void Execute(const kv::Variant& callArray) override
    {
        ++Probe().Calls;
        Probe().LastCall = callArray;
        if (!Probe().Raise.empty())
            throw std::runtime_error(Probe().Raise);
    }
    std::u16string GetMessage() override { return Probe().Message; }
};

} // namespace

#ifdef KV_EXPORT_CONTROLLER
extern "C" __attribute__((visibility("default"))) kv::TSvrController* GetSvrController()
#else
extern "C" __attribute__((visibility("default"))) kv::TSvrController* GetController()
#endif
{
    return new TTestController;
}
