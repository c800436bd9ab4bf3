#pragma once
// TfrmRunningWinC: the small borderless window that tells the user a report is being opened
// ("报表开启中，请稍候...") while the queue manager or the browser starts. It is shown without
// being modal, centred on the form that shows it, and runs the find-file animation while it is
// visible.
#include "forms/KVForm.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace kv {

class TfrmRunningWinC : public TKVForm {
    Q_OBJECT
    Q_PROPERTY(kv::TLabel* Label1 MEMBER Label1 DESIGNABLE false)
    Q_PROPERTY(kv::TAnimate* Animate1 MEMBER Animate1 DESIGNABLE false)
public:
    explicit TfrmRunningWinC(TComponent* AOwner);

    /// Shows the window and starts the animation.
    Q_INVOKABLE void FormShow(kv::TObject* Sender) override;
    /// Stops the animation.
    Q_INVOKABLE void FormHide(kv::TObject* Sender);

    TLabel* Label1 = nullptr;
    TAnimate* Animate1 = nullptr;
};

} // namespace kv
