#pragma once
// Data sets: records read from a provider of the application server, a cursor over them, fields
// with their display label and text events, local edits, and data sources that tell controls
// about changes.
//
// The provider call. A client data set opens by calling its application server late-bound:
//     AS_GetRecords(ProviderName, Count, var RecsOut, Options, CommandText, var Params,
//                   var OwnerData) -> data packet
// with Count -1 (all records), Options 0, CommandText "" and the var arguments empty; the server
// sets RecsOut to the number of records. The data packet is a variant array of two elements:
// [0] the field definitions, each an array [name, type name ("ftString", "ftInteger", ...),
// size], and [1] the records, each an array of values in field order. MakeDataPacket builds one.
#include "platform/ole/Variant.h"
#include "platform/os/Exception.h"
#include "platform/ui/Classes.h"
#include "platform/ui/Collection.h"
#include "platform/ui/Events.h"

#include <string>
#include <vector>

namespace kv {

namespace DBTypes {
Q_NAMESPACE

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftDate,
    ftTime, ftDateTime, ftAutoInc, ftMemo, ftFixedChar, ftWideString, ftLargeint
};
Q_ENUM_NS(TFieldType)

enum TDataSetState { dsInactive, dsBrowse, dsEdit };
Q_ENUM_NS(TDataSetState)

} // namespace DBTypes
using namespace DBTypes;

/// A data set operation that cannot be carried out; the message starts with the component's
/// name ("ClientDataSet1: Field 'X' not found").
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EDatabaseError"; }
};

/// One column of a data packet.
struct TFieldDef {
    std::string Name;
    TFieldType DataType = ftString;
    int Size = 0;
    friend bool operator==(const TFieldDef&, const TFieldDef&) = default;
};

/// The columns and records of a data packet.
struct TDataPacket {
    std::vector<TFieldDef> Fields;
    std::vector<std::vector<Variant>> Records;
};

/// The data packet a provider returns for these fields and records.
Variant MakeDataPacket(const TDataPacket& packet);
/// Reads a data packet; raises EDatabaseError "Invalid data packet" when it is malformed (an
/// unknown type name, a record whose length differs from the fields').
TDataPacket ReadDataPacket(const Variant& packet);
/// Asks the provider of the application server for all its records (the call above).
TDataPacket GetProviderRecords(const Variant& appServer, const std::string& providerName);

class TDataSet;
class TField;

using TFieldGetTextEvent = TEvent<TField*, std::string&, bool>;
using TFieldSetTextEvent = TEvent<TField*, const std::string&>;
using TDataChangeEvent = TEvent<TObject*, TField*>;

/// A column of a data set, giving the current record's value. Fields made when a data set opens
/// belong to it and go when it closes; fields of a form description (TStringField, ...) belong
/// to the form and keep their settings.
class TField : public TComponent {
    Q_OBJECT
    Q_PROPERTY(std::string FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(std::string DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(kv::TFieldGetTextEvent OnGetText MEMBER OnGetText)
    Q_PROPERTY(kv::TFieldSetTextEvent OnSetText MEMBER OnSetText)
public:
    TField(TComponent* AOwner, TFieldType dataType);
    ~TField() override;

    TDataSet* DataSet() const { return dataSet_; }
    /// Moves the field to another data set's fields (none: out of any).
    void SetDataSet(TDataSet* dataSet);
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* value) override;

    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& value) { fieldName_ = value; }
    /// The caption controls show for the field; the field name unless set.
    std::string DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(const std::string& value) { displayLabel_ = value; }
    TFieldType DataType() const { return dataType_; }
    int Size() const { return size_; }
    void SetSize(int value) { size_ = value; }
    /// The position among the data set's fields, -1 outside one.
    int Index() const;

    /// The current record's value; null without a current record.
    Variant Value() const;
    /// Changes the current record's value, converted to the field's type. Raises EDatabaseError
    /// "Dataset not in edit or insert mode" unless the data set is being edited.
    void SetValue(const Variant& value);
    bool IsNull() const;
    /// The value converted; null reads as "", 0, 0.0, false and 0.
    std::string AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    void SetAsString(const std::string& value) { SetValue(Variant(value)); }
    void SetAsInteger(int value) { SetValue(Variant(value)); }
    void SetAsFloat(double value) { SetValue(Variant(value)); }
    void SetAsBoolean(bool value) { SetValue(Variant(value)); }
    void SetAsDateTime(TDateTime value) { SetValue(Variant::FromDate(value)); }

    /// The text for editing and for display: OnGetText's when assigned (told which one is
    /// asked), otherwise AsString.
    std::string Text() const { return getText(false); }
    std::string DisplayText() const { return getText(true); }
    /// Sets the value from a text: OnSetText's handler when assigned, otherwise AsString.
    void SetText(const std::string& text);

    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

private:
    friend class TDataSet;
    std::string getText(bool displayText) const;

    TDataSet* dataSet_ = nullptr;
    std::string fieldName_;
    std::string displayLabel_;
    TFieldType dataType_;
    int size_ = 0;
};

