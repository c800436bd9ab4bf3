#pragma once
// Shared pieces of the language tests: the warnings the reader logs, a sample form with one
// component of each kind the property paths reach, and a document applied to a component.
#include "lang/LanguageController.h"
#include "platform/ui/Collection.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

#include <string>
#include <vector>

namespace langtest {

/// Keeps the messages of the "kv.lang" log category while it lives; other messages pass on.
class LangLog {
public:
    LangLog() : previous_(qInstallMessageHandler(&LangLog::Handle)) { current_ = this; }
    ~LangLog()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    LangLog(const LangLog&) = delete;
    LangLog& operator=(const LangLog&) = delete;

    std::vector<std::string> Lines;

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (current_ && context.category && std::string(context.category) == "kv.lang") {
            current_->Lines.push_back(text.toStdString());
            return;
        }
        if (current_ && current_->previous_)
            current_->previous_(type, context, text);
    }

    QtMessageHandler previous_;
    static inline LangLog* current_ = nullptr;
};

/// The title of a grid column: an object property of a collection item.
class TSampleColumnTitle : public kv::TPersistent {
    Q_OBJECT
    Q_PROPERTY(std::string Caption MEMBER Caption)
public:
    std::string Caption;
};

class TSampleColumn : public kv::TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(kv::TPersistent* Title READ Title)
public:
    explicit TSampleColumn(kv::TCollection* collection) : kv::TCollectionItem(collection) {}
    kv::TPersistent* Title() { return &title; }
    TSampleColumnTitle title;
};

/// A component publishing a collection of titled columns, as a data grid does.
class TSampleGrid : public kv::TComponent {
    Q_OBJECT
    Q_PROPERTY(kv::TCollection* Columns READ Columns)
public:
    explicit TSampleGrid(kv::TComponent* AOwner)
        : kv::TComponent(AOwner), columns(kv::TCollection::ItemClass<TSampleColumn>(), this)
    {
    }
    kv::TCollection* Columns() { return &columns; }
    TSampleColumn* Column(int index) { return static_cast<TSampleColumn*>(columns.Items(index)); }
    kv::TCollection columns;
};

/// A form "frmSample" with a label, an edit, a one-item combo box (item 0 selected), a memo, a
/// list view (three columns, five items), a tree view (eight nodes, nested), a status bar (two
/// panels) and a grid (two titled columns). Freed with the fixture.
struct SampleForm {
    SampleForm()
    {
        form = kv::Create<kv::TForm>(nullptr);
        form->SetName("frmSample");
        form->SetCaption("Sample");
        title = Add<kv::TLabel>("lblTitle");
        name = Add<kv::TEdit>("edName");
        mode = Add<kv::TComboBox>("cboMode");
        mode->Items()->Add("汇总");
        mode->SetItemIndex(0);
        note = Add<kv::TMemo>("memNote");
        note->Lines()->Add("first");
        list = Add<kv::TListView>("lvItems");
        for (int i = 0; i < 3; ++i)
            list->Columns()->Add()->SetCaption("column " + std::to_string(i));
        for (int i = 0; i < 5; ++i)
            list->Items()->Add()->SetCaption("item " + std::to_string(i));
        tree = Add<kv::TTreeView>("tvTree");
        // Depth first: r0 c1 g2 c3 r4 c5 r6 c7.
        kv::TTreeNodes& nodes = *tree->Items();
        kv::TTreeNode* r0 = nodes.AddChild(nullptr, "r0");
        kv::TTreeNode* c1 = nodes.AddChild(r0, "c1");
        nodes.AddChild(c1, "g2");
        nodes.AddChild(r0, "c3");
        kv::TTreeNode* r4 = nodes.AddChild(nullptr, "r4");
        nodes.AddChild(r4, "c5");
        kv::TTreeNode* r6 = nodes.AddChild(nullptr, "r6");
        nodes.AddChild(r6, "c7");
        status = Add<kv::TStatusBar>("sbStatus");
        status->Panels()->Add()->SetText("panel 0");
        status->Panels()->Add()->SetText("panel 1");
        grid = new TSampleGrid(form);
        grid->SetName("grdCols");
        grid->columns.Add();
        grid->columns.Add();
    }
    ~SampleForm() { form->Free(); }
    SampleForm(const SampleForm&) = delete;
    SampleForm& operator=(const SampleForm&) = delete;

    template <typename T>
    T* Add(const std::string& componentName)
    {
        auto* control = new T(form);
        control->SetName(componentName);
        control->SetParent(form);
        return control;
    }

    kv::TForm* form = nullptr;
    kv::TLabel* title = nullptr;
    kv::TEdit* name = nullptr;
    kv::TComboBox* mode = nullptr;
    kv::TMemo* note = nullptr;
    kv::TListView* list = nullptr;
    kv::TTreeView* tree = nullptr;
    kv::TStatusBar* status = nullptr;
    TSampleGrid* grid = nullptr;
};

/// Opens a controller on the document text and reads component with its reader.
inline void ApplyLanguage(kv::TComponent* component, const std::string& xml,
                          const std::vector<std::string>& excluded = {})
{
    kv::TLanguageController controller(nullptr);
    for (const std::string& name : excluded)
        controller.ExcludeControls()->Add(name);
    controller.XMLLines()->SetText(xml);
    controller.SetActive(true);
    controller.Reader()->ReadComponent(component);
}

} // namespace langtest
