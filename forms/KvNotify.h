#pragma once
// TfrmNotify "被通知人": the recipients of a job's notification, one grid row each, with the
// ways to reach them. The recipients travel with the job as a document:
//
//   <?xml version="1.0" encoding="GB2312"?><Root><R1 ID=".." Name=".." Mob=".." Mail=".."
//   Type="1" Msg="YNN"/>...</Root>
//
// ID and Name always, Mob, Mail and Type only when not empty; Type is "1" for a system user,
// "5" for a portal user; Msg holds one "Y"/"N" per channel: message, SMS, mail. A document
// without recipients is the text "N".
//
// Grid columns: recipient, name, mobile, mail, type, message, SMS, mail. Column 0 has an editor
// with a button (the recipient lookup, also F2), column 4 a pick list of the one recipient type
// the dialog offers, columns 5 to 7 a pick list "Y", "N". Down on the last row adds a row,
// Ctrl+Delete deletes the current one. Recipients come from the owner form's lookup window
// (table "KVCMA", key kind "04") or, when the portal is on, from the portal's web service
// ("PORTAL.getAllUser") through the portal user picker.
//
// This system's own behaviour where the recipients dialog is commonly described otherwise:
//   * recipients are numbered R1, R2, ... over the filled rows, whatever empty rows lie
//     between them, so that every recipient written is read back;
//   * an empty channel cell before a filled one is written as "N", so that "YNY" does not come
//     back as "YY" (message and SMS) once loaded and saved; empty cells at the end are left out,
//     as always ("Y" alone: a message only);
//   * the portal counts as on only when "StartupPortal" is "Y" and the portal's address is
//     set, for the type offered and for the lookup alike; with an address missing the
//     system users are looked up;
//   * the user and company codes in the portal request are escaped as XML attribute values;
//   * a portal answer without a status, or one that is no XML, is reported as a portal error
//     like an answer with a failing status;
//   * Ctrl+Delete on the only data row empties it (a grid keeps one row below its header);
//   * the form's language texts are applied when the dialog is prepared, before the type list
//     is cut to its one line and the recipients are loaded, so that loading the texts on show
//     changes neither.
#include "forms/KVForm.h"
#include "forms/PortalUser.h"
#include "platform/ui/AlignGrid.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class TfrmBaseGene;

/// The document of a notification without recipients.
inline constexpr const char* NoRecipients = "N";

/// The users a portal answer lists: per node "Record", the "value" of its children
/// Field[@name='Id'] and Field[@name='Name'], in document order. The answer is normalised
/// first (NormalizeXmlHeader); one that does not parse lists nobody.
std::vector<TPortalUser> ParsePortalUsers(const std::string& answer);

/// The request document of "PORTAL.getAllUser" for the user and company, with the locale of
/// the system code page ("zh_CN" for "936", "zh_TW" for "950", "ch_US" otherwise).
std::string BuildPortalRequest(const std::string& user, const std::string& company, const std::string& sysCodePage);

/// Whether the portal settings switch the portal on: "StartupPortal" "Y" and an address.
bool PortalIsOn(const std::string& portalStartup, const std::string& portalServiceUrl);

class TfrmNotify : public TKVForm {
    Q_OBJECT
    Q_PROPERTY(kv::TStringAlignGrid* grReceive MEMBER grReceive DESIGNABLE false)
    Q_PROPERTY(kv::TMemo* me01 MEMBER me01 DESIGNABLE false)
    Q_PROPERTY(kv::TMemo* me04 MEMBER me04 DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* BitBtn1 MEMBER BitBtn1 DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* BitBtn2 MEMBER BitBtn2 DESIGNABLE false)
public:
    explicit TfrmNotify(TComponent* AOwner);

    /// Readies the dialog for the owner form and the portal settings: texts in the interface's
    /// language, the one recipient type offered, the headers.
    void Prepare(TfrmBaseGene& owner, const std::string& portalStartup, const std::string& portalServiceUrl);
    /// Fills the grid from the document: one row per element R1 .. Rk, k the number of the
    /// root's child nodes (at least one row); anything that does not parse leaves one empty row.
    void LoadRecipientXml(const std::string& document);
    /// The document of the filled rows (a filled recipient cell), "N" when there is none.
    std::string BuildRecipientXml() const;
    /// The document: as given to LoadRecipientXml, or as built when OK was pressed.
    const std::string& Document() const { return document_; }

    /// The portal's answer listing its users; "" when the address is empty, the call failed or
    /// the answer's status is not "0" (the reason shown in a message box).
    std::string FetchPortalUsers();
    /// The user chosen in the portal user picker; nothing when it was cancelled.
    std::optional<TPortalUser> PickPortalUser(const std::vector<TPortalUser>& users);
    /// The recipient lookup for the current row, when the grid allows editing and the current
    /// cell is a recipient cell.
    void LookupRecipient();

    /// The recipient type the dialog offers ("1.系统用户" or "5.Portal用户" as translated).
    std::string TypeLine() const;

    Q_INVOKABLE void BitBtn1Click(kv::TObject* Sender);
    Q_INVOKABLE void grReceiveKeyDown(kv::TObject* Sender, std::uint16_t& Key, kv::TShiftState Shift);
    Q_INVOKABLE void grReceiveShowHintCell(kv::TObject* Sender, int ACol, int ARow, std::string& HintStr);
    Q_INVOKABLE void grReceiveEditButtonClick(kv::TObject* Sender);

    TStringAlignGrid* grReceive = nullptr;
    TMemo* me01 = nullptr;
    TMemo* me04 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;

private:
    /// Fills the current row with a chosen recipient: code, name, the type offered and "Y" for
    /// a message.
    void FillRecipient(const std::string& code, const std::string& name);
    void LookupSystemUser();
    void LookupPortalUser();
    void AppendRow();
    void DeleteCurrentRow();
    void ClearRow(int row);

    TfrmBaseGene* owner_ = nullptr;
    std::string portalStartup_;
    std::string portalServiceUrl_;
    std::string document_;
};

/// Shows the recipients dialog for the document with the portal settings; the document built
/// on OK, the document unchanged on cancel.
std::string EditRecipients(TfrmBaseGene& owner, const std::string& document, const std::string& portalStartup,
                           const std::string& portalServiceUrl);

} // namespace kv
