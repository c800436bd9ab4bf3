/*
 * Finds the HTML page of a help topic and hands it to the desktop's opener. HelpPage checks both
 * topic parts before they enter a path, then tries the interface language and after it Simplified
 * Chinese. ShowHelp goes through HelpPage, so the opener gets only a page that was found.
 */
#include "erp/manager/Help.h"

#include "erp/manager/Language.h"
#include "erp/manager/Requests.h"
#include "platform/os/Files.h"
#include "platform/os/Shell.h"
#include "support/TessaroINI.h"

#include <algorithm>
#include <cctype>

namespace kv::erp {

namespace {

// Parts of the page's path: nothing that could lead out of the help folder.
void CheckTopicPart(const std::string& part, const char* what)
{
    // The unsigned char matters: std::isalnum is undefined for negative values, which bytes of
    // non-ASCII text can be. Dots and slashes are refused, so "../x" raises.
    const bool plain = !part.empty() && std::all_of(part.begin(), part.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
    if (!plain)
        throw EBadRequest(std::string("The help ") + what + " \"" + part + "\" is not letters and digits");
}

std::string PagePath(const std::string& clientPath, TLanguage language, const std::string& subsystem,
                     const std::string& number)
{
    // No separator is added after clientPath, so it must already end in one.
    return clientPath + "Help/" + LanguageCode(language) + "/" + subsystem + "/" + number + ".html";
}

} // namespace

std::string HelpPage(const std::string& subsystem, const std::string& number)
{
    CheckTopicPart(subsystem, "subsystem");
    CheckTopicPart(number, "number");
    const TTessaroIniC client;
    if (client.ClientPath().empty())
        throw EBadRequest("The installation names no client folder (ClientPath), which holds the help pages");
    const std::string page = PagePath(client.ClientPath(), LanguageOfCodePage(client.UICodePage()), subsystem, number);
    if (FileExists(page))
        return page;
    // When the interface language is Simplified Chinese already, this is the same path again, and
    // the error below still follows.
    const std::string fallback = PagePath(client.ClientPath(), TLanguage::Chs, subsystem, number);
    if (FileExists(fallback))
        return fallback;
    throw EBadRequest("There is no help page for " + subsystem + " " + number + " (" + page + ")");
}

void ShowHelp(const std::string& subsystem, const std::string& number)
{
    const std::string page = HelpPage(subsystem, number);
    if (!ShellExecute("open", page))
        throw Exception("The help page " + page + " cannot be opened: the desktop's opener did not start");
}

} // namespace kv::erp