// The field classes that form descriptions name.
class TStringField : public TField {
    Q_OBJECT
public:
    explicit TStringField(TComponent* AOwner) : TField(AOwner, ftString) {}
};
class TIntegerField : public TField {
    Q_OBJECT
public:
    explicit TIntegerField(TComponent* AOwner) : TField(AOwner, ftInteger) {}
};
class TFloatField : public TField {
    Q_OBJECT
public:
    explicit TFloatField(TComponent* AOwner) : TField(AOwner, ftFloat) {}
};
class TBooleanField : public TField {
    Q_OBJECT
public:
    explicit TBooleanField(TComponent* AOwner) : TField(AOwner, ftBoolean) {}
};
class TDateTimeField : public TField {
    Q_OBJECT
public:
    explicit TDateTimeField(TComponent* AOwner) : TField(AOwner, ftDateTime) {}
};
class TMemoField : public TField {
    Q_OBJECT
public:
    explicit TMemoField(TComponent* AOwner) : TField(AOwner, ftMemo) {}
};

class TDataSource;

/// A data-aware control's tie to a data source (several controls may share one source): the
/// source tells each link about its data set, next to firing its own events.
class TDataLink {
public:
    TDataLink() = default;
    /// Leaves its data source.
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return dataSource_; }
    /// Joins another data source (none: leaves); ActiveChanged runs when Active changes so.
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    /// Whether there is a data set and it is open.
    bool Active() const;

protected:
    /// The data set opened or closed, or the link now sees another one.
    virtual void ActiveChanged() {}
    /// A field's value changed (that field), or the data set opened or moved (nullptr).
    virtual void RecordChanged(TField* /*field*/) {}
    /// Editing started or ended.
    virtual void EditingChanged() {}

private:
    friend class TDataSource;
    friend class TDataSet;
    TDataSource* dataSource_ = nullptr;
};

/// Records with a cursor. Descendants say where the records come from (OpenPacket).
class TDataSet : public TComponent {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;

    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool value);
    /// Reads the records and goes to the first. Fields of a form description take the columns
    /// of their names (a missing one raises EDatabaseError "Field 'X' not found"); without any,
    /// a field is made for every column. A failure leaves the data set closed.
    void Open();
    /// Forgets the records (and edits not posted) and the fields made at opening.
    void Close();
    TDataSetState State() const { return state_; }

    /// Moves to the first record (Eof only when there is none) or the next one (Eof when there
    /// is no next; the cursor stays on the last). Pending edits are posted first.
    void First();
    void Next();
    /// Whether the cursor has moved past the last record; true for an empty or closed set.
    bool Eof() const;
    int RecordCount() const;

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField* Fields(int index) const;
    /// The field of that name (ignoring case); raises EDatabaseError "Field 'X' not found".
    TField* FieldByName(const std::string& name) const;
    /// As FieldByName, nullptr when there is none.
    TField* FindField(const std::string& name) const;

    /// Starts editing the current record; raises EDatabaseError on an empty data set.
    void Edit();
    /// Keeps the edited values in the records (nothing is sent anywhere).
    void Post();
    /// Forgets the edited values.
    void Cancel();

    /// Nested: while disabled, data sources hear nothing; re-enabling tells them once.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

protected:
    /// The records to show, read when the data set opens.
    virtual TDataPacket OpenPacket() = 0;
    /// The order in which the records are shown, as indexes of the records as read; that order
    /// unless a descendant sorts.
    virtual std::vector<std::size_t> RecordOrder() const;
    /// Puts the records into RecordOrder again, the cursor staying on its record.
    void Reorder();
    /// The value of a field in a record (an index of the records as read).
    const Variant& RecordValue(std::size_t record, const TField& field) const;
    /// Moves the cursor to the record shown at position (of RecordOrder).
    void MoveTo(std::size_t position);
    std::size_t ShownCount() const { return order_.size(); }
    /// The value of a field of the record shown at position.
    const Variant& ShownValue(std::size_t position, const TField& field) const;
    [[noreturn]] void DatabaseError(const std::string& message) const;
    void CheckActive() const;

private:
    friend class TField;
    friend class TDataSource;
    void addField(TField* field);
    void removeField(TField* field);
    void addDataSource(TDataSource* source);
    void removeDataSource(TDataSource* source);
    Variant currentValue(const TField& field) const;
    void setCurrentValue(const TField& field, const Variant& value);
    void dataChanged(TField* field);
    void stateChanged(TDataSetState before);
    void checkBrowseMode();
    void clear();

    TDataSetState state_ = dsInactive;
    std::vector<TField*> fields_;
    std::vector<TField*> ownFields_;  // made at opening
    std::vector<int> columns_;        // per field, its column in the records
    std::vector<std::vector<Variant>> records_;
    std::vector<std::size_t> order_;
    std::size_t position_ = 0;
    bool eof_ = true;
    std::vector<Variant> editBuffer_;
    std::vector<TDataSource*> sources_;
    int disableCount_ = 0;
    bool changedWhileDisabled_ = false;
};

