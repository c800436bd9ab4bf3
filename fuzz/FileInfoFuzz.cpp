// The file information text that the manager's GetFileList answers and UpdateFromFileInfo reads,
// in either spelling, followed by the modification-mark comparison the download library makes
// with what was read. Every value read must be a part of the text; the server folder ends with
// its separator; a mark that is not fourteen digits never replaces an existing local file.
#include "fuzz/FuzzSupport.h"

#include "erp/download/FileMark.h"
#include "support/KVDownLoadNewFileU.h"

using namespace kv;

namespace {

void CheckPartOfText(const std::string& text, const std::string& value, const char* what)
{
    if (text.find(value) == std::string::npos)
        kvfuzz::Fail(std::string(what) + " " + kvfuzz::Escaped(value) + " is not in " + kvfuzz::Escaped(text));
}

bool IsMark(const std::string& mark)
{
    if (mark.size() != 14)
        return false;
    for (const char c : mark)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    kvfuzz::WriteFile(kvfuzz::TemporaryFolder() + "WKOR52S.so", "library");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TServerFileInfo info = ParseFileInfo(text);
    CheckPartOfText(text, info.ModifyMark, "the mark");
    CheckPartOfText(text, info.ServerFolder, "the server folder");
    CheckPartOfText(text, info.PackageSha256, "the checksum");
    if (!info.ServerFolder.empty() && info.ServerFolder.back() != '/' && info.ServerFolder.back() != ':')
        kvfuzz::Fail("the server folder " + kvfuzz::Escaped(info.ServerFolder) + " does not end with a separator");

    const bool replace = download::MustReplace(info.ModifyMark, kvfuzz::TemporaryFolder() + "WKOR52S.so");
    if (replace && !IsMark(info.ModifyMark))
        kvfuzz::Fail("the mark " + kvfuzz::Escaped(info.ModifyMark) + " replaced an existing file");
    if (!download::MustReplace(info.ModifyMark, kvfuzz::TemporaryFolder() + "missing.so"))
        kvfuzz::Fail("a missing local file was not to be fetched");
    return 0;
}
