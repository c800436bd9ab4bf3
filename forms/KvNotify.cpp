/*
 * Lets the user edit the recipients of a notification in a grid and converts them from and to an
 * XML text. EditRecipients drives it: it creates the dialog, prepares it, loads the document,
 * shows it modally and returns either the rebuilt text or the one it was given. Prepare has to run
 * before loading, because loading compares stored types with the one type line that Prepare leaves
 * in me01. A lookup writes its result into the current grid row, and document_ is not rebuilt from
 * the grid until BitBtn1Click.
 */
#include "forms/KvNotify.h"

#include "forms/BaseGene.h"
#include "platform/ole/Variant.h"
#include "platform/ui/Dialogs.h"
#include "support/WebService.h"
#include "support/XmlHelpers.h"

#include <algorithm>
#include <exception>

namespace kv {

namespace {

// The comma expression makes the registration run while this constant is initialised, so no other
// code here has to call it.
const bool registered = (RegisterClass<TfrmNotify>(), true);

constexpr const char* LanguageClass = "TfrmNotify";
constexpr const char* Declaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
constexpr const char* PortalMethod = "PORTAL.getAllUser";
constexpr const char* PortalError = "Call portal webservice error! ";

// Loading and Prepare address the channel cells as ColMessage + i, so the three channel columns
// must stay adjacent and in the order of the flags in "Msg": 5, 6 and 7.
constexpr int ColCode = 0;
constexpr int ColName = 1;
constexpr int ColMobile = 2;
constexpr int ColMail = 3;
constexpr int ColType = 4;
constexpr int ColMessage = 5;
constexpr int ColCount = 8;
constexpr int ChannelCount = 3;

constexpr int ColumnWidths[ColCount] = {47, 50, 80, 133, 68, 33, 32, 32};
const char* const Headers[ColCount] = {"收件人", "姓名", "手机号码", "邮箱地址", "类型", "消息", "短信", "邮件"};

constexpr char SystemUserType = '1';
constexpr char PortalUserType = '5';

// The channel cells joined, an empty cell before a filled one standing as "N", so that every
// flag keeps its place; empty cells at the end are left out.
std::string ChannelFlags(const std::vector<std::string>& cells)
{
    // Trims from the end first, then fills the gaps: cells "", "Y", "" give used = 2 and the flags
    // "NY", while three empty cells give an empty text.
    std::size_t used = cells.size();
    while (used > 0 && cells[used - 1].empty())
        --used;
    std::string flags;
    for (std::size_t i = 0; i < used; ++i)
        flags += cells[i].empty() ? std::string("N") : cells[i];
    return flags;
}

std::string RecipientElement(int number) { return "R" + std::to_string(number); }

// The first character of a UTF-8 text (a type typed by hand may begin with any character).
std::string FirstCharacter(const std::string& text)
{
    if (text.empty())
        return {};
    // UTF-8 continuation bytes have the top bits 10, so the loop runs on to the next lead byte.
    // "5.Portal" yields "5"; a three-byte Chinese character is kept whole, where taking one byte
    // would put a broken sequence into the document.
    std::size_t end = 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return text.substr(0, end);
}

std::string EscapeAttribute(const std::string& value)
{
    std::string escaped;
    // Each source character is replaced once and the output is not scanned again, so "A&B" becomes
    // "A&amp;B" without its new ampersand being escaped too. Apostrophes can stay, as the request
    // puts its attribute values in double quotes.
    for (const char c : value) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string LocaleOf(const std::string& sysCodePage)
{
    if (sysCodePage == "936")
        return "zh_CN";
    if (sysCodePage == "950")
        return "zh_TW";
    return "ch_US";
}

// Why an answer without a usable status failed.
std::string StatusFailure(const XmlDocument& answer)
{
    if (answer.IsEmpty())
        return "The portal's answer is no XML document: " + answer.ParseError();
    // A status that has a description is preferred wherever it stands in the answer; it need not
    // be the element whose code was tested.
    const XmlNode withDescription = answer.AsNode().SelectSingleNode("//Status[@Description]");
    if (withDescription || answer.AsNode().SelectSingleNode("//Status[@code]"))
        return GetAttr(withDescription, "Description");
    return "The portal's answer carries no status";
}

// The text of a column of a lookup row; "" past its end.
std::string Column(const Variant& row, int index)
{
    // The index counts from the array's own lower bound: with bounds 1 to 2, index 1 reads element
    // 2 and index 2 gives "".
    const int low = VarArrayLowBound(row, 1);
    return low + index <= VarArrayHighBound(row, 1) ? VarToStr(row[low + index]) : std::string();
}

/// Frees a dialog when it goes.
template <typename T>
struct TDialogHolder {
    T* Dialog;
    // Runs on every way out of the scope, early returns and exceptions included. A function
    // returning by value copies its result out of the dialog before this frees it.
    ~TDialogHolder() { Dialog->Free(); }
};

} // namespace

std::vector<TPortalUser> ParsePortalUsers(const std::string& answer)
{
    std::vector<TPortalUser> users;
    const XmlDocument document = LoadXmlText(answer);
    for (const XmlNode& record : document.AsNode().SelectNodes("//Record"))
        users.push_back({GetAttr(record.SelectSingleNode("Field[@name='Id']"), "value"),
                         GetAttr(record.SelectSingleNode("Field[@name='Name']"), "value")});
    return users;
}

std::string BuildPortalRequest(const std::string& user, const std::string& company, const std::string& sysCodePage)
{
    // Only user and company go through EscapeAttribute; the locale is one of the three fixed words
    // of LocaleOf.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     <Authentication user=\""
           + EscapeAttribute(user) + "\" password=\"\"/>     <Connection application=\"OLVEX\" source=\"\"/>"
           + "     <Organization name=\"" + EscapeAttribute(company) + "\"/>     <Locale language=\""
           + LocaleOf(sysCodePage) + "\"/>   </Access>   <RequestContent/> </Request>";
}

bool PortalIsOn(const std::string& portalStartup, const std::string& portalServiceUrl)
{
    return portalStartup == "Y" && !portalServiceUrl.empty();
}

TfrmNotify::TfrmNotify(TComponent* AOwner) : TKVForm(AOwner) {}

void TfrmNotify::Prepare(TfrmBaseGene& owner, const std::string& portalStartup, const std::string& portalServiceUrl)
{
    // Kept as a plain pointer for the lookups and not owned here, so the owner form must outlive
    // the dialog.
    owner_ = &owner;
    portalStartup_ = portalStartup;
    portalServiceUrl_ = portalServiceUrl;
    ApplyLanguage(true);
    SetAutoLoadLanguage(false);
    ConvertCaptions();

    const char offered = PortalIsOn(portalStartup, portalServiceUrl) ? PortalUserType : SystemUserType;
    std::string typeLine;
    // The loop does not stop at a match: of several lines that begin with the offered digit, the
    // last is kept. With no match the type line is empty, and newly filled rows then get no type.
    for (int i = 0; i < me01->Lines()->Count(); ++i)
        if (me01->Lines()->Get(i).starts_with(offered))
            typeLine = me01->Lines()->Get(i);
    me01->Lines()->SetText(typeLine);

    grReceive->SetEditButtonCol(ColCode, true);
    grReceive->EditCol(ColType)->SetText(typeLine);
    for (int col = ColMessage; col < ColMessage + ChannelCount; ++col)
        grReceive->EditCol(col)->SetText("Y\nN");
    for (int col = 0; col < ColCount; ++col) {
        grReceive->SetColWidths(col, ColumnWidths[col]);
        // The text key is the column followed by header row 0, so column 3 asks for "Cells30" and
        // falls back to its entry in Headers.
        grReceive->SetCells(col, 0, GetLangText(LanguageClass, "Cells" + std::to_string(col) + "0", true, Headers[col]));
    }
}

std::string TfrmNotify::TypeLine() const { return me01->Lines()->Count() > 0 ? me01->Lines()->Get(0) : std::string(); }

// ---- The document ----------------------------------------------------------------------------

void TfrmNotify::LoadRecipientXml(const std::string& document)
{
    document_ = document;
    grReceive->SetRowCount(2);
    ClearRow(1);
    // The text "N" has no root element, so it ends at the test below with the single empty row set
    // up above.
    const XmlDocument xml = ParseXml(document);
    const XmlNode root = xml.DocumentElement();
    if (!root)
        return;
    // The child count bounds the numbers tried, so elements must be numbered from 1 without gaps,
    // as BuildRecipientXml writes them: with two children, only R1 and R2 are looked for.
    const int count = static_cast<int>(root.ChildNodes().size());
    grReceive->SetRowCount(std::max(2, count + 1));
    const std::string typeLine = TypeLine();
    for (int row = 1; row <= count; ++row) {
        const XmlNode recipient = FindOrAddNode(root, RecipientElement(row), false);
        if (!recipient)
            continue;
        grReceive->SetCells(ColCode, row, GetAttr(recipient, "ID"));
        grReceive->SetCells(ColName, row, GetAttr(recipient, "Name"));
        if (recipient.HasAttribute("Mob"))
            grReceive->SetCells(ColMobile, row, GetAttr(recipient, "Mob"));
        if (recipient.HasAttribute("Mail"))
            grReceive->SetCells(ColMail, row, GetAttr(recipient, "Mail"));
        const std::string type = GetAttr(recipient, "Type");
        // A stored "1" matches a type line beginning with "1"; a recipient of another type keeps
        // an empty type cell. The test for an empty type is needed because every text starts with
        // "".
        if (recipient.HasAttribute("Type") && !type.empty() && typeLine.starts_with(type))
            grReceive->SetCells(ColType, row, typeLine);
        const std::string channels = GetAttr(recipient, "Msg");
        // Flags go by position: "YNY" fills columns 5 and 7 and leaves 6 alone. Characters after
        // the third are ignored.
        for (int i = 0; i < ChannelCount && i < static_cast<int>(channels.size()); ++i)
            if (channels[static_cast<std::size_t>(i)] == 'Y')
                grReceive->SetCells(ColMessage + i, row, "Y");
    }
}

std::string TfrmNotify::BuildRecipientXml() const
{
    XmlDocument xml = NewXmlDocument();
    const XmlNode root = xml.CreateElement("Root");
    xml.SetDocumentElement(root);
    int written = 0;
    for (int row = 1; row < grReceive->RowCount(); ++row) {
        const auto cell = [this, row](int col) { return grReceive->Cells(col, row); };
        if (cell(ColCode).empty())
            continue;
        // The number advances only for rows with a code, so filled rows 1 and 3 become R1 and R2.
        const XmlNode recipient = FindOrAddNode(root, RecipientElement(++written), true);
        SetAttr(recipient, "ID", cell(ColCode));
        SetAttr(recipient, "Name", cell(ColName));
        if (!cell(ColMobile).empty())
            SetAttr(recipient, "Mob", cell(ColMobile));
        if (!cell(ColMail).empty())
            SetAttr(recipient, "Mail", cell(ColMail));
        if (!cell(ColType).empty())
            SetAttr(recipient, "Type", FirstCharacter(cell(ColType)));
        // Written even when all three channel cells are empty; the attribute is then empty as
        // well.
        SetAttr(recipient, "Msg", ChannelFlags({cell(ColMessage), cell(ColMessage + 1), cell(ColMessage + 2)}));
    }
    return written == 0 ? std::string(NoRecipients) : Declaration + root.Xml();
}

void TfrmNotify::BitBtn1Click(TObject*)
{
    // An edit still open in the grid counts: closing the editor stores it.
    grReceive->SetEditorMode(false);
    document_ = BuildRecipientXml();
}

// ---- Recipient lookups ---------------------------------------------------------------------

void TfrmNotify::LookupRecipient()
{
    // F2 can be pressed in any cell, so the position is checked here rather than by the callers.
    // Without the row test a lookup could overwrite the header.
    if (!owner_ || !grReceive->Options().testFlag(goEditing) || grReceive->Col() != ColCode
        || grReceive->Row() < grReceive->FixedRows())
        return;
    if (PortalIsOn(portalStartup_, portalServiceUrl_))
        LookupPortalUser();
    else
        LookupSystemUser();
}

void TfrmNotify::LookupSystemUser()
{
    Variant answer;
    owner_->GetLookupData("KVCMA", "04", VarArrayOf({Variant("")}), "", false, answer);
    // No array, or one without elements, means nothing was chosen, and the row stays as it was.
    if (!VarIsArray(answer) || VarArrayHighBound(answer, 1) < VarArrayLowBound(answer, 1))
        return;
    // The answer may be a list of rows or a single row. If its first element is itself an array,
    // that is the row; otherwise the answer is.
    const Variant& first = answer[VarArrayLowBound(answer, 1)];
    const Variant& row = VarIsArray(first) ? first : answer;
    FillRecipient(Column(row, 0), Column(row, 1));
    grReceive->SetCells(ColMobile, grReceive->Row(), Column(row, 2));
    grReceive->SetCells(ColMail, grReceive->Row(), Column(row, 3));
}

void TfrmNotify::LookupPortalUser()
{
    const std::string answer = FetchPortalUsers();
    if (answer.empty())
        return;
    // An answer with status "0" that lists nobody still opens the picker, with one empty row that
    // cannot be chosen.
    if (const std::optional<TPortalUser> user = PickPortalUser(ParsePortalUsers(answer)))
        FillRecipient(user->Code, user->Name);
}

void TfrmNotify::FillRecipient(const std::string& code, const std::string& name)
{
    const int row = grReceive->Row();
    grReceive->SetCells(ColCode, row, code);
    grReceive->SetCells(ColName, row, name);
    // Only the message channel is switched on; the SMS, mail, mobile and address cells are left to
    // the caller.
    grReceive->SetCells(ColType, row, TypeLine());
    grReceive->SetCells(ColMessage, row, "Y");
}

std::string TfrmNotify::FetchPortalUsers()
{
    if (portalServiceUrl_.empty() || !owner_)
        return {};
    const std::string request = BuildPortalRequest(owner_->UserID, owner_->CompanyID, GetSysCodePage());
    std::string response;
    try {
        response = CallWebService(portalServiceUrl_, PortalMethod, request);
    } catch (const std::exception& error) {
        ShowMessage(PortalError + std::string(error.what()) + "\n\r" + "Result:" + response);
        return {};
    }
    // An empty response ends the lookup without a message, unlike a failing status.
    if (response.empty())
        return {};
    const XmlDocument answer = LoadXmlText(response);
    if (GetAttr(answer.AsNode().SelectSingleNode("//Status[@code]"), "code") != "0") {
        ShowMessage(PortalError + std::string("\n\r") + StatusFailure(answer));
        return {};
    }
    // The raw text is handed back, and ParsePortalUsers parses it again for the records.
    return response;
}

std::optional<TPortalUser> TfrmNotify::PickPortalUser(const std::vector<TPortalUser>& users)
{
    // The picker has this dialog as its owner but is freed on return, so repeated lookups do not
    // pile up pickers.
    const TDialogHolder<TfrmPortalUser> holder{Create<TfrmPortalUser>(this)};
    holder.Dialog->SetUsers(users);
    if (holder.Dialog->ShowModal() != mrOk)
        return std::nullopt;
    return holder.Dialog->Chosen();
}

// ---- Grid events ---------------------------------------------------------------------------

void TfrmNotify::grReceiveKeyDown(TObject*, std::uint16_t& Key, TShiftState Shift)
{
    try {
        // In each branch the key is set to 0 before the action, so it counts as handled even if
        // the action throws. Down on an earlier row and Delete without Ctrl pass through
        // unchanged.
        if (Key == VK_DOWN && grReceive->Row() == grReceive->RowCount() - 1) {
            Key = 0;
            AppendRow();
        } else if (Key == VK_DELETE && Shift.testFlag(ssCtrl)) {
            Key = 0;
            DeleteCurrentRow();
        } else if (Key == VK_F2) {
            Key = 0;
            LookupRecipient();
        }
    } catch (const std::exception& error) {
        ShowMessageDlg(error.what(), mtError, mbOK);
    }
}

void TfrmNotify::grReceiveShowHintCell(TObject*, int ACol, int, std::string& HintStr)
{
    const bool recipientCell = ACol == ColCode && grReceive->Options().testFlag(goEditing);
    HintStr = recipientCell && me04->Lines()->Count() > 0 ? me04->Lines()->Get(0) : std::string();
}

void TfrmNotify::grReceiveEditButtonClick(TObject*)
{
    try {
        LookupRecipient();
    } catch (const std::exception& error) {
        ShowMessageDlg(error.what(), mtError, mbOK);
    }
}

void TfrmNotify::AppendRow()
{
    // The row must exist before it can become current: a count of 2 grows to 3, and row 2 is
    // selected.
    grReceive->SetRowCount(grReceive->RowCount() + 1);
    grReceive->SetRow(grReceive->RowCount() - 1);
}

void TfrmNotify::DeleteCurrentRow()
{
    // Closing the editor stores its text, so this has to happen before rows move; later, the
    // deleted row's edit could land in the row that took its place.
    grReceive->SetEditorMode(false);
    const int current = grReceive->Row();
    const int last = grReceive->RowCount() - 1;
    if (last <= grReceive->FixedRows()) {
        ClearRow(current);
        return;
    }
    // Rows are copied upwards in ascending order, so each is read before it is overwritten.
    // Deleting row 2 of 1 to 3 copies row 3 into 2 and cuts the count from 4 to 3; deleting the
    // last row copies nothing.
    for (int row = current; row < last; ++row)
        for (int col = 0; col < grReceive->ColCount(); ++col)
            grReceive->SetCells(col, row, grReceive->Cells(col, row + 1));
    grReceive->SetRowCount(last);
}

void TfrmNotify::ClearRow(int row)
{
    for (int col = 0; col < grReceive->ColCount(); ++col)
        grReceive->SetCells(col, row, "");
}

// ---- The dialog ----------------------------------------------------------------------------

std::string EditRecipients(TfrmBaseGene& owner, const std::string& document, const std::string& portalStartup,
                           const std::string& portalServiceUrl)
{
    const TDialogHolder<TfrmNotify> holder{Create<TfrmNotify>(nullptr)};
    TfrmNotify& dialog = *holder.Dialog;
    dialog.Prepare(owner, portalStartup, portalServiceUrl);
    dialog.LoadRecipientXml(document);
    if (dialog.ShowModal() != mrOk)
        return document;
    return dialog.Document();
}

} // namespace kv