/// Links controls to a data set: tells them when its data or its state change.
class TDataSource : public TComponent {
    Q_OBJECT
    Q_PROPERTY(kv::TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(kv::TDataChangeEvent OnDataChange MEMBER OnDataChange)
    Q_PROPERTY(kv::TNotifyEvent OnStateChange MEMBER OnStateChange)
public:
    explicit TDataSource(TComponent* AOwner);
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* value);
    /// The data set's state; dsInactive without one.
    TDataSetState State() const;

    /// Fired after the data set opened or moved (Field none) and after a field's value changed
    /// (Field that field); the sender is this data source.
    TDataChangeEvent OnDataChange;
    /// Fired after the data set opened, closed, started or ended an edit.
    TNotifyEvent OnStateChange;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TDataLink;
    friend class TDataSet;
    /// Runs an operation on every link (a copy of the list: links may leave meanwhile).
    template <typename F>
    void forEachLink(F f)
    {
        for (TDataLink* link : std::vector<TDataLink*>(links_))
            f(*link);
    }
    void setDataSet(TDataSet* value, bool tellLinks);

    TDataSet* dataSet_ = nullptr;
    std::vector<TDataLink*> links_;
};

/// A connection that holds the application server's object for data sets and callers.
class TCustomRemoteServer : public TComponent {
    Q_OBJECT
public:
    explicit TCustomRemoteServer(TComponent* AOwner);

    /// The application server's object; empty while there is none.
    virtual Variant AppServer() const { return appServer_; }
    /// Hands the connection its server object (created locally, or the remote one once the
    /// connection is open); empty forgets it.
    void SetAppServer(const Variant& server) { appServer_ = server; }

private:
    Variant appServer_;
};

/// A named index of a client data set: field names separated by ";".
class TIndexDef : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(std::string Name READ Name WRITE SetName)
    Q_PROPERTY(std::string Fields READ Fields WRITE SetFields)
public:
    explicit TIndexDef(TCollection* collection) : TCollectionItem(collection) {}
    const std::string& Name() const { return name_; }
    void SetName(const std::string& value) { name_ = value; }
    const std::string& Fields() const { return fields_; }
    void SetFields(const std::string& value) { fields_ = value; }
    std::string DisplayName() const override { return name_; }
    void Assign(const TPersistent* source) override;

private:
    std::string name_;
    std::string fields_;
};

class TIndexDefs : public TCollection {
    Q_OBJECT
public:
    explicit TIndexDefs(TPersistent* owner) : TCollection(ItemClass<TIndexDef>(), owner) {}
    /// The index of that name (ignoring case), or nullptr.
    TIndexDef* Find(const std::string& name) const;
};

/// A data set whose records come from a provider of the application server (see the top).
class TClientDataSet : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(std::string ProviderName READ ProviderName WRITE SetProviderName)
    Q_PROPERTY(kv::TCustomRemoteServer* RemoteServer READ RemoteServer WRITE SetRemoteServer)
    Q_PROPERTY(kv::TIndexDefs* IndexDefs READ IndexDefs)
    Q_PROPERTY(std::string IndexName READ IndexName WRITE SetIndexName)
    Q_PROPERTY(std::string IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
public:
    explicit TClientDataSet(TComponent* AOwner);
    ~TClientDataSet() override;

    const std::string& ProviderName() const { return providerName_; }
    void SetProviderName(const std::string& value) { providerName_ = value; }
    TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(TCustomRemoteServer* value);
    /// The server object the provider is called on: the one set directly, else the remote
    /// server's.
    Variant AppServer() const;
    void SetAppServer(const Variant& server) { appServer_ = server; }

    TIndexDefs* IndexDefs() const { return indexDefs_; }
    /// Sorts by the fields of the named index of IndexDefs; clears IndexFieldNames.
    const std::string& IndexName() const { return indexName_; }
    void SetIndexName(const std::string& value);
    /// Sorts by these fields (separated by ";"); clears IndexName.
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const std::string& value);

    /// Moves to the first record, in index order, whose index fields equal the key values
    /// (compared as the fields' types; fewer values than fields compare only those). False,
    /// the cursor unchanged, when none does. Raises EDatabaseError without an index.
    bool FindKey(const std::vector<Variant>& keyValues);

protected:
    TDataPacket OpenPacket() override;
    std::vector<std::size_t> RecordOrder() const override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::vector<TField*> indexFields() const;

    std::string providerName_;
    TCustomRemoteServer* remoteServer_ = nullptr;
    Variant appServer_;
    TIndexDefs* indexDefs_;
    std::string indexName_;
    std::string indexFieldNames_;
};

} // namespace kv

KV_DECLARE_EVENT(kv::TFieldGetTextEvent)
KV_DECLARE_EVENT(kv::TFieldSetTextEvent)
KV_DECLARE_EVENT(kv::TDataChangeEvent)
