#pragma once
// Answering the manager's windows from a test: the application's modal hook gets each window
// as it opens, and the test works its parts by name, as a script would, without knowing the
// manager's classes.
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <QtCore/QMetaObject>

#include <functional>
#include <string>

namespace kvtest {

/// Sets the modal hook for one test and clears it afterwards.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<int(kv::TForm&)> hook) { kv::Application->SetModalHook(std::move(hook)); }
    ~ModalAnswer() { kv::Application->SetModalHook(nullptr); }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;
};

/// The named parts of a window.
class Window {
public:
    explicit Window(kv::TForm& form) : form_(form) {}

    template <typename T>
    T* Part(const char* name)
    {
        auto* part = qobject_cast<T*>(form_.FindComponent(name));
        EXPECT_NE(part, nullptr) << "no " << name;
        return part;
    }
    std::string ButtonText(const char* name) { return Part<kv::TButton>(name)->GetText(); }
    /// Clicks a button; the window's modal result is then the button's.
    void Click(const char* name) { Part<kv::TButton>(name)->Click(); }

protected:
    kv::TForm& form_;
};

/// The parts of a picker window: the search box, the grid of rows and the buttons.
class Picker : public Window {
public:
    explicit Picker(kv::TForm& form) : Window(form), grid_(form.FindComponent("grdRows"))
    {
        EXPECT_NE(grid_, nullptr) << "no grdRows";
    }

    int RowCount() const { return grid_->property("RowCount").toInt(); }
    int ColCount() const { return grid_->property("ColCount").toInt(); }
    int Row() const { return grid_->property("Row").toInt(); }
    int SelCount() const { return grid_->property("SelCount").toInt(); }
    std::string Cell(int col, int row) const
    {
        std::string text;
        QMetaObject::invokeMethod(grid_, "Cells", Q_RETURN_ARG(std::string, text), Q_ARG(int, col), Q_ARG(int, row));
        return text;
    }
    std::string ColumnCaption(int col) const
    {
        std::string text;
        QMetaObject::invokeMethod(grid_, "ColumnCaption", Q_RETURN_ARG(std::string, text), Q_ARG(int, col));
        return text;
    }
    void Select(int row, bool selected = true)
    {
        QMetaObject::invokeMethod(grid_, "SetRowSelected", Q_ARG(int, row), Q_ARG(bool, selected));
    }
    /// Types into the search box.
    void Search(const std::string& text) { Part<kv::TEdit>("edSearch")->SetText(text); }
    std::string CountText() { return Part<kv::TLabel>("lblCount")->Caption(); }

private:
    QObject* grid_;
};

} // namespace kvtest
