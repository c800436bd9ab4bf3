/*
 * Turns each scripted call into one modal picker and the user's choice back into a Variant. An
 * operation checks its arguments first, so a bad request raises before a window is built; the
 * lookups then query their rows, fill the form, place it and show it. The picker hands back row
 * indexes rather than values, so the queried rows are kept until the answer has been read from
 * them. The operations share only the session.
 */
#include "erp/manager/F2Window.h"

#include "erp/manager/Catalogue.h"
#include "erp/manager/DayForm.h"
#include "erp/manager/DialogPlacement.h"
#include "erp/manager/LookupForm.h"
#include "erp/manager/LookupRequest.h"
#include "erp/manager/Requests.h"
#include "platform/os/DateTime.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace kv::erp {

namespace {

const TUiText PhraseCaption{"常用语查询", "Find phrases"};
const TUiText PhraseColumn{"常用语", "Phrase"};

// Columns of a kind other than Text are right-aligned, so that numbers line up.
std::vector<TGridColumn> GridColumns(const TCatalogueEntry& entry, TLanguage language)
{
    std::vector<TGridColumn> columns;
    for (const TShownColumn& shown : entry.Shown)
        columns.push_back({Localized(shown.Caption, language), shown.Width, shown.Column.Kind != TValueKind::Text});
    return columns;
}

// The cells lie row after row: with 3 shown columns, row 2, column 1 is cell 2 * 3 + 1 = 7. Each
// queried row must hold its values in the order of entry.Shown, because both are read by the same
// col.
std::vector<QString> GridCells(const TCatalogueEntry& entry, const erpdb::TRows& rows)
{
    std::vector<QString> cells;
    cells.reserve(rows.size() * entry.Shown.size());
    for (const erpdb::TValues& row : rows)
        for (std::size_t col = 0; col < entry.Shown.size(); ++col)
            cells.push_back(ShownText(row[col], entry.Shown[col].Column.Kind));
    return cells;
}

// The indexes must count the rows as queried. No choice gives the same unassigned answer as
// Cancel, so callers can't tell the two apart. The values come from the query through AnswerValue,
// not from the texts in the grid.
Variant ChosenRows(const TCatalogueEntry& entry, const erpdb::TRows& rows, const std::vector<int>& chosen)
{
    if (chosen.empty())
        return Unassigned();
    std::vector<Variant> answer;
    for (const int index : chosen) {
        const erpdb::TValues& row = rows[static_cast<std::size_t>(index)];
        Variant values = VarArrayCreate({0, static_cast<int>(entry.Shown.size()) - 1});
        for (std::size_t col = 0; col < entry.Shown.size(); ++col)
            values[static_cast<int>(col)] = AnswerValue(row[col], entry.Shown[col].Column.Kind);
        answer.push_back(std::move(values));
    }
    return VarArrayOf(std::move(answer));
}

// The padding keeps the text at eight characters: 5 March 2025 becomes "20250305".
std::string Today()
{
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    return Format("%04d%02d%02d", year, month, day);
}

} // namespace

TF2Window::TF2Window(TSessionPtr session) : DispatchObject("VarlenWorkCenter.F2Window"), session_(std::move(session))
{
    AddMethod("F2GetData", &TF2Window::F2GetData, 1);
    AddMethod("ShowInputDay", &TF2Window::ShowInputDay, 1);
    AddMethod("GetPhrase", &TF2Window::GetPhrase, 3);
}

Variant TF2Window::F2GetData(std::vector<Variant>& args)
{
    const TLookupRequest request = ReadLookupRequest(args[0]);
    const TCatalogueEntry& entry = FindCatalogueEntry(request.Table, request.Kind);
    const TStatementText statement
        = LookupStatement(entry, request.Arguments, RestrictionOf(entry, request.Restriction));
    // The database named in the request matters only for company tables; other entries are read
    // from the system database.
    erpdb::TConnection& connection = entry.CompanyTable ? session_->Company(request.Database) : session_->System();
    const erpdb::TRows rows = connection.Select(statement.Sql, statement.Values);

    const TLanguage language = InterfaceLanguage();
    TFormPtr form(Create<TLookupForm>(nullptr));
    auto& picker = static_cast<TLookupForm&>(*form);
    picker.SetUp(Localized(entry.Title, language), GridColumns(entry, language), request.SeveralRows, language);
    picker.SetRows(GridCells(entry, rows));
    // This has to follow SetRows, which makes the first row current and gives GoToCode its rows to
    // search.
    picker.GoToCode(request.CurrentText);
    PlaceOver(picker, request.Owner);
    if (picker.ShowModal() != mrOk)
        return Unassigned();
    return ChosenRows(entry, rows, picker.ChosenRows());
}

Variant TF2Window::ShowInputDay(std::vector<Variant>& args)
{
    const std::vector<Variant> request = RequestArray(args[0], "The date request");
    // Two values are enough: the third, the database, is not read here.
    if (request.size() < 2)
        throw EBadRequest("The date request is [ROC years, start date, database], not " + std::to_string(request.size())
                          + " values");
    bool rocYears = false;
    try {
        rocYears = request[0].AsBoolean();
    } catch (const EVariantError&) {
        throw EBadRequest("The ROC years flag of the date request is not a boolean");
    }
    const std::string start = Trim(RequestText(request[1], "The start date of the date request"));

    TFormPtr form(Create<TDayForm>(nullptr));
    auto& picker = static_cast<TDayForm&>(*form);
    picker.SetUp(rocYears, InterfaceLanguage());
    // A refused start date changes nothing in the picker, so today is set explicitly.
    if (!picker.TrySetDate(start))
        picker.SetDate(Today());
    // The date request carries no window handle; 0 centres the picker on the screen.
    PlaceOver(picker, 0);
    return WideText(picker.ShowModal() == mrOk ? picker.Date() : std::string());
}

Variant TF2Window::GetPhrase(std::vector<Variant>& args)
{
    const std::string user = RequestText(args[0], "The user");
    // The returned text is dropped: phrases come from the system database whichever database is
    // named.
    RequestText(args[1], "The database");
    HWND owner = 0;
    try {
        owner = static_cast<HWND>(args[2].AsInt64());
    } catch (const EVariantError&) {
        throw EBadRequest("The window handle is not a number");
    }
    // The CASE sorts the user's own phrases, 0, before the shared ones, 1; PH002 orders the
    // phrases within each group.
    const erpdb::TRows rows = session_->System().Select(
        "SELECT PH003 FROM ADMPH WHERE PH001 = ? OR PH001 = '' ORDER BY CASE WHEN PH001 = '' THEN 1 ELSE 0 END, PH002",
        {erpdb::SqlText(user)});
    // With one cell per row, a cell's index is also its row's index in the query.
    std::vector<QString> cells;
    for (const erpdb::TValues& row : rows)
        cells.push_back(row[0].toString());

    const TLanguage language = InterfaceLanguage();
    TFormPtr form(Create<TLookupForm>(nullptr));
    auto& picker = static_cast<TLookupForm&>(*form);
    picker.SetUp(Localized(PhraseCaption, language), {{Localized(PhraseColumn, language), 60}}, false, language);
    picker.SetRows(std::move(cells));
    PlaceOver(picker, owner);
    // OK can be pressed with no row left by the filter, so an empty choice is checked before
    // front() is called.
    if (picker.ShowModal() != mrOk || picker.ChosenRows().empty())
        return WideText("");
    return WideText(erpdb::TextOf(rows[static_cast<std::size_t>(picker.ChosenRows().front())][0]));
}

} // namespace kv::erp
