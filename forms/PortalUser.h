#pragma once
// TfrmPortalUser: the picker of a portal user, a grid of code and name with whole-row
// selection. The row current when the dialog closes with OK is the choice. The headers are
// the language texts "Cells00" and "Cells10" of "TfrmPortalUser".
#include "forms/KVDialogCF.h"
#include "platform/ui/AlignGrid.h"
#include "platform/ui/Buttons.h"

#include <optional>
#include <string>
#include <vector>

namespace kv {

/// A user of the outside portal: the portal's user code and name.
struct TPortalUser {
    std::string Code;
    std::string Name;
    friend bool operator==(const TPortalUser&, const TPortalUser&) = default;
};

class TfrmPortalUser : public TfrmKVDialog {
    Q_OBJECT
    Q_PROPERTY(kv::TStringAlignGrid* grUser MEMBER grUser DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* BitBtn1 MEMBER BitBtn1 DESIGNABLE false)
    Q_PROPERTY(kv::TBitBtn* BitBtn2 MEMBER BitBtn2 DESIGNABLE false)
public:
    explicit TfrmPortalUser(TComponent* AOwner);

    /// One row per user below the header (an empty one when there are none), the first current.
    void SetUsers(const std::vector<TPortalUser>& users);
    /// The user of the row that was current when the dialog closed with OK; nothing after a
    /// cancel or on an empty row.
    const std::optional<TPortalUser>& Chosen() const { return chosen_; }

    Q_INVOKABLE void FormCreate(kv::TObject* Sender) override;
    Q_INVOKABLE void FormCloseQuery(kv::TObject* Sender, bool& CanClose);

    TStringAlignGrid* grUser = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;

private:
    std::optional<TPortalUser> chosen_;
};

} // namespace kv
