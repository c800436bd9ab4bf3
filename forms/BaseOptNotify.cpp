// The completion notice of the options form: the check box that asks for it with the first
// document of its recipients, and the recipients dialog opened with the portal settings read
// from the ERP's settings table.
#include "forms/BaseOpt.h"

#include "forms/KvNotify.h"
#include "platform/ole/Variant.h"

#include <string>

namespace kv {

namespace {

constexpr const char* SettingsCounter = "SimpleSQL";
constexpr const char* SettingColumn = "MA003";
constexpr const char* PortalStartupQuery = "SELECT MA003 FROM KVCINTMA WHERE MA001='StartupPortal' ";
constexpr const char* PortalServiceQuery = "SELECT MA003 FROM KVCINTMA WHERE MA001='Portal WS' ";

/// The text as an XML attribute value between double quotation marks.
std::string AttributeText(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

/// Puts the first value of the first row of a settings answer into value; an answer without
/// rows leaves it as it is.
void TakeFirstValue(const Variant& answer, std::string& value)
{
    if (VarArrayDimCount(answer) != 1 || VarArrayHighBound(answer, 1) < VarArrayLowBound(answer, 1))
        return;
    const Variant& row = answer[VarArrayLowBound(answer, 1)];
    if (VarArrayDimCount(row) == 1 && VarArrayHighBound(row, 1) >= VarArrayLowBound(row, 1))
        value = VarToStr(row[VarArrayLowBound(row, 1)]);
}

} // namespace

void TfrmBaseOpt::chkNotifyClick(TObject*)
{
    btnNotify->SetEnabled(chkNotify->Checked());
    if (chkNotify->Checked() && NotifyXml.empty())
        NotifyXml = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"" + AttributeText(UserID)
                    + "\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>";
}

void TfrmBaseOpt::btnNotifyClick(TObject*)
{
    const auto readSetting = [this](const char* query, std::string& setting) {
        const Variant answer =
            GetCounterValue(SettingsCounter, VarArrayOf({Variant(query), Variant(SettingColumn)}));
        TakeFirstValue(answer, setting);
    };
    readSetting(PortalStartupQuery, PortalStartup);
    readSetting(PortalServiceQuery, PortalServiceUrl);
    NotifyXml = EditRecipients(*this, NotifyXml, PortalStartup, PortalServiceUrl);
}

} // namespace kv
