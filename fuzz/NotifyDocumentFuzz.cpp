// The notification document of a job, as the job worker reads it from the job store: any text
// the client sent. A document either names its recipients, each with a code, or is refused
// with a notice error; the notices for what it names compose in every language.
#include "fuzz/FuzzSupport.h"

#include "erp/jobworker/Notices.h"

#include <string>

using namespace kv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const kvfuzz::WatchedInput watched(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<jobworker::TRecipient> recipients;
    try {
        recipients = jobworker::ReadRecipients(text);
    } catch (const jobworker::ENoticeError&) {
        return 0;
    }
    jobworker::TRunReport run;
    run.Program = "WKOR52";
    run.JobNumber = "00000001";
    run.RunId = "000000010001";
    for (const jobworker::TRecipient& recipient : recipients) {
        if (recipient.Id.empty())
            kvfuzz::Fail("a recipient without a code");
        run.Message = recipient.Name;
        for (const char* language : {"CHS", "CHT", "ENG"})
            jobworker::ComposeNotice(run, language);
    }
    return 0;
}
