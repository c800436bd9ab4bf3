/*
 * Declares small components whose published properties cover the kinds the property tests read and
 * write: numbers, text, enumerations, objects and events. TSample holds the values, TSampleHandler
 * receives events and logs them, and the two remaining classes add a redeclared property and a
 * bindable field. A test creates a sample, changes it by property name or directly, and then reads
 * its plain public members to see what arrived.
 */
#pragma once
// Small published classes the component-model tests work on.
#include "platform/ui/Collection.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Events.h"
#include "platform/ui/Font.h"
#include "platform/ui/Strings.h"

#include <string>
#include <vector>

namespace kvtest {

namespace SampleTypes {
// Gives the namespace a meta-object, which Q_ENUM_NS needs to register the enumerators so that
// their names can be looked up at run time.
Q_NAMESPACE
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)
} // namespace SampleTypes
using namespace SampleTypes;

class TSample : public kv::TComponent {
    Q_OBJECT
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(int Color MEMBER Color)
    Q_PROPERTY(int Cursor MEMBER Cursor)
    Q_PROPERTY(std::string Caption MEMBER Caption)
    Q_PROPERTY(bool Checked MEMBER Checked)
    Q_PROPERTY(char Accel MEMBER Accel)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(kvtest::TAlignment Alignment MEMBER Alignment)
    Q_PROPERTY(kv::TFont* Font READ Font)
    Q_PROPERTY(kv::TStrings* Items READ Items)
    Q_PROPERTY(kvtest::TSample* Buddy MEMBER Buddy)
    Q_PROPERTY(kv::TNotifyEvent OnClick MEMBER OnClick)
    Q_PROPERTY(kv::TKeyEvent OnKeyDown MEMBER OnKeyDown)
    Q_PROPERTY(int Count READ Count)
    Q_CLASSINFO("Color", "TColor")
    Q_CLASSINFO("Cursor", "TCursor")
public:
    explicit TSample(kv::TComponent* owner) : kv::TComponent(owner) {}

    // Font and Items hand out addresses of members, so a caller must not delete them and they end
    // with the sample.
    kv::TFont* Font() { return &font_; }
    kv::TStrings* Items() { return &items_; }
    // The property has no WRITE part, which gives the tests a read-only case.
    int Count() const { return 3; }
    // Stores the parent as told, without adding the sample to it.
    void SetParentComponent(kv::TComponent* value) override { ParentComponent = value; }
    void Loaded() override;

    int Width = 0;
    kv::TColor Color = kv::clBtnFace;
    int Cursor = kv::crDefault;
    std::string Caption;
    bool Checked = false;
    char Accel = 0;
    double Ratio = 0;
    qint64 Big = 0;
    TAlignment Alignment = taLeftJustify;
    TSample* Buddy = nullptr;
    kv::TNotifyEvent OnClick;
    kv::TKeyEvent OnKeyDown;
    kv::TComponent* ParentComponent = nullptr;
    // Filled by Notification on opRemove, with the sample's own removal left out.
    std::vector<kv::TComponent*> Notified;   // components removed, as told
    bool WasLoading = false;

protected:
    void Notification(kv::TComponent* component, kv::TOperation operation) override;

private:
    kv::TFont font_{this};
    kv::TStringList items_{this};
};

/// Receives events: published handlers and a log of calls.
class TSampleHandler : public kv::TComponent {
    Q_OBJECT
public:
    explicit TSampleHandler(kv::TComponent* owner = nullptr) : kv::TComponent(owner) {}
    Q_INVOKABLE void SampleClick(kv::TObject* Sender);
    Q_INVOKABLE void SampleKeyDown(kv::TObject* Sender, uint16_t& Key, kv::TShiftState Shift);
    // Not marked Q_INVOKABLE, so the meta-object does not list it and it cannot be found there by
    // name.
    void MemberClick(kv::TObject* Sender);

    std::vector<std::string> Calls;
};

/// Declares its base's Caption again, with a setter of its own.
class TRedeclared : public TSample {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE SetCaption)
public:
    explicit TRedeclared(kv::TComponent* owner) : TSample(owner) {}
    std::string Caption() const { return TSample::Caption; }
    // The brackets show which path a write took: "x" becomes "[x]" here, while a write to the base
    // member would leave "x".
    void SetCaption(const std::string& value) { TSample::Caption = "[" + value + "]"; }
};

/// A form-like owner with a field bound by component name.
class TFieldForm : public kv::TComponent {
    Q_OBJECT
    Q_PROPERTY(kvtest::TSample* edField MEMBER edField DESIGNABLE false)
public:
    explicit TFieldForm(kv::TComponent* owner = nullptr) : kv::TComponent(owner) {}
    TSample* edField = nullptr;
};

} // namespace kvtest
