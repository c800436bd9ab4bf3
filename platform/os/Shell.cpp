#include "platform/os/Shell.h"

#include "platform/os/StrUtils.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kv {

bool ShellExecute(const std::string& operation, const std::string& target)
{
    if (!operation.empty() && !SameText(operation, "open"))
        return false;
    if (target.empty())
        return false;
    // An argument list, not a command line: the target reaches the opener as one argument.
    return QProcess::startDetached("xdg-open", QStringList{QString::fromStdString(target)});
}

} // namespace kv
