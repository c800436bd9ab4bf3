#pragma once
// Shared helpers of the control tests: a shown and active form, the error boxes answered by the
// modal hook, and the glyph library chosen per test.
#include "controls/GlyphLibrary.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace buttons {

/// A form that records the user messages it receives (WM_USER to 0x7FFF; the runtime's own
/// notifications lie above).
class TRecordingForm : public kv::TForm {
public:
    using kv::TForm::TForm;
    std::vector<kv::TMessage> UserMessages;

protected:
    void WndProc(kv::TMessage& message) override
    {
        if (message.Msg >= kv::WM_USER && message.Msg <= 0x7FFF) {
            UserMessages.push_back(message);
            return;
        }
        kv::TForm::WndProc(message);
    }
};

/// Each test gets a fresh shown, active form; the message boxes shown meanwhile are answered
/// with OK and their texts kept; the glyph library is the real one unless a test picks another.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kv::Application->SetModalHook([this](kv::TForm& shown) {
            if (auto* box = qobject_cast<kv::TMessageForm*>(&shown))
                Messages.push_back(box->Message()->Caption());
            return kv::mrOk;
        });
        form = kv::Create<TRecordingForm>(nullptr);
        form->SetBounds(0, 0, 480, 360);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Peer()));
    }
    void TearDown() override
    {
        form->Free();
        kv::Application->SetModalHook(nullptr);
        kv::SetGlyphLibraryName("ZrResD5");
    }

    template <typename T>
    T* Add(kv::TWinControl* parent = nullptr)
    {
        auto* control = new T(form);
        control->SetParent(parent ? parent : form);
        return control;
    }

    TRecordingForm* form = nullptr;
    std::vector<std::string> Messages;
};

} // namespace buttons
