#pragma once
// The in-house spin edit: a spin edit that drops a stray sign the user typed after the first
// character, and tells of no change while the text is empty.
#include "platform/ui/Spin.h"

namespace kv {

class TKvSpinEdit : public TSpinEdit {
    Q_OBJECT
public:
    explicit TKvSpinEdit(TComponent* AOwner);

protected:
    /// While the text holds a "+" after its first character its last character is removed,
    /// then the same for "-"; OnChange fires (once) only when the text is not blank.
    void Change() override;

private:
    bool trimming_ = false;
};

} // namespace kv
