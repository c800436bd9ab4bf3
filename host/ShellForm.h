#pragma once
// The work centre's window: a program code to open, the log of what the shell and the module
// report, and the last line in the status bar. Its window handle is the host window modules get.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <functional>
#include <string>

namespace kv {

class TfrmWorkCenter : public TForm {
    Q_OBJECT
    Q_PROPERTY(kv::TEdit* edProgram MEMBER edProgram DESIGNABLE false)
    Q_PROPERTY(kv::TMemo* mmoLog MEMBER mmoLog DESIGNABLE false)
    Q_PROPERTY(kv::TStatusBar* sbStatus MEMBER sbStatus DESIGNABLE false)
public:
    explicit TfrmWorkCenter(TComponent* AOwner);

    /// What "Open" and "Close" do; "Open" passes the program code.
    std::function<void(const std::string& programCode)> OnOpenProgram;
    std::function<void()> OnCloseProgram;

    /// Adds a line to the log and shows it in the status bar.
    void Log(const std::string& line);

    Q_INVOKABLE void btnOpenClick(kv::TObject* Sender);
    Q_INVOKABLE void btnCloseClick(kv::TObject* Sender);

    TEdit* edProgram = nullptr;
    TMemo* mmoLog = nullptr;
    TStatusBar* sbStatus = nullptr;
};

} // namespace kv
