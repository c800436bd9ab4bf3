// The stored text of a job's condition array, as the report server reads it back. A text either
// describes a variant or is refused with EVariantTextError; a variant it describes is written as
// a text that reads back as the same variant, kind for kind and bound for bound.
#include "fuzz/FuzzSupport.h"

#include "erp/reportserver/VariantText.h"

using namespace kv;
using kv::reportserver::EVariantTextError;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kvfuzz::WatchedInput watched(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    Variant value;
    try {
        value = reportserver::VariantFromText(text);
    } catch (const EVariantTextError&) {
        return 0;
    }
    std::string written;
    try {
        written = reportserver::VariantToText(value);
    } catch (const EVariantTextError& error) {
        kvfuzz::Fail("the variant read from " + kvfuzz::Escaped(text) + " cannot be written: " + error.Message());
    }
    Variant again;
    try {
        again = reportserver::VariantFromText(written);
    } catch (const EVariantTextError& error) {
        kvfuzz::Fail("the text " + kvfuzz::Escaped(written) + " written for " + kvfuzz::Escaped(text)
                     + " cannot be read: " + error.Message());
    }
    if (reportserver::VariantToText(again) != written)
        kvfuzz::Fail("the text " + kvfuzz::Escaped(written) + " reads back as "
                     + kvfuzz::Escaped(reportserver::VariantToText(again)));
    return 0;
}
