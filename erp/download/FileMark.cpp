/*
 * Turns a file's last change into a 14-digit UTC text and compares it as text with the server's
 * mark to decide on a fetch.
 */
#include "erp/download/FileMark.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cctype>

namespace kv::download {

namespace {

bool IsMark(const std::string& text)
{
    return text.size() == 14
           && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

} // namespace

std::string FileMarkOf(const std::string& localFile)
{
    const QFileInfo file(QString::fromStdString(localFile));
    // A folder standing at the path counts as missing too: the empty mark makes MustReplace ask
    // for a fetch.
    if (!file.isFile())
        return {};
    return file.lastModified().toUTC().toString("yyyyMMddHHmmss").toStdString();
}

bool MustReplace(const std::string& modifyMark, const std::string& localFile)
{
    const std::string local = FileMarkOf(localFile);
    if (local.empty())
        return true;
    // Marks of one fixed width compare as texts in time order.
    return IsMark(modifyMark) && modifyMark > local;
}

} // namespace kv::download
