/*
 * Turns nested variant arrays, usually fetched from an application server, into an in-memory table
 * with a current record, and tells attached listeners when it changes. Open takes a packet from
 * OpenPacket, maps each field to a packet column, converts the values and builds an order. Records
 * stay where they were loaded; sorting and navigation work through order_, a list of record
 * numbers, and position_, an index into that list. Edits collect in a separate buffer until Post
 * writes them back. Notices travel from data set to data source to data link, and the pointers
 * between these objects are undone from whichever side goes first.
 */
#include "platform/ui/DB.h"

#include "platform/ole/Dispatch.h"

#include <QtCore/QMetaEnum>

#include <algorithm>
#include <cctype>

namespace kv {

namespace {

// The comma expression runs each registration during static initialisation, and its closing true
// gives the constant a value.
const bool registered = (RegisterClass<TClientDataSet>(), RegisterClass<TDataSource>(),
                         RegisterClass<TStringField>(), RegisterClass<TIntegerField>(),
                         RegisterClass<TFloatField>(), RegisterClass<TBooleanField>(),
                         RegisterClass<TDateTimeField>(), RegisterClass<TMemoField>(), true);

// Compares without regard to case, byte by byte. The size test must come first, because this form
// of std::equal would read past the end of a shorter b.
bool sameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, so a char above 127
               // has to pass through unsigned char.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    // Blank text must leave here: first is npos, and substr would throw for that start.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The names of a ";"-separated list, trimmed, empty ones left out.
std::vector<std::string> splitNames(const std::string& list)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    // The <= lets a start equal to the size through, where substr still yields an empty string.
    // For "A; ;B" the pieces are "A", " " and "B", and the middle one is dropped after trimming.
    // After the last piece start is size + 1, which ends the loop.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        const std::string name = trimmed(list.substr(start, end - start));
        if (!name.empty())
            names.push_back(name);
        start = end + 1;
    }
    return names;
}

// Field types travel in packets as enum key names, not numbers; this meta enum translates both
// ways and is looked up once.
const QMetaEnum& fieldTypeEnum()
{
    static const QMetaEnum meta = QMetaEnum::fromType<TFieldType>();
    return meta;
}

bool isText(TFieldType type) { return type == ftString || type == ftFixedChar || type == ftWideString || type == ftMemo; }

bool isInteger(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint;
}

bool isFloat(TFieldType type) { return type == ftFloat || type == ftCurrency; }

bool isDate(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

// The value in the field's type; empty and null stay null.
Variant convertedTo(TFieldType type, const Variant& value)
{
    if (value.IsNull() || value.IsEmpty())
        return Null();
    if (isText(type))
        return Variant(value.AsString());
    // Only ftLargeint takes the 64-bit path; the other integer types are narrowed to int.
    if (isInteger(type))
        return type == ftLargeint ? Variant(static_cast<long long>(value.AsInt64())) : Variant(value.AsInteger());
    if (isFloat(type))
        return Variant(value.AsDouble());
    if (type == ftBoolean)
        return Variant(value.AsBoolean());
    if (isDate(type))
        return Variant::FromDate(value.AsDate());
    return value;
}

// The order of two values of a field type; null and empty come first.
int compareValues(TFieldType type, const Variant& a, const Variant& b)
{
    const bool aNull = a.IsNull() || a.IsEmpty();
    const bool bNull = b.IsNull() || b.IsEmpty();
    // A null against 5 gives -1, 5 against a null gives 1, and two nulls give 0, so a null key in
    // FindKey matches null fields. Values past this point can be converted without a null check.
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    // Text order is that of std::string::compare and so depends on case, unlike the matching of
    // field and index names.
    if (isText(type) || type == ftUnknown) {
        // Sorting compares many values: narrow texts are compared where they are.
        const int order = a.VarType() == varString && b.VarType() == varString
                              ? a.StringRef().compare(b.StringRef())
                              : a.AsString().compare(b.AsString());
        return order < 0 ? -1 : (order == 0 ? 0 : 1);
    }
    if (type == ftBoolean)
        return static_cast<int>(a.AsBoolean()) - static_cast<int>(b.AsBoolean());
    const double x = a.AsDouble();
    const double y = b.AsDouble();
    return x < y ? -1 : (x == y ? 0 : 1);
}

} // namespace

