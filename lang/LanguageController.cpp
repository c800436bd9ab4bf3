/*
 * Loads a language file or XML text and writes its texts into the properties of a running form. A
 * controller holds the XML document and a reader made for it; both are set by opening, dropped by
 * closing, and the reader can be had only while the controller is active. The reader walks a
 * component and what it owns, finds the element for each name, and hands the two to a small
 * per-kind reader from a factory. That one treats an attribute's name as a property path and its
 * text as the value, first resolving the path to a target object and then assigning. Attributes
 * that fail are logged and passed over. Load handlers may free components or close the controller
 * in mid-read, so pointers are checked again after such calls.
 */
#include "lang/LanguageController.h"

#include "platform/os/Files.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Collection.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TypInfo.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kv {

namespace {

Q_LOGGING_CATEGORY(lcLang, "kv.lang")

const bool registered = [] {
    // The lambda runs once during static initialization; the bool it fills exists only to give it
    // a place to run.
    RegisterClass<TLanguageController>();
    RegisterClass<TKvLangController>();
    // The two functions are inverses: names are compared without regard to case, and a text or
    // number outside the two values gives nullopt.
    RegisterIntegerConsts(
        "TDesignType",
        [](std::string_view ident) -> std::optional<int> {
            if (SameText(ident, "dtClient"))
                return dtClient;
            if (SameText(ident, "dtServer"))
                return dtServer;
            return std::nullopt;
        },
        [](int value) -> std::optional<std::string> {
            if (value == dtClient)
                return "dtClient";
            if (value == dtServer)
                return "dtServer";
            return std::nullopt;
        });
    return true;
}();

const char* const LangFileExtension = ".Lng";

// The language codes by interface code page ("936=CHS", "950=CHT", "437=ENG").
struct LanguageCode {
    const char* CodePage;
    const char* Code;
};
constexpr std::array<LanguageCode, 3> LanguageCodes = {{{"936", "CHS"}, {"950", "CHT"}, {"437", "ENG"}}};

// An unlisted code page gives an empty text, which GetLangFolder takes to mean that there is no
// language folder.
std::string LanguageCodeOf(const std::string& codePage)
{
    for (const LanguageCode& entry : LanguageCodes)
        if (codePage == entry.CodePage)
            return entry.Code;
    return {};
}

// Gives the class name, followed by a blank and the component's name when it has one; null is
// accepted because this serves log messages.
std::string DescribeComponent(const TComponent* component)
{
    if (!component)
        return "no component";
    const std::string name = component->Name();
    return ClassName(component) + (name.empty() ? std::string() : " " + name);
}

// A skipped attribute costs only itself: this writes one warning with the component, the attribute
// and the reason, and reading goes on.
void LogSkipped(const TComponent* component, const XmlNode& attribute, const std::string& why)
{
    qCWarning(lcLang, "%s: %s=\"%s\" skipped: %s", DescribeComponent(component).c_str(),
              attribute.Name().c_str(), attribute.Text().c_str(), why.c_str());
}

// The object an object-valued property holds; nullptr when the holder has no such property,
// the property is of another kind or holds nothing.
QObject* HeldObject(const QObject* holder, std::string_view name)
{
    if (PropType(holder, name) != tkClass)
        return nullptr;
    return GetObjectProp(holder, name);
}

// The index after the first "_" of a segment, -1 when there is no "_" or no number after it.
int SegmentIndex(std::string_view segment)
{
    // Only the first "_" splits the segment: "Items_3" gives 3, while "Items_1_2" gives -1 because
    // "1_2" is no number.
    const size_t underscore = segment.find('_');
    return underscore == std::string_view::npos ? -1 : StrToIntDef(segment.substr(underscore + 1), -1);
}

// The name before the first "_" of a segment; the whole segment without one.
std::string SegmentName(std::string_view segment)
{
    return std::string(segment.substr(0, segment.find('_')));
}

// One step of an indexed selector ("Items_3", "Columns_0") from the object reached so far. An
// index beyond the end stays where it is; nullptr only when a plain object has no such property.
QObject* SelectIndexed(QObject* current, const std::string& name, int index)
{
    // Walk passes only indexes of 0 or more, so just the upper bound is tested here and below.
    if (auto* collection = qobject_cast<TCollection*>(current))
        return index < collection->Count() ? collection->Items(index) : current;
    if (auto* listView = qobject_cast<TListView*>(current)) {
        if (SameText(name, "Columns"))
            return index < listView->Columns()->Count() ? listView->Column(index) : current;
        // In a list view every name except "Columns" counts as an item selector.
        return index < listView->Items()->Count() ? listView->Items()->Item(index) : current;
    }
    if (qobject_cast<TListItems*>(current))
        return current;
    if (auto* treeView = qobject_cast<TTreeView*>(current)) {
        if (SameText(name, "Items") && index < treeView->Items()->Count())
            return treeView->Items()->Item(index);
        return current;
    }
    return HeldObject(current, name);
}

// Where an attribute's value goes: the object, its property (or string-list line) name and the
// line index (-1 for none).
struct Destination {
    QObject* Target = nullptr;
    std::string Name;
    int Index = -1;
};

// Walks a property path from the component. Sets why and gives no target when the walk finds
// nothing to go on with.
Destination Walk(TComponent* component, const std::string& path, std::string& why)
{
    // For "Font.Name" the first segment moves current to the object held by Font, and "Name" is
    // left as the property to set. A path without a dot skips the loop and stays at the component.
    QObject* current = component;
    std::string last = path;
    if (path.find('.') != std::string::npos) {
        std::string_view rest = path;
        while (!rest.empty()) {
            const size_t dot = rest.find('.');
            const std::string segment = Trim(rest.substr(0, dot));
            rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
            // Nothing but blanks after the dot makes this the last segment, so "Caption." is read
            // as "Caption".
            if (Trim(rest).empty()) {
                last = segment;
                break;
            }
            // A segment without an index must name a property that holds an object, since the rest
            // of the path continues inside it.
            if (segment.find('_') == std::string::npos) {
                current = HeldObject(current, segment);
                if (!current) {
                    why = "\"" + segment + "\" holds no object";
                    return {};
                }
                continue;
            }
            const int index = SegmentIndex(segment);
            const std::string name = SegmentName(segment);
            if (index < 0 || !(SameText(name, "Items") || SameText(name, "Columns"))) {
                last = name;
                break;
            }
            current = SelectIndexed(current, name, index);
            if (!current) {
                why = "\"" + name + "\" holds no object";
                return {};
            }
        }
    }
    // The last segment is split once more: in "Lines.Strings_2" the target is the list held by
    // Lines, the name is "Strings" and the line index is 2.
    Destination destination{current, SegmentName(last), SegmentIndex(last)};
    if (current == component && destination.Index >= 0) {
        destination.Target = HeldObject(component, destination.Name);
        if (!destination.Target)
            why = "\"" + destination.Name + "\" holds no object";
    }
    return destination;
}

// Assigns the text to the named property; "" on success, else why it failed.
std::string AssignPropertyText(QObject* object, std::string_view path, std::string_view value)
{
    // Exceptions become the returned reason, so a value that cannot be converted is reported like
    // an unknown property and does not stop the caller.
    try {
        const TPropInfo* info = GetPropInfo(object, path);
        if (!info)
            return "no property \"" + std::string(path) + "\" in " + (object ? ClassName(object) : "no object");
        // Texts, most of what a language file holds, need no conversion: one lookup fewer.
        if (info->Kind == tkLString)
            SetStrProp(object, path, std::string(value));
        else
            SetPropValue(object, path, value);
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

// Holds a list's update for one scope, so that a failing change still ends it.
class ListUpdate {
public:
    // Keeps a reference, so the list must outlive this object. Copying is ruled out because a copy
    // would end the same update twice.
    explicit ListUpdate(TStrings& lines) : lines_(lines) { lines_.BeginUpdate(); }
    ~ListUpdate() { lines_.EndUpdate(); }
    ListUpdate(const ListUpdate&) = delete;
    ListUpdate& operator=(const ListUpdate&) = delete;

private:
    TStrings& lines_;
};

// Sets line index of a string list, with empty lines between its end and the line.
bool SetLine(TStrings& lines, int index, const std::string& value, std::string& why)
{
    // A path such as "Lines.Text" arrives here with index -1 and is refused, because Assign treats
    // every string list as lines and ignores the property name.
    if (index < 0) {
        why = "a string list takes only indexed lines";
        return false;
    }
    // The limit keeps a mistyped index from filling the list with a huge number of empty lines.
    if (index >= MaxLanguageLineIndex) {
        why = "line index beyond " + std::to_string(MaxLanguageLineIndex - 1);
        return false;
    }
    const ListUpdate update(lines);
    if (index < lines.Count()) {
        lines.SetStrings(index, value);
        return true;
    }
    // The value goes last and the empty lines in front of it: a memo keeps no empty last line.
    lines.Add(value);
    // Each empty line goes in just before the value and pushes it down by one. With 2 lines and
    // index 4, Add puts the value at 2 and makes 3 lines; two inserts move it to 3 and then 4, and
    // the loop ends at 5 lines.
    while (lines.Count() <= index) {
        const int count = lines.Count();
        lines.Insert(count - 1, "");
        // A list that refuses the insert would keep its count below the index, and the loop would
        // never end.
        if (lines.Count() == count) {
            why = "the list takes no more lines";
            return false;
        }
    }
    return true;
}

// The order matters: string lists are handled first, by line index alone, then two item texts are
// set directly, and everything else goes through property lookup by name. A false result leaves
// the reason in why.
bool Assign(const Destination& destination, const std::string& value, std::string& why)
{
    QObject* target = destination.Target;
    if (auto* lines = qobject_cast<TStrings*>(target))
        return SetLine(*lines, destination.Index, value, why);
    if (auto* item = qobject_cast<TListItem*>(target); item && SameText(destination.Name, "Caption")) {
        item->SetCaption(value);
        return true;
    }
    if (auto* node = qobject_cast<TTreeNode*>(target); node && SameText(destination.Name, "Text")) {
        node->SetText(value);
        return true;
    }
    why = AssignPropertyText(target, destination.Name, value);
    return why.empty();
}

// Whether the key can name an element: XPath engines differ on what they make of other texts
// ("" gives "///@Msg", which some take for any Msg attribute of the document).
bool IsElementName(std::string_view key)
{
    // "Msg_1" passes; "1Msg", "a/b" and "a b" do not, so the key stays a single step of the XPath
    // it is put into. Bytes from 0x80 up are accepted, which lets multi-byte names through.
    if (key.empty())
        return false;
    const auto nameChar = [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c >= 0x80;
    };
    const unsigned char first = static_cast<unsigned char>(key.front());
    if (std::isdigit(first) || first == '-' || first == '.')
        return false;
    // The cast to unsigned char is needed because std::isalnum is undefined for negative values,
    // which bytes above 0x7F are where char is signed.
    return std::all_of(key.begin(), key.end(), [&](char c) { return nameChar(static_cast<unsigned char>(c)); });
}

// Runs readAll and selects again the item the combo box had selected before.
void ReadAllKeepingItemIndex(TCustomComboBox* comboBox, const std::function<void()>& readAll)
{
    // Rewriting the items can disturb the selection, so the index is saved before and set again
    // after. It therefore also overrides an ItemIndex that the attributes set. The guarded pointer
    // covers a combo box freed while reading, and a null one just runs readAll.
    const QPointer<TCustomComboBox> alive(comboBox);
    const int itemIndex = comboBox ? comboBox->ItemIndex() : -1;
    readAll();
    if (alive)
        alive->SetItemIndex(itemIndex);
}

} // namespace

// ---- Readers ----------------------------------------------------------------------------------

TComponentRead::TComponentRead(TComponent* component, XmlNode node) : component_(component), node_(node) {}

// An integer selects the attribute by position and a string by name. A selector of another type
// leaves the attribute empty, and then nothing is applied or logged.
void TComponentRead::ReadAttribute(const Variant& selector)
{
    XmlNode attribute;
    switch (selector.VarType()) {
    case varSmallint:
    case varInteger:
    case varByte:
        attribute = node_.AttributeAt(selector.AsInteger());
        break;
    case varString:
    case varOleStr:
        attribute = node_.AttributeNode(selector.AsString());
        break;
    default:
        break;
    }
    if (attribute)
        ApplyAttribute(attribute);
}

// One failing attribute does not keep the later ones from being tried, since ApplyAttribute logs a
// standard exception instead of passing it on.
void TComponentRead::ReadAll()
{
    const int count = node_.AttributeCount();
    for (int i = 0; i < count; ++i)
        ReadAttribute(Variant(i));
}

void TComponentRead::ApplyAttribute(XmlNode attribute)
{
    std::string why;
    try {
        const Destination destination = Walk(component_, attribute.Name(), why);
        // Only a successful assignment returns here; a path without a target, a refused value and
        // an exception all end in the one log call below, with why saying which it was.
        if (destination.Target && Assign(destination, attribute.Text(), why))
            return;
    } catch (const std::exception& error) {
        why = error.what();
    }
    LogSkipped(component_, attribute, why);
}

void TCustomComboBoxRead::ReadAll()
{
    ReadAllKeepingItemIndex(qobject_cast<TCustomComboBox*>(Component()), [this] { TComponentRead::ReadAll(); });
}

void TwwDBCustomComboBoxRead::ReadAll()
{
    ReadAllKeepingItemIndex(qobject_cast<TwwDBCustomComboBox*>(Component()), [this] { TComponentRead::ReadAll(); });
}

LangReadPtr TReaderFactory::CreateReader(TComponent* component, XmlNode node)
{
    // This test has to come before the next one: TwwDBCustomComboBox is itself a TCustomComboBox,
    // so the general test would catch it as well.
    if (qobject_cast<TwwDBCustomComboBox*>(component))
        return std::make_shared<TwwDBCustomComboBoxRead>(component, node);
    if (qobject_cast<TCustomComboBox*>(component))
        return std::make_shared<TCustomComboBoxRead>(component, node);
    return std::make_shared<TComponentRead>(component, node);
}

// ---- TLangReader ------------------------------------------------------------------------------

TLangReader::TLangReader(std::shared_ptr<XmlDocument> document)
    : document_(std::move(document)), excludeList_(std::make_unique<TStringList>())
{
}

TLangReader::~TLangReader() = default;

// Handles the component itself first, then recurses into what it owns. The component must not be
// null, as its name is asked for unchecked.
void TLangReader::ReadComponent(TComponent* component)
{
    // A load handler may close the controller that holds this reader.
    const std::shared_ptr<TLangReader> keepAlive = weak_from_this().lock();
    // The destructor takes back the increment below on every way out, including early returns and
    // a handler that throws; otherwise later reads would never index the document again.
    struct Nesting {
        int& depth;
        ~Nesting() { --depth; }
    } nesting{depth_};
    // Only the outermost call builds the index; recursive calls, and calls made by handlers during
    // a read, share it.
    if (++depth_ == 1)
        IndexElements();
    // A form takes the attributes of the root element whatever that element is called, and this
    // does not depend on the exclude list.
    if (qobject_cast<TForm*>(component) && !document_->IsEmpty())
        if (!Apply(component, document_->DocumentElement()))
            return;
    // Exclusion blocks only the element with the component's own name; the components it owns are
    // still read. A false result from Apply means the component is gone, so its owned components
    // cannot be asked for.
    const std::string name = component->Name();
    if (!name.empty() && !Excluded(name))
        if (const XmlNode element = FirstElement(name); element && !Apply(component, element))
            return;
    // The components owned when the read begins; a handler may free any of them meanwhile.
    std::vector<QPointer<TComponent>> owned;
    owned.reserve(component->ComponentCount());
    for (int i = 0; i < component->ComponentCount(); ++i)
        owned.emplace_back(component->Components(i));
    // From here on only the snapshot is used, never component, which a child's handler may have
    // freed. Freed children read as null and are passed over.
    for (const QPointer<TComponent>& child : owned)
        if (child)
            ReadComponent(child);
}

void TLangReader::IndexElements()
{
    firstElements_.clear();
    // Depth first in document order, so that the first element of each name is kept.
    std::vector<XmlNode> pending{document_->DocumentElement()};
    while (!pending.empty()) {
        const XmlNode element = pending.back();
        pending.pop_back();
        // An empty document has an empty root node, which ends here and leaves the index empty.
        if (!element)
            continue;
        // emplace does not replace an existing entry, so a later element with a name already seen
        // is ignored.
        firstElements_.emplace(element.Name(), element);
        const std::vector<XmlNode> children = element.ChildElements();
        // The last entry is taken first, so children are pushed in reverse: for B then C, C is
        // pushed before B and B is visited first.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

XmlNode TLangReader::FirstElement(const std::string& name) const
{
    const auto found = firstElements_.find(name);
    return found == firstElements_.end() ? XmlNode() : found->second;
}

// Compares without regard to case or surrounding blanks on either side.
bool TLangReader::Excluded(std::string_view name) const
{
    const std::string trimmed = Trim(name);
    for (int i = 0; i < excludeList_->Count(); ++i)
        if (SameText(Trim(excludeList_->Strings(i)), trimmed))
            return true;
    return false;
}

// Runs before-handler, attributes, after-handler in that order and returns false as soon as the
// component turns out to be freed, in which case the remaining steps are left out.
bool TLangReader::Apply(TComponent* component, XmlNode node)
{
    const QPointer<TComponent> alive(component);
    DoBeforeLoadComponent(component, node);
    if (!alive)
        return false;
    TReaderFactory::CreateReader(component, node)->ReadAll();
    if (!alive)
        return false;
    DoAfterLoadComponent(component, node);
    return !alive.isNull();
}

void TLangReader::DoAfterLoadComponent(TComponent* component, XmlNode node) { OnAfterLoadComponent(component, node); }

void TLangReader::DoBeforeLoadComponent(TComponent* component, XmlNode node) { OnBeforeLoadComponent(component, node); }

// ---- TLanguageController ----------------------------------------------------------------------

TLanguageController::TLanguageController(TComponent* AOwner)
    : TComponent(AOwner), xmlLines_(std::make_unique<TStringList>()),
      excludeControls_(std::make_unique<TStringList>())
{
    // Both lists report every change here, so editing their lines directly has the same effect as
    // assigning them through the setters.
    xmlLines_->OnChange = [this](TObject*) { XMLLinesChanged(); };
    excludeControls_->OnChange = [this](TObject*) { ExcludeControlsChanged(); };
}

TLanguageController::~TLanguageController()
{
    // The handlers capture this, so they are detached before the members are destroyed and a late
    // change cannot call into a half-destroyed controller.
    xmlLines_->OnChange = nullptr;
    excludeControls_->OnChange = nullptr;
}

// A document that was loaded but is empty counts as inactive.
bool TLanguageController::Active() const { return document_ && !document_->IsEmpty(); }

void TLanguageController::SetActive(bool value)
{
    // While the form description is being read, the file name or lines may not have arrived yet,
    // so the value is only stored and Loaded acts on it.
    if (ComponentState().testFlag(csLoading)) {
        streamedActive_ = value;
        return;
    }
    if (value == Active())
        return;
    if (value)
        Open();
    else
        Close();
}

void TLanguageController::Open()
{
    DoBeforeOpen();
    // The old document goes before the new one is loaded, so when loading raises, the controller
    // is left inactive and not showing stale texts.
    document_.reset();
    reader_.reset();
    std::shared_ptr<XmlDocument> document = LoadDocument();
    // The reader must be owned by a shared_ptr, because ReadComponent locks weak_from_this to
    // outlive a close made by a handler.
    auto reader = std::make_shared<TLangReader>(document);
    // The reader gets its own copy of the exclude list, which ExcludeControlsChanged keeps
    // current; the load handlers below are handed over only here.
    reader->ExcludeList()->Assign(excludeControls_.get());
    reader->OnBeforeLoadComponent = BeforeLoadComponent;
    reader->OnAfterLoadComponent = AfterLoadComponent;
    document_ = std::move(document);
    reader_ = std::move(reader);
    DoAfterOpen();
}

// XML text takes precedence over the file name, and having neither is an error. Parse errors are
// raised again as LanguageControllerError with their reason, while other exceptions pass through
// unchanged.
std::shared_ptr<XmlDocument> TLanguageController::LoadDocument() const
{
    const std::string text = xmlLines_->Text();
    if (text.empty() && fileName_.empty())
        throw LanguageControllerError(Format("Cannot Find File %s!", fileName_.c_str()));
    auto document = std::make_shared<XmlDocument>();
    try {
        if (!text.empty())
            document->LoadText(text);
        else
            document->LoadFile(fileName_);
    } catch (const EXmlParseError& error) {
        throw LanguageControllerError(error.Reason);
    }
    return document;
}

// A reader that a caller still holds keeps its document through shared ownership; only the
// controller lets go of both.
void TLanguageController::Close()
{
    DoBeforeClose();
    document_.reset();
    reader_.reset();
    DoAfterClose();
}

void TLanguageController::CloseIfOpen()
{
    // Not through SetActive: while the controller is read from a form description, a file name
    // read after Active must not undo the Active value waiting for Loaded.
    if (Active())
        Close();
}

void TLanguageController::SetFileName(const std::string& value)
{
    if (value == fileName_)
        return;
    fileName_ = value;
    // Clearing the lines may call XMLLinesChanged, which keeps the new file name because the text
    // is empty by then. That handler returns early while loading, so closing is also asked for
    // below.
    xmlLines_->Clear();
    CloseIfOpen();
}

void TLanguageController::SetXMLLines(const TStrings* value)
{
    if (value)
        xmlLines_->Assign(value);
    else
        xmlLines_->Clear();
}

void TLanguageController::XMLLinesChanged()
{
    // Lines read from a form description must not wipe out a file name read before them.
    if (ComponentState().testFlag(csLoading))
        return;
    // Text and file name exclude each other: new text drops the file name, just as SetFileName
    // clears the text.
    if (!xmlLines_->Text().empty())
        fileName_.clear();
    CloseIfOpen();
}

void TLanguageController::SetExcludeControls(const TStrings* value)
{
    if (value)
        excludeControls_->Assign(value);
    else
        excludeControls_->Clear();
}

void TLanguageController::ExcludeControlsChanged()
{
    if (reader_)
        reader_->ExcludeList()->Assign(excludeControls_.get());
}

// Raises unless the controller is active. Open and Close set and drop document and reader
// together, so an active controller has a reader to return.
std::shared_ptr<TLangReader> TLanguageController::Reader() const
{
    if (!Active())
        throw LanguageControllerError("No active LanguageController!");
    return reader_;
}

void TLanguageController::Loaded()
{
    // The inherited call must come first: it ends the loading state, and until then SetActive
    // would only store the value again.
    TComponent::Loaded();
    if (streamedActive_)
        SetActive(true);
}

void TLanguageController::DoAfterClose() { AfterClose(this); }

void TLanguageController::DoAfterOpen() { AfterOpen(this); }

void TLanguageController::DoBeforeClose() { BeforeClose(this); }

void TLanguageController::DoBeforeOpen() { BeforeOpen(this); }

// ---- TKvLangController ------------------------------------------------------------------------

TKvLangController::TKvLangController(TComponent* AOwner) : TLanguageController(AOwner) {}

// The path is built from DesignType as it stands now, and SetDesignTypeValue does not rebuild it,
// so DesignType has to be set first. Without a language folder the file name is just the package
// name and extension.
void TKvLangController::SetLangPackageName(const std::string& value)
{
    if (value == langPackageName_)
        return;
    langPackageName_ = value;
    SetFileName(GetLangFolder(designType_) + value + LangFileExtension);
}

// The range is checked before the cast so that the enumeration never holds a value other than its
// two.
void TKvLangController::SetDesignTypeValue(int value)
{
    if (value != dtClient && value != dtServer)
        throw EPropertyConvertError(IntToStr(value) + " is not a valid TDesignType");
    designType_ = static_cast<TDesignType>(value);
}

// ---- Shared helpers ---------------------------------------------------------------------------

std::string GetLangFolder(TDesignType designType)
{
    // dtServer reads the server settings, any other value the client's. The result is empty when
    // the code page has no language code or the folder does not exist.
    std::string basePath;
    std::string codePage;
    if (designType == dtServer) {
        const TTessaroIniS ini;
        basePath = ini.ServerPath();
        codePage = ini.UICodePage();
    } else {
        const TTessaroIniC ini;
        basePath = ini.ClientPath();
        codePage = ini.UICodePage();
    }
    const std::string code = LanguageCodeOf(codePage);
    if (code.empty())
        return {};
    // No separator is added after the base path, so it has to end with one: "/app/" with code page
    // "950" gives "/app/MultiLanguage/CHT/".
    const std::string folder = basePath + "MultiLanguage/" + code + "/";
    return DirectoryExists(folder) ? folder : std::string();
}

// Opens and searches the package file on each call, independently of any controller. A standard
// exception on the way, from the settings to the search, gives the default text.
std::string GetLangMessage(TDesignType designType, const std::string& packageName, const std::string& key,
                           const std::string& defaultText)
{
    try {
        const std::string fileName = GetLangFolder(designType) + packageName + LangFileExtension;
        if (!FileExists(fileName) || !IsElementName(key))
            return defaultText;
        XmlDocument document;
        document.TryLoadFile(fileName);
        // For the key "Hello" the query is "//Hello/@Msg", which finds the element at any depth.
        const XmlNode found =
            document.DocumentElement().SelectSingleNode(Format("//%s/@%s", key.c_str(), "Msg"));
        if (!found)
            return defaultText;
        // An attribute that exists but is empty gives an empty text, not the default.
        return found.Kind() == XmlNodeKind::Attribute ? found.Text() : std::string();
    } catch (const std::exception&) {
        return defaultText;
    }
}

// Uses the same assignment as the language files but gives only success or failure; the reason is
// dropped and not logged.
bool SetPropertyText(QObject* object, std::string_view path, std::string_view value)
{
    return AssignPropertyText(object, path, value).empty();
}

} // namespace kv
