/*
 * Shows portal users in a grid and keeps the one picked. The caller fills it with SetUsers, shows
 * it modally and then reads Chosen, which FormCloseQuery sets.
 */
#include "forms/PortalUser.h"

#include <algorithm>

namespace kv {

namespace {

const bool registered = (RegisterClass<TfrmPortalUser>(), true);

constexpr const char* LanguageClass = "TfrmPortalUser";
constexpr int ColCode = 0;
constexpr int ColName = 1;

} // namespace

TfrmPortalUser::TfrmPortalUser(TComponent* AOwner) : TfrmKVDialog(AOwner) {}

void TfrmPortalUser::FormCreate(TObject* Sender)
{
    TfrmKVDialog::FormCreate(Sender);
    grUser->SetColWidths(ColCode, 154);
    grUser->SetColWidths(ColName, 143);
    grUser->SetCells(ColCode, 0, GetLangText(LanguageClass, "Cells00", true, "用户编号"));
    grUser->SetCells(ColName, 0, GetLangText(LanguageClass, "Cells10", true, "用户名称"));
}

void TfrmPortalUser::SetUsers(const std::vector<TPortalUser>& users)
{
    // Three users need four rows, header included; none still need two.
    grUser->SetRowCount(std::max<int>(2, static_cast<int>(users.size()) + 1));
    // Without users the loop below writes nothing, so old text left in row 1 could be picked.
    for (int col : {ColCode, ColName})
        grUser->SetCells(col, 1, "");
    for (std::size_t i = 0; i < users.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        grUser->SetCells(ColCode, row, users[i].Code);
        grUser->SetCells(ColName, row, users[i].Name);
    }
    grUser->SetRow(1);
}

void TfrmPortalUser::FormCloseQuery(TObject*, bool&)
{
    // Dropped first, so a cancel cannot leave an earlier choice. CanClose is untouched: an empty
    // row does not keep the dialog open.
    chosen_.reset();
    const int row = grUser->Row();
    if (ModalResult() == mrOk && !grUser->Cells(ColCode, row).empty())
        chosen_ = TPortalUser{grUser->Cells(ColCode, row), grUser->Cells(ColName, row)};
}

} // namespace kv
