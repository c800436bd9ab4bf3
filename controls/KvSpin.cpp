#include "controls/KvSpin.h"

#include "platform/os/StrUtils.h"

namespace kv {

namespace {

const bool registered = [] {
    RegisterClass<TKvSpinEdit>();
    return true;
}();

// Drops last characters while the sign stands after the first character.
void DropStraySign(std::string& text, char sign)
{
    while (text.find(sign, 1) != std::string::npos)
        text.pop_back();
}

} // namespace

TKvSpinEdit::TKvSpinEdit(TComponent* AOwner) : TSpinEdit(AOwner) {}

void TKvSpinEdit::Change()
{
    // Removing the sign sets the text, which comes back here: that change is decided by the
    // outer call, once.
    if (trimming_)
        return;
    std::string text = Text();
    DropStraySign(text, '+');
    DropStraySign(text, '-');
    if (text != Text()) {
        trimming_ = true;
        try {
            SetText(text);
        } catch (...) {
            trimming_ = false;
            throw;
        }
        trimming_ = false;
    }
    if (!Trim(text).empty())
        TSpinEdit::Change();
}

} // namespace kv