// ---- data packets ---------------------------------------------------------------------------

Variant MakeDataPacket(const TDataPacket& packet)
{
    std::vector<Variant> fields;
    for (const TFieldDef& def : packet.Fields)
        fields.push_back(VarArrayOf({Variant(def.Name), Variant(std::string(fieldTypeEnum().valueToKey(def.DataType))),
                                     Variant(def.Size)}));
    std::vector<Variant> records;
    for (const std::vector<Variant>& record : packet.Records)
        records.push_back(VarArrayOf(record));
    return VarArrayOf({VarArrayOf(std::move(fields)), VarArrayOf(std::move(records))});
}

namespace {

// Copies a one-dimensional variant array into a vector, honouring whatever lower bound the array
// has. Any other number of dimensions is an invalid packet.
std::vector<Variant> elements(const Variant& array)
{
    if (VarArrayDimCount(array) != 1)
        throw EDatabaseError("Invalid data packet");
    std::vector<Variant> result;
    for (int i = VarArrayLowBound(array, 1); i <= VarArrayHighBound(array, 1); ++i)
        result.push_back(array[i]);
    return result;
}

} // namespace

// Rebuilds a packet from the layout MakeDataPacket writes, checking the element count at each
// level. Values are taken as they come; converting them to the field types is left to Open.
TDataPacket ReadDataPacket(const Variant& packet)
{
    TDataPacket result;
    try {
        const std::vector<Variant> parts = elements(packet);
        if (parts.size() != 2)
            throw EDatabaseError("Invalid data packet");
        for (const Variant& field : elements(parts[0])) {
            const std::vector<Variant> def = elements(field);
            if (def.size() != 3)
                throw EDatabaseError("Invalid data packet");
            bool known = false;
            // keyToValue returns -1 for an unknown key, which could also be a real enum value, so
            // the flag decides.
            const int type = fieldTypeEnum().keyToValue(def[1].AsString().c_str(), &known);
            if (!known)
                throw EDatabaseError("Invalid data packet");
            result.Fields.push_back({def[0].AsString(), static_cast<TFieldType>(type), def[2].AsInteger()});
        }
        for (const Variant& record : elements(parts[1])) {
            std::vector<Variant> values = elements(record);
            // Each record needs one value per field, since later code indexes records by column
            // without a bounds check.
            if (values.size() != result.Fields.size())
                throw EDatabaseError("Invalid data packet");
            result.Records.push_back(std::move(values));
        }
    } catch (const EVariantError&) {
        throw EDatabaseError("Invalid data packet");
    }
    return result;
}

// Calls AS_GetRecords on the server by name, with the arguments in the order listed, and decodes
// the reply. A reply in another layout raises EDatabaseError.
TDataPacket GetProviderRecords(const Variant& appServer, const std::string& providerName)
{
    std::vector<Variant> args{Variant(providerName), Variant(-1), Variant(0), Variant(0),
                              Variant(std::string()), Variant(), Variant()};
    return ReadDataPacket(OleInvoke(appServer, "AS_GetRecords", args));
}

// ---- fields ---------------------------------------------------------------------------------

TField::TField(TComponent* AOwner, TFieldType dataType) : TComponent(AOwner), dataType_(dataType) {}

// Leaves the data set, even an open one, so that its field list keeps no pointer to a destroyed
// field.
TField::~TField() { SetDataSet(nullptr); }

// Moves the field between data sets, keeping its own pointer and their field lists in step.
// Joining an open set is refused because columns_ needs an entry for each field and only Open
// fills it in. The test runs before the old set is left, so a refusal changes nothing.
void TField::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet && dataSet->Active())
        dataSet->DatabaseError("Cannot perform this operation on an open dataset");
    if (dataSet_)
        dataSet_->removeField(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->addField(this);
}

TComponent* TField::GetParentComponent() const { return dataSet_; }

// A parent that is not a data set casts to null, which detaches the field.
void TField::SetParentComponent(TComponent* value) { SetDataSet(qobject_cast<TDataSet*>(value)); }

