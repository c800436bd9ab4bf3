/*
 * Answers the manager's late-bound calls: the constructor ties each name to its code and argument
 * count, and the methods index args up to that count without checking. Messages are read through
 * the session that the handed-out objects also hold, while help and file lists do without it.
 * Malformed arguments and missing messages end in EBadRequest.
 */
#include "erp/manager/Manager.h"

#include "erp/manager/Counter.h"
#include "erp/manager/F2Window.h"
#include "erp/manager/FileList.h"
#include "erp/manager/Help.h"
#include "erp/manager/Language.h"
#include "erp/manager/Requests.h"
#include "erp/manager/Validator.h"

namespace kv::erp {

namespace {

// The object a Com_ operation hands out, made on the first call.
template <typename T>
Variant HandOut(DispatchPtr& object, const TSessionPtr& session)
{
    // Later calls get the same object, so what one caller sets on it, such as the validator's
    // BaseLimited, still holds for the next.
    if (!object)
        object = std::make_shared<T>(session);
    return Variant(object);
}

} // namespace

TWorkCenterManager::TWorkCenterManager()
    : DispatchObject("VarlenWorkCenter.Manager"), session_(std::make_shared<TManagerSession>())
{
    AddMethod("GetMessage", &TWorkCenterManager::GetMessage, 2);
    AddMethod("CallHelp", &TWorkCenterManager::CallHelp, 1);
    AddMethod("GetFileList", &TWorkCenterManager::GetFileList, 1);
    AddMethod("Com_Counter", [this](std::vector<Variant>&) { return HandOut<TCounter>(counter_, session_); }, 0);
    AddMethod("Com_Validator", [this](std::vector<Variant>&) { return HandOut<TValidator>(validator_, session_); }, 0);
    AddMethod("Com_F2Window", [this](std::vector<Variant>&) { return HandOut<TF2Window>(lookupWindow_, session_); }, 0);
}

Variant TWorkCenterManager::GetMessage(std::vector<Variant>& args)
{
    const std::string kind = RequestText(args[0], "The message kind");
    const std::string number = RequestText(args[1], "The message number");
    const std::string language = LanguageCode(InterfaceLanguage());
    const erpdb::TRows rows = session_->System().Select(
        "SELECT MG003, MG004 FROM ADMMG WHERE MG001 = ? AND MG002 = ? AND MG003 IN (?, 'CHS')",
        {erpdb::SqlText(kind), erpdb::SqlText(number), erpdb::SqlText(language)});
    const erpdb::TValues* chosen = nullptr;
    // The first row is taken as a fallback and a row in the client's language replaces it,
    // whatever order they come in. With CHS first, chosen moves on to the other row; with CHS
    // second, it stays where it is.
    for (const erpdb::TValues& row : rows)
        if (!chosen || erpdb::TextOf(row[0]) == language)
            chosen = &row;
    if (!chosen)
        throw EBadRequest("There is no message " + kind + ";" + number);
    return WideText(erpdb::TextOf((*chosen)[1]));
}

Variant TWorkCenterManager::CallHelp(std::vector<Variant>& args)
{
    const std::vector<std::string> topic = RequestTexts(args[0], "The help topic");
    if (topic.size() != 2)
        throw EBadRequest("The help topic is [subsystem, number], not " + std::to_string(topic.size()) + " values");
    ShowHelp(topic[0], topic[1]);
    return true;
}

Variant TWorkCenterManager::GetFileList(std::vector<Variant>& args)
{
    // A single file name must also come in an array, since RequestTexts refuses a plain text.
    return WideText(FileInformation(RequestTexts(args[0], "The file name list")));
}

} // namespace kv::erp
