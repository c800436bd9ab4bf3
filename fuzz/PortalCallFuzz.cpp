// The portal's reading of a SOAP call received from outside. A body is either refused with an
// HTTP status of 400 or 500, or read as a call of PORTAL.getAllUser; whatever it names then, an
// answer built with those texts reads back, on the client's side, as the same user.
#include "fuzz/FuzzSupport.h"

#include "erp/portal/PortalService.h"
#include "forms/KvNotify.h"

using namespace kv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    portal::TPortalCall call;
    try {
        call = portal::ParsePortalCall(body);
    } catch (const portal::EPortalRequestError& error) {
        if (error.HttpStatus != 400 && error.HttpStatus != 500)
            kvfuzz::Fail("a refused call with HTTP status " + std::to_string(error.HttpStatus));
        return 0;
    }
    if (call.Method != portal::GetAllUserMethod)
        kvfuzz::Fail("a call of " + kvfuzz::Escaped(call.Method) + " was taken");
    const std::string answer = portal::BuildPortalAnswer(portal::StatusAnswered, call.Language, {{call.User, call.Company}});
    const std::vector<TPortalUser> users = ParsePortalUsers(answer);
    if (users.size() != 1 || users[0].Code != call.User || users[0].Name != call.Company)
        kvfuzz::Fail("the answer naming " + kvfuzz::Escaped(call.User) + " and " + kvfuzz::Escaped(call.Company)
                     + " does not read back: " + kvfuzz::Escaped(answer));
    return 0;
}