// The place in the data set's field list, which is also the index into columns_. It is -1 without
// a data set.
int TField::Index() const
{
    if (!dataSet_)
        return -1;
    const auto& fields = dataSet_->fields_;
    return static_cast<int>(std::find(fields.begin(), fields.end(), this) - fields.begin());
}

// Reads through the data set, so during an edit this gives the unposted value. A field without a
// data set reads as null.
Variant TField::Value() const { return dataSet_ ? dataSet_->currentValue(*this) : Null(); }

void TField::SetValue(const Variant& value)
{
    if (!dataSet_)
        throw EDatabaseError(Name() + ": Field '" + fieldName_ + "' has no dataset");
    // The value is converted to the field's type before it reaches the edit buffer, and the data
    // set accepts it only in dsEdit.
    dataSet_->setCurrentValue(*this, convertedTo(dataType_, value));
}

bool TField::IsNull() const
{
    const Variant value = Value();
    return value.IsNull() || value.IsEmpty();
}

std::string TField::AsString() const { return VarToStr(Value()); }

// This and the next three getters turn null into the type's zero value; callers that must tell
// null from zero have to ask IsNull.
int TField::AsInteger() const { return IsNull() ? 0 : Value().AsInteger(); }

double TField::AsFloat() const { return IsNull() ? 0.0 : Value().AsDouble(); }

bool TField::AsBoolean() const { return IsNull() ? false : Value().AsBoolean(); }

TDateTime TField::AsDateTime() const { return IsNull() ? TDateTime{} : Value().AsDate(); }

std::string TField::getText(bool displayText) const
{
    std::string text = AsString();
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, displayText);
    return text;
}

