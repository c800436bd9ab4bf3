// A server module whose run waits: it writes "<folder>/started-<run id>" and then waits, up to
// two minutes, for "<folder>/release" to exist; the folder is the text of condition slot 1.
#include "platform/ole/Variant.h"
#include "platform/text/CodePage.h"
#include "support/SvrController.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

class TWaitingController : public kv::TSvrController {
public:
    void Execute(const kv::Variant& callArray) override
    {
        const std::string folder = kv::VarToStr(callArray[5][1]);
        std::ofstream(folder + "/started-" + kv::VarToStr(callArray[8])) << "started";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!std::filesystem::exists(folder + "/release")) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("never released");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        message_ = u"released";
    }
    std::u16string GetMessage() override { return message_; }

private:
    std::u16string message_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) kv::TSvrController* GetSvrController()
{
    return new TWaitingController();
}
