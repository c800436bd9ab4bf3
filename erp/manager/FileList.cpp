#include "erp/manager/FileList.h"

#include "erp/manager/Requests.h"
#include "platform/os/StrUtils.h"
#include "support/TessaroINI.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace kv::erp {

namespace {

void CheckFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos
        || name.find('\0') != std::string::npos)
        throw EBadRequest("GetFileList takes bare file names, not \"" + name + "\"");
}

// The names a requested file may have: itself, and the ".so" file of a ".dll" name.
std::vector<std::string> Candidates(const std::string& name)
{
    std::vector<std::string> names{name};
    if (EndsText(".dll", name))
        names.push_back(name.substr(0, name.size() - 4) + ".so");
    return names;
}

// The file of that name (ignoring case) in the folder, or an empty info.
QFileInfo FindInFolder(const std::string& folder, const std::string& name)
{
    for (const QFileInfo& file : QDir(QString::fromStdString(folder)).entryInfoList(QDir::Files))
        if (SameText(file.fileName().toStdString(), name))
            return file;
    return {};
}

QFileInfo FindFile(const std::vector<std::string>& folders, const std::string& name)
{
    for (const std::string& candidate : Candidates(name))
        for (const std::string& folder : folders)
            if (QFileInfo file = FindInFolder(folder, candidate); file.exists())
                return file;
    return {};
}

// The SHA-256 field of the file's package, the zip named after the file in lower case beside
// it; empty when there is no package.
std::string PackageChecksum(const QFileInfo& file)
{
    QFile package(file.dir().filePath(file.fileName().toLower() + ".zip"));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!package.open(QIODevice::ReadOnly) || !hash.addData(&package))
        return {};
    return "<SHA256>" + hash.result().toHex().toStdString() + "</SHA256>";
}

std::string Item(const std::string& name, const QFileInfo& file)
{
    return "<File><Name>" + name + "</Name><Modify>"
           + file.lastModified().toUTC().toString("yyyyMMddHHmmss").toStdString() + "</Modify><Size>"
           + std::to_string(file.size()) + "</Size><Path>" + file.absoluteFilePath().toStdString()
           + "</Path>" + PackageChecksum(file) + "</File>";
}

} // namespace

std::string FileInformation(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        CheckFileName(name);
    const std::vector<std::string> folders = TTessaroIniS().WorkDLLPath();
    std::string text;
    for (const std::string& name : names)
        if (const QFileInfo file = FindFile(folders, name); file.exists())
            text += Item(name, file);
    return text;
}

} // namespace kv::erp