// A handler replaces the default storing altogether, so nothing is written unless the handler sets
// the value itself.
void TField::SetText(const std::string& text)
{
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

// ---- data sets ------------------------------------------------------------------------------

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet()
{
    // Fields and data sources of other owners outlive the data set: they let go of it first.
    Destroying();
    // The pointer is cleared directly, so a field destroyed later finds no data set and does not
    // call back into this one.
    for (TField* field : std::vector<TField*>(fields_))
        field->dataSet_ = nullptr;
    fields_.clear();
    // A copy is walked because SetDataSet calls removeDataSource, which erases from sources_.
    for (TDataSource* source : std::vector<TDataSource*>(sources_))
        source->SetDataSet(nullptr);
}

void TDataSet::DatabaseError(const std::string& message) const
{
    const std::string name = Name();
    throw EDatabaseError(name.empty() ? message : name + ": " + message);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        DatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::SetActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

// Loads a packet and enters dsBrowse on the first record; an open set is left alone. Without
// fields of its own it creates one per packet column and deletes them again on closing. With
// fields present, each must find its column by name, and packet columns that no field names are
// kept but not shown.
void TDataSet::Open()
{
    if (Active())
        return;
    TDataPacket packet = OpenPacket();
    // OpenPacket is supplied by derived classes, so record widths are checked here as well, before
    // columns index into them.
    for (const auto& record : packet.Records)
        if (record.size() != packet.Fields.size())
            DatabaseError("Invalid data packet");
    // columns[i] is the packet column of fields_[i]. Fields Name and Id over a packet with Id and
    // Name give {1, 0}.
    std::vector<int> columns;
    auto columnOf = [&packet](const std::string& name) {
        for (std::size_t i = 0; i < packet.Fields.size(); ++i)
            if (sameText(packet.Fields[i].Name, name))
                return static_cast<int>(i);
        return -1;
    };
    if (fields_.empty()) {
        for (std::size_t i = 0; i < packet.Fields.size(); ++i) {
            auto* field = new TField(this, packet.Fields[i].DataType);
            field->SetFieldName(packet.Fields[i].Name);
            field->SetSize(packet.Fields[i].Size);
            fields_.push_back(field);
            field->dataSet_ = this;
            ownFields_.push_back(field);
            columns.push_back(static_cast<int>(i));
        }
    } else {
        for (TField* field : fields_) {
            const int column = columnOf(field->FieldName());
            if (column < 0)
                DatabaseError("Field '" + field->FieldName() + "' not found");
            columns.push_back(column);
        }
    }
    // Columns and records have to be in place before RecordOrder runs, because a sorting override
    // reads values through both.
    columns_ = std::move(columns);
    records_ = std::move(packet.Records);
    state_ = dsBrowse;
    try {
        // Converting comes before ordering, so the sort compares values of the field's own type.
        for (auto& record : records_)
            for (std::size_t i = 0; i < fields_.size(); ++i) {
                Variant& value = record[static_cast<std::size_t>(columns_[i])];
                value = convertedTo(fields_[i]->DataType(), value);
            }
        order_ = RecordOrder();
    } catch (const EVariantError& error) {
        clear();
        DatabaseError("Invalid value in the data packet: " + error.Message());
    } catch (...) {
        clear();
        throw;
    }
    position_ = 0;
    // An empty set starts at its end, so a loop on Eof runs zero times.
    eof_ = order_.empty();
    // Links hear that the set became active before they are asked to show a record.
    stateChanged(dsInactive);
    dataChanged(nullptr);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    // The earlier state is saved because clear overwrites it. An unposted edit is discarded here,
    // and closing from dsEdit reports both a change of activity and a change of editing.
    const TDataSetState before = state_;
    clear();
    stateChanged(before);
}

// Resets everything to closed without telling listeners; Close does that afterwards, so they
// already see the closed state.
void TDataSet::clear()
{
    editBuffer_.clear();
    records_.clear();
    order_.clear();
    columns_.clear();
    position_ = 0;
    eof_ = true;
    state_ = dsInactive;
    // The list is moved out first because removeField erases from ownFields_, which would upset a
    // loop over it. Fields that existed before Open are not in it and stay attached.
    const std::vector<TField*> made = std::move(ownFields_);
    ownFields_.clear();
    for (TField* field : made) {
        removeField(field);
        // With the pointer cleared, the field's destructor has nothing left to detach from.
        field->dataSet_ = nullptr;
        delete field;
    }
}

// Navigation goes through here first, so moving off a record being edited posts it rather than
// losing it.
void TDataSet::checkBrowseMode()
{
    CheckActive();
    if (state_ == dsEdit)
        Post();
}

void TDataSet::First()
{
    checkBrowseMode();
    position_ = 0;
    eof_ = order_.empty();
    dataChanged(nullptr);
}

// Steps forward in the shown order. On the last record the position stays and only eof_ changes,
// so that record remains readable. If an edit was pending, posting may have re-sorted the set, and
// the step is taken from the record's new place.
void TDataSet::Next()
{
    checkBrowseMode();
    if (position_ + 1 < order_.size()) {
        ++position_;
        dataChanged(nullptr);
    } else {
        eof_ = true;
    }
}

// A closed set counts as being at its end, so loops over it stop at once instead of raising an
// error.
bool TDataSet::Eof() const { return !Active() || eof_; }

int TDataSet::RecordCount() const
{
    CheckActive();
    return static_cast<int>(records_.size());
}

TField* TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        DatabaseError("Field index out of range");
    return fields_[static_cast<std::size_t>(index)];
}

// Matches without regard to case and returns null when nothing fits; FieldByName raises an error
// instead.
TField* TDataSet::FindField(const std::string& name) const
{
    for (TField* field : fields_)
        if (sameText(field->FieldName(), name))
            return field;
    return nullptr;
}

TField* TDataSet::FieldByName(const std::string& name) const
{
    TField* field = FindField(name);
    if (!field)
        DatabaseError("Field '" + name + "' not found");
    return field;
}

void TDataSet::Edit()
{
    CheckActive();
    if (state_ == dsEdit)
        return;
    if (order_.empty())
        DatabaseError("Cannot edit an empty dataset");
    // The whole record is copied, so Cancel only has to drop the buffer. Reads of the current
    // record come from this copy until then.
    editBuffer_ = records_[order_[position_]];
    state_ = dsEdit;
    stateChanged(dsBrowse);
}

void TDataSet::Post()
{
    CheckActive();
    if (state_ != dsEdit)
        return;
    // The write needs the old order_ and position_, so it precedes Reorder.
    records_[order_[position_]] = std::move(editBuffer_);
    editBuffer_.clear();
    state_ = dsBrowse;
    // The changed value may belong elsewhere in the sort; the same record stays current at its new
    // position.
    Reorder();
    stateChanged(dsEdit);
    dataChanged(nullptr);
}

void TDataSet::Cancel()
{
    // Outside an edit this does nothing, and unlike Post it raises no error on a closed set.
    if (state_ != dsEdit)
        return;
    editBuffer_.clear();
    state_ = dsBrowse;
    stateChanged(dsEdit);
    dataChanged(nullptr);
}

// The default order is that of the packet: entry i is record i. An override must return each
// record number exactly once, since Reorder looks up the current record in the result.
std::vector<std::size_t> TDataSet::RecordOrder() const
{
    std::vector<std::size_t> order(records_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    return order;
}

// Rebuilds the order while keeping the same record current. With order {0, 1, 2} and position 0 on
// record 0, a new order {1, 2, 0} moves the position to 2. A closed set is skipped; it gets its
// order in Open.
void TDataSet::Reorder()
{
    if (!Active())
        return;
    const bool hadRecord = !order_.empty();
    const std::size_t current = hadRecord ? order_[position_] : 0;
    order_ = RecordOrder();
    if (hadRecord)
        position_ = static_cast<std::size_t>(std::find(order_.begin(), order_.end(), current) - order_.begin());
}

void TDataSet::MoveTo(std::size_t position)
{
    checkBrowseMode();
    position_ = position;
    eof_ = false;
    dataChanged(nullptr);
}

// Takes a record number as stored in order_, not a shown position. The field must belong to this
// set, and an unposted edit is not visible here.
const Variant& TDataSet::RecordValue(std::size_t record, const TField& field) const
{
    return records_[record][static_cast<std::size_t>(columns_[static_cast<std::size_t>(field.Index())])];
}

// Takes a position in the shown order and translates it to a record number.
const Variant& TDataSet::ShownValue(std::size_t position, const TField& field) const
{
    return RecordValue(order_[position], field);
}

Variant TDataSet::currentValue(const TField& field) const
{
    if (!Active() || order_.empty())
        return Null();
    const std::size_t column = static_cast<std::size_t>(columns_[static_cast<std::size_t>(field.Index())]);
    // During an edit the buffer stands in for the current record; both are laid out by packet
    // column.
    return state_ == dsEdit ? editBuffer_[column] : records_[order_[position_]][column];
}

void TDataSet::setCurrentValue(const TField& field, const Variant& value)
{
    if (state_ != dsEdit)
        DatabaseError("Dataset not in edit or insert mode");
    editBuffer_[static_cast<std::size_t>(columns_[static_cast<std::size_t>(field.Index())])] = value;
    // Naming the field tells listeners that just this one changed; a null field means the record
    // as a whole.
    dataChanged(const_cast<TField*>(&field));
}

void TDataSet::addField(TField* field) { fields_.push_back(field); }

// fields_ and columns_ run in parallel while the set is open, so both lose the same index. The
// column goes first because erasing from fields_ invalidates the iterator. While the set is closed
// columns_ is empty, hence the size check.
void TDataSet::removeField(TField* field)
{
    const auto at = std::find(fields_.begin(), fields_.end(), field);
    if (at == fields_.end())
        return;
    if (static_cast<std::size_t>(at - fields_.begin()) < columns_.size())
        columns_.erase(columns_.begin() + (at - fields_.begin()));
    fields_.erase(at);
    ownFields_.erase(std::remove(ownFields_.begin(), ownFields_.end(), field), ownFields_.end());
}

void TDataSet::addDataSource(TDataSource* source) { sources_.push_back(source); }

void TDataSet::removeDataSource(TDataSource* source)
{
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void TDataSet::dataChanged(TField* field)
{
    // While controls are disabled, changes are only remembered, not which field they concerned.
    // EnableControls sends one notice for the whole record.
    if (ControlsDisabled()) {
        changedWhileDisabled_ = true;
        return;
    }
    // A copy is walked so that a listener may attach or detach sources without disturbing the
    // loop.
    for (TDataSource* source : std::vector<TDataSource*>(sources_)) {
        source->forEachLink([field](TDataLink& link) { link.RecordChanged(field); });
        source->OnDataChange(source, field);
    }
}

// Compares the earlier state with the current one, so state_ must already be set. From dsBrowse to
// dsEdit only EditingChanged is called; from dsInactive to dsBrowse only ActiveChanged. These
// notices are not held back by DisableControls.
void TDataSet::stateChanged(TDataSetState before)
{
    const bool activeChanged = (before == dsInactive) != (state_ == dsInactive);
    const bool editingChanged = (before == dsEdit) != (state_ == dsEdit);
    for (TDataSource* source : std::vector<TDataSource*>(sources_)) {
        source->forEachLink([&](TDataLink& link) {
            if (activeChanged)
                link.ActiveChanged();
            if (editingChanged)
                link.EditingChanged();
        });
        source->OnStateChange(source);
    }
}

void TDataSet::DisableControls() { ++disableCount_; }

// Calls nest: after two DisableControls the second EnableControls releases the pending notice.
// However many changes were held back, one is sent, and surplus calls are ignored.
void TDataSet::EnableControls()
{
    if (disableCount_ == 0)
        return;
    if (--disableCount_ == 0 && changedWhileDisabled_) {
        changedWhileDisabled_ = false;
        dataChanged(nullptr);
    }
}

// ---- data sources ---------------------------------------------------------------------------

TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == dataSource_)
        return;
    // Activity is read before the switch because it depends on the current source; ActiveChanged
    // then runs only if the answer differs.
    const bool wasActive = Active();
    if (dataSource_)
        dataSource_->links_.erase(std::remove(dataSource_->links_.begin(), dataSource_->links_.end(), this),
                                  dataSource_->links_.end());
    dataSource_ = source;
    if (dataSource_)
        dataSource_->links_.push_back(this);
    if (Active() != wasActive)
        ActiveChanged();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

bool TDataLink::Active() const { return DataSet() && DataSet()->Active(); }

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource()
{
    // SetDataSource erases the link from links_, so the loop needs a copy.
    for (TDataLink* link : std::vector<TDataLink*>(links_))
        link->SetDataSource(nullptr);
    // The links have already been detached, so there is nobody to tell.
    setDataSet(nullptr, false);
}

void TDataSource::SetDataSet(TDataSet* value) { setDataSet(value, true); }

// Registers with the data set in two ways: as a source, to receive changes, and for free
// notification, to learn of its destruction. Both are undone on the old set before the new one is
// taken.
void TDataSource::setDataSet(TDataSet* value, bool tellLinks)
{
    if (value == dataSet_)
        return;
    if (dataSet_) {
        dataSet_->removeDataSource(this);
        dataSet_->RemoveFreeNotification(this);
    }
    dataSet_ = value;
    if (dataSet_) {
        dataSet_->addDataSource(this);
        dataSet_->FreeNotification(this);
    }
    // Links are told on each switch, even between two open sets, since they now show different
    // data.
    if (tellLinks)
        forEachLink([](TDataLink& link) { link.ActiveChanged(); });
}

TDataSetState TDataSource::State() const { return dataSet_ ? dataSet_->State() : dsInactive; }

void TDataSource::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == dataSet_)
        dataSet_ = nullptr;
}

