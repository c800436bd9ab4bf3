/*
 * Replaces a local file with a newer packaged copy from the server, through functions looked up at
 * run time in a download library. UpdateFromFileInfo takes the server's description apart and
 * hands it to UpdateFileIfNewer, which checks the upgrade switch, compares, downloads the package
 * to the temporary folder and unpacks it into the file's folder, in that order. A failure that
 * ends the update leaves through Fail, so that the message given back is also the one logged. A
 * true result covers the cases where nothing had to be done.
 */
#include "support/KVDownLoadNewFileU.h"

#include "platform/os/Files.h"
#include "platform/os/Library.h"
#include "platform/os/Registry.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "support/AlertLog.h"
#include "support/LibStrs.h"

#include <functional>

namespace kv {

namespace {

const char* const LogName = "KVDownLoadNewFileU";
const char* const UpgraderRegistryPath = "Software\\QTLM\\Halbrenn";

template <typename Entry>
void Resolve(void* library, const char* name, Entry& entry)
{
    // A name the library does not export leaves the entry null, so an entry has to be tested
    // before it is called. The cast checks nothing: the declared type of the entry must match the
    // exported function.
    entry = reinterpret_cast<Entry>(GetProcAddress(library, name));
}

// The text between the opening and the closing token, searched from the start; empty when
// either is missing. Whether the token was found at all tells which spelling the text uses.
bool Between(const std::string& text, const std::string& open, const std::string& close, std::string& value)
{
    value.clear();
    const auto start = text.find(open);
    if (start == std::string::npos)
        return false;
    const auto from = start + open.size();
    const auto end = text.find(close, from);
    // With the opening token present but the closing one missing, the value stays empty and the
    // result is still true.
    if (end != std::string::npos)
        value = text.substr(from, end - from);
    return true;
}

// The value of a field in its tagged spelling, else in its assignment spelling.
std::string FieldValue(const std::string& text, const std::string& field)
{
    std::string value;
    // The assignment spelling is tried only when the opening tag is absent. An empty tagged field
    // therefore stays empty, even if the text also holds an assignment.
    if (!Between(text, "<" + field + ">", "</" + field + ">", value))
        Between(text, field + " = '", "'", value);
    return value;
}

std::string FolderPart(const std::string& path)
{
    // Keeps the separator it cuts after, so "srv:pkg/tool.zip" gives "srv:pkg/" and a bare file
    // name gives an empty folder.
    const auto last = path.find_last_of(":/");
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

bool Fail(const std::string& text, std::string& message)
{
    message = text;
    WriteLog(LogName, text, "D");
    return false;
}

// Runs the step until it succeeds; on a failure, interactive, the user may retry. The failure
// text is made from the step's template, the local file and the library's message.
bool RunStep(const std::function<bool(char*)>& step, const char* failureFormat, const std::string& localFileName,
             bool interactive, std::string& message)
{
    for (;;) {
        // Each try gets a cleared buffer, so the reason of an earlier failure cannot show up in a
        // later message.
        char reason[DownLoadMessageSize] = {};
        if (step(reason))
            return true;
        const std::string text = Format(failureFormat, localFileName.c_str(), reason);
        // Without a user the first failure is final. Failures the user chooses to retry are not
        // logged, only the one that ends the loop.
        if (!interactive || MessageDlg(text, mtError, TMsgDlgButtons(mbAbort) | mbRetry) != mrRetry)
            return Fail(text, message);
    }
}

} // namespace

TKVDownLoad::TKVDownLoad() : library_(LoadLibrary("KVDownLoad.dll"))
{
    if (library_ == nullptr)
        return;
    Resolve(library_, "KVDownLoadFileEx", KVDownLoadFileEx);
    Resolve(library_, "UnZipFilesOrDir", UnZipFilesOrDir);
    Resolve(library_, "CompareFileToDown", CompareFileToDown);
    Resolve(library_, "CompareFileToDownEx", CompareFileToDownEx);
    Resolve(library_, "NeedDownLoad", NeedDownLoad);
    Resolve(library_, "UnZipFilesList", UnZipFilesList);
    Resolve(library_, "UnZipFilesXML", UnZipFilesXML);
    Resolve(library_, "GetFileList", GetFileList);
}

TKVDownLoad::~TKVDownLoad()
{
    // The entries point into the library, so they must not be called once this object is gone.
    if (library_ != nullptr)
        FreeLibrary(library_);
}

TServerFileInfo ParseFileInfo(const std::string& fileInfo)
{
    return {FieldValue(fileInfo, "Modify"), FolderPart(FieldValue(fileInfo, "Path")),
            FieldValue(fileInfo, "SHA256")};
}

bool IsUpgradeEnabled()
{
    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    if (!registry.OpenKeyReadOnly(UpgraderRegistryPath)) {
        WriteLog(LogName, "Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH", "D");
        return false;
    }
    std::string value;
    // A missing value counts as switched off and, unlike the missing key above, is not logged.
    return registry.TryReadString("GoAhead", value) && Trim(value) == "1";
}

bool UpdateFileIfNewer(const std::string& modifyMark, const std::string& serverFolder,
                       const std::string& packageSha256, const std::string& localFileName, bool interactive,
                       std::string& message)
{
    message.clear();
    // With upgrades switched off this returns true with an empty message, just as for a current
    // file, so true does not prove that a file was replaced.
    if (!IsUpgradeEnabled())
        return true;
    const TKVDownLoad library;
    if (library.CompareFileToDown == nullptr)
        return Fail("function KvDownLoad.CompareFileToDown not found!", message);
    if (library.CompareFileToDown(modifyMark.c_str(), localFileName.c_str()) == 0)
        return true;
    if (StartsText("//", localFileName))
        return Fail(Format("Net File can't update![%s]", localFileName.c_str()), message);

    const std::string name = ExtractFileName(localFileName);
    const std::string folder = Trim(serverFolder);
    // The package is named after the file in lower case, while the temporary copy keeps the case:
    // Report.dll is fetched as report.dll.zip and stored as Report.dll.zip. An empty server folder
    // is left empty, since a delimiter added to it would change the path.
    const std::string remoteZip =
        (folder.empty() ? folder : IncludeTrailingPathDelimiter(folder)) + LowerCase(name) + ".zip";
    const std::string localZip = GetLongTempPath() + name + ".zip";

    // Entries are tested just before their step, so a library without this one can still report
    // that a file is current.
    if (library.KVDownLoadFileEx == nullptr)
        return Fail("function KvDownLoad.KVDownLoadFile not found!", message);
    const auto download = [&](char* reason) {
        // The call needs somewhere to put progress and size, but the values are not used
        // afterwards.
        int progress = 0;
        int size = 0;
        return library.KVDownLoadFileEx(0, packageSha256.c_str(), "QTLM", "60", remoteZip.c_str(),
                                        localZip.c_str(), &progress, reason, &size, 0)
               != 0;
    };
    if (!RunStep(download, "DownLoad new file[%s] failed. %s", localFileName, interactive, message))
        return false;

    if (library.UnZipFilesOrDir == nullptr)
        return Fail("function KvDownLoad.UnZipFilesOrDir not found!", message);
    const std::string targetFolder = ExtractFilePath(localFileName);
    // A retry here unpacks the same downloaded package again and does not repeat the download.
    const auto unpack = [&](char* reason) {
        int count = 0;
        return library.UnZipFilesOrDir(localZip.c_str(), targetFolder.c_str(), reason, &count) != 0;
    };
    return RunStep(unpack, "Unzip new file[%s] failed. %s", localFileName, interactive, message);
}

bool UpdateFromFileInfo(const std::string& fileInfo, const std::string& localFileName, bool interactive,
                        std::string& message)
{
    const TServerFileInfo server = ParseFileInfo(fileInfo);
    return UpdateFileIfNewer(server.ModifyMark, server.ServerFolder, server.PackageSha256, localFileName,
                             interactive, message);
}

} // namespace kv
