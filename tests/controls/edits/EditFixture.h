#pragma once
// Shared pieces of the labelled edit and attached label tests: an offscreen form that records
// the lookup requests it receives, a modal hook that answers every dialog with OK and keeps its
// text, and a data set whose records the test gives.
#include "platform/ui/DB.h"
#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kv {
// Readable failure messages for points and rectangles.
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }
inline void PrintTo(const TRect& r, std::ostream* os)
{
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
} // namespace kv

namespace kvedits {

/// The rectangle of a control at left, top with width and height.
inline kv::TRect Bounds(int left, int top, int width, int height)
{
    return {left, top, left + width, top + height};
}

/// A form that keeps each lookup request (message 1034) it receives.
class TLookupForm : public kv::TForm {
    Q_OBJECT
public:
    explicit TLookupForm(kv::TComponent* AOwner);

    struct Request {
        kv::WPARAM WParam;
        kv::TObject* Control;
        kv::TWinControl* Focused; // the form's focused control while the request is handled
    };
    std::vector<Request> Requests;

protected:
    void WndProc(kv::TMessage& message) override;
};

/// A data set with the fields and records the test gives.
class TTestDataSet : public kv::TDataSet {
    Q_OBJECT
public:
    TTestDataSet(kv::TComponent* AOwner, kv::TDataPacket packet);

protected:
    kv::TDataPacket OpenPacket() override { return packet_; }

private:
    kv::TDataPacket packet_;
};

/// Answers every modal form with OK and keeps the texts of the message dialogs; restores the
/// application's hook when it goes.
class DialogRecorder {
public:
    DialogRecorder();
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    std::vector<std::string> Messages;

private:
    kv::TModalHook saved_;
};

/// A test with a shown, active form (deleted after the test) and the dialog recorder.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Shows the form and waits until its window is active, so that focus moves work.
    void ShowForm();

    TLookupForm* form = nullptr;
    DialogRecorder* dialogs = nullptr;
};

} // namespace kvedits