// ---- client data sets -----------------------------------------------------------------------

TCustomRemoteServer::TCustomRemoteServer(TComponent* AOwner) : TComponent(AOwner) {}

void TIndexDef::Assign(const TPersistent* source)
{
    const auto* def = qobject_cast<const TIndexDef*>(source);
    if (!def) {
        TCollectionItem::Assign(source);
        return;
    }
    name_ = def->name_;
    fields_ = def->fields_;
}

// Looks the index up without regard to case and returns null if there is none; duplicates yield
// the first.
TIndexDef* TIndexDefs::Find(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i) {
        auto* def = static_cast<TIndexDef*>(Items(i));
        if (sameText(def->Name(), name))
            return def;
    }
    return nullptr;
}

TClientDataSet::TClientDataSet(TComponent* AOwner) : TDataSet(AOwner), indexDefs_(new TIndexDefs(this))
{
    // As the Qt parent, the data set deletes the index definitions along with itself.
    indexDefs_->setParent(this);
}

// Closing here lets listeners be told while the object is still a complete TClientDataSet; the
// base destructor does not call Close.
TClientDataSet::~TClientDataSet() { Close(); }

void TClientDataSet::SetRemoteServer(TCustomRemoteServer* value)
{
    if (value == remoteServer_)
        return;
    if (remoteServer_)
        remoteServer_->RemoveFreeNotification(this);
    remoteServer_ = value;
    if (remoteServer_)
        remoteServer_->FreeNotification(this);
}

