/*
 * Gives a form reader objects to fill by name at run time. Plain values are Qt properties written
 * straight into public members, while font, items, panels and glyph are built inside their widget
 * and filled in place. The forms add a property for each component field and an invokable method
 * for each handler, which ties names in a description to C++ members. Handlers and Loaded report
 * to the shared Log().
 */
#pragma once
// A small form hierarchy for the form reader: a control-like component with every kind of
// property, a base form and a descendant with fields and published handlers.
#include "platform/ui/Collection.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Events.h"
#include "platform/ui/Font.h"
#include "platform/ui/Strings.h"

#include <string>
#include <vector>

namespace kvreader {

namespace SampleTypes {
// Gives the namespace a meta-object, so that a member such as alTop can be found from its text.
Q_NAMESPACE
enum TAlign { alNone, alTop, alBottom, alClient };
Q_ENUM_NS(TAlign)
} // namespace SampleTypes
using namespace SampleTypes;

/// What the samples did, in order: "Loaded btnOk", "Click btnOk", ...
std::vector<std::string>& Log();

class TPanelItem : public kv::TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(std::string Text MEMBER Text)
    Q_PROPERTY(int Width MEMBER Width)
public:
    using kv::TCollectionItem::TCollectionItem;
    std::string Text;
    // Stays in force for an item whose description gives no width.
    int Width = 50;
};

class TGlyph : public kv::TPersistent {
    Q_OBJECT
public:
    using kv::TPersistent::TPersistent;
    // Takes raw bytes that do not pass through a Qt property; the result tells whether the name
    // was known.
    bool ReadBinaryProperty(const std::string& name, const std::vector<uint8_t>& data) override;
    std::vector<uint8_t> Data;
};

// The sub-objects have READ without WRITE: a path such as Font.Style goes through the getter and
// changes the object in place. The class info marks the int property Color as a colour, so that
// names like clBtnFace can be told from plain numbers.
class TWidget : public kv::TComponent {
    Q_OBJECT
    Q_PROPERTY(std::string Caption MEMBER Caption)
    Q_PROPERTY(int Left MEMBER Left)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(int Color MEMBER Color)
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(char Accel MEMBER Accel)
    Q_PROPERTY(kvreader::TAlign Align MEMBER Align)
    Q_PROPERTY(kv::TFont* Font READ Font)
    Q_PROPERTY(kv::TStrings* Items READ Items)
    Q_PROPERTY(kv::TCollection* Panels READ Panels)
    Q_PROPERTY(kvreader::TGlyph* Glyph READ Glyph)
    Q_PROPERTY(kvreader::TWidget* FocusControl MEMBER FocusControl)
    Q_PROPERTY(kv::TNotifyEvent OnClick MEMBER OnClick)
    Q_CLASSINFO("Color", "TColor")
public:
    explicit TWidget(kv::TComponent* owner) : kv::TComponent(owner) {}

    kv::TFont* Font() { return &font_; }
    kv::TStrings* Items() { return &items_; }
    kv::TCollection* Panels() { return &panels_; }
    TGlyph* Glyph() { return &glyph_; }
    void SetParentComponent(kv::TComponent* value) override
    {
        Parent = value;
        // Recorded at the moment of placing, since csLoading is cleared by the time a test can
        // look.
        LoadingWhenPlaced = ComponentState().testFlag(kv::csLoading);
    }
    void Loaded() override;

    std::string Caption;
    int Left = 0;
    qint64 Big = 0;
    kv::TColor Color = kv::clWindow;
    bool Visible = true;
    double Ratio = 0;
    char Accel = 0;
    TAlign Align = alNone;
    TWidget* FocusControl = nullptr;
    kv::TNotifyEvent OnClick;
    kv::TComponent* Parent = nullptr;
    bool LoadingWhenPlaced = false;

private:
    // Built with the widget as owner and destroyed with it, so pointers from the getters must not
    // outlive the widget.
    kv::TFont font_{this};
    kv::TStringList items_{this};
    kv::TCollection panels_{kv::TCollection::ItemClass<TPanelItem>(), this};
    TGlyph glyph_{this};
};

// The field properties must be named exactly like the components in the description, for that is
// how a created component finds its field.
class TSampleBaseForm : public TWidget {
    Q_OBJECT
    Q_PROPERTY(kvreader::TWidget* pnlTop MEMBER pnlTop DESIGNABLE false)
    Q_PROPERTY(kvreader::TWidget* btnOk MEMBER btnOk DESIGNABLE false)
public:
    explicit TSampleBaseForm(kv::TComponent* owner) : TWidget(owner) {}
    // Q_INVOKABLE lets the method be looked up by the name written after OnClick.
    Q_INVOKABLE void btnOkClick(kv::TObject* Sender);

    TWidget* pnlTop = nullptr;
    TWidget* btnOk = nullptr;
};

class TSampleChildForm : public TSampleBaseForm {
    Q_OBJECT
    Q_PROPERTY(kvreader::TWidget* edName MEMBER edName DESIGNABLE false)
public:
    explicit TSampleChildForm(kv::TComponent* owner) : TSampleBaseForm(owner) {}
    Q_INVOKABLE void edNameClick(kv::TObject* Sender);

    TWidget* edName = nullptr;
};

/// A descendant without a description of its own: it gets its ancestors' components.
class TSampleGrandChildForm : public TSampleChildForm {
    Q_OBJECT
public:
    explicit TSampleGrandChildForm(kv::TComponent* owner) : TSampleChildForm(owner) {}
};

} // namespace kvreader