void TClientDataSet::Notification(TComponent* component, TOperation operation)
{
    TDataSet::Notification(component, operation);
    // The server belongs to someone else and may go first; dropping the pointer makes AppServer
    // return an empty variant afterwards.
    if (operation == opRemove && component == remoteServer_)
        remoteServer_ = nullptr;
}

// A server set directly on the data set takes precedence over the one from the remote server
// component.
Variant TClientDataSet::AppServer() const
{
    if (!appServer_.IsEmpty())
        return appServer_;
    return remoteServer_ ? remoteServer_->AppServer() : Variant();
}

// Index name and index field names exclude each other: setting one to a non-empty value clears the
// other, while setting it to empty leaves the other alone. On a closed set an unknown name goes
// unnoticed until Open sorts.
void TClientDataSet::SetIndexName(const std::string& value)
{
    indexName_ = value;
    if (!value.empty())
        indexFieldNames_.clear();
    Reorder();
}

void TClientDataSet::SetIndexFieldNames(const std::string& value)
{
    indexFieldNames_ = value;
    if (!value.empty())
        indexName_.clear();
    Reorder();
}

TDataPacket TClientDataSet::OpenPacket()
{
    const Variant server = AppServer();
    // A provider name and a non-null dispatch pointer are both required; the type is tested before
    // the pointer is read.
    if (providerName_.empty() || !server.IsDispatch() || !server.AsDispatch())
        DatabaseError("Missing data provider or data packet");
    return GetProviderRecords(server, providerName_);
}

// Resolves the active index to its fields, most significant first. A named index takes precedence
// over the field name list, an unknown index or field raises an error, and an empty result means
// no index is active.
std::vector<TField*> TClientDataSet::indexFields() const
{
    std::string names = indexFieldNames_;
    if (!indexName_.empty()) {
        const TIndexDef* def = indexDefs_->Find(indexName_);
        if (!def)
            DatabaseError("Index '" + indexName_ + "' not found");
        names = def->Fields();
    }
    std::vector<TField*> fields;
    for (const std::string& name : splitNames(names))
        fields.push_back(FieldByName(name));
    return fields;
}

std::vector<std::size_t> TClientDataSet::RecordOrder() const
{
    std::vector<std::size_t> order = TDataSet::RecordOrder();
    const std::vector<TField*> fields = indexFields();
    if (fields.empty())
        return order;
    // Compares field by field until one differs. Records (B,1), (A,2), (A,1) on both fields give
    // the order {2, 1, 0}. The sort is stable and starts from packet order, so records with equal
    // keys stay in the order they arrived.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (TField* field : fields) {
            const int c = compareValues(field->DataType(), RecordValue(a, *field), RecordValue(b, *field));
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    return order;
}

// Searches the shown order from the top and moves to the first match; without one the current
// record and any pending edit stay as they are. Fewer keys than index fields match on the leading
// fields alone, and an empty key list matches the first shown record.
bool TClientDataSet::FindKey(const std::vector<Variant>& keyValues)
{
    CheckActive();
    const std::vector<TField*> fields = indexFields();
    if (fields.empty())
        DatabaseError("No index currently active");
    if (keyValues.size() > fields.size())
        DatabaseError("Too many key values for the index");
    for (std::size_t position = 0; position < ShownCount(); ++position) {
        bool equal = true;
        for (std::size_t i = 0; i < keyValues.size() && equal; ++i) {
            const TField& field = *fields[i];
            equal = compareValues(field.DataType(), ShownValue(position, field),
                                  convertedTo(field.DataType(), keyValues[i])) == 0;
        }
        if (equal) {
            MoveTo(position);
            return true;
        }
    }
    return false;
}

} // namespace kv
