#pragma once
// Language files: one XML document per form class, in the folder of the configured interface
// language, holding the captions, hints, item lists, column titles, fonts and any other
// published property of a form and of the components it owns, and message texts by key.
//
// A document's document element stands for the form it is applied to. Any other element whose
// name is a component's Name carries that component's values; it may stand anywhere, the first
// in document order wins, names match case-sensitively. Each attribute is one assignment: its
// name a property path, its value the text assigned. A message entry is an element named by its
// key with the text in its "Msg" attribute.
//
// Property paths are segments separated by ".": property names ("Font", "Caption") and indexed
// selectors, a name, "_" and a decimal index ("Items_3", "Columns_0"). "Items_2" sets line 2 of
// the component's string list Items (appending empty lines up to it), "Columns_1.Caption" a list
// view's column, "Items_4.Caption" a list view's item, "Items_7.Text" a tree node by absolute
// index, "Columns.Columns_1.Title.Caption" an item of a collection property. An index at or
// beyond the end of a collection, list view or tree view leaves the walk where it is, so the rest
// of the path applies to the object reached so far.
//
// A language file is outside input: an attribute that cannot be applied (no such property, a
// path through something that holds no object, a value the property does not take) is skipped
// and written to the log category "kv.lang"; the other attributes and components still apply.
//
// Where this differs from the original behaviour, on purpose: a string-list line index of
// MaxLanguageLineIndex or more is skipped instead of growing the list to it; a line past the end
// is set even on a memo, which keeps no empty last line (appending empty lines up to the index
// never got there); a load handler may free components or close the controller during a read
// (a freed component's read ends, its siblings are still read); a message key that is no XML
// name finds nothing instead of whatever the XPath engine makes of it; and only forms take the
// document element, as the runtime has no data modules.
#include "platform/ole/Variant.h"
#include "platform/os/Exception.h"
#include "platform/ui/Classes.h"
#include "platform/ui/Events.h"
#include "platform/ui/Strings.h"
#include "platform/xml/XmlDocument.h"
#include "support/TessaroINI.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kv {

/// A failure of the language controller: no document to open, a document that does not parse,
/// or the reader asked for while the controller is closed.
class LanguageControllerError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "LanguageControllerError"; }
};

/// Raised around the application of one element of a language document to one component.
using TLoadComponentEvent = TEvent<TComponent*, XmlNode>;

/// The highest string-list line a language file may set, plus one: lists of a form hold a few
/// dozen lines, and a memo rewrites all its text for every line added.
inline constexpr int MaxLanguageLineIndex = 1024;

/// The reader of one component and one element of a language document. Readers are shared
/// objects that live for one ReadAll; the element's document must outlive them.
class ILangRead {
public:
    virtual ~ILangRead() = default;

    virtual TComponent* Component() const = 0;
    virtual XmlNode Node() const = 0;
    virtual void SetComponent(TComponent* value) = 0;
    virtual void SetNode(XmlNode value) = 0;
    /// Applies one attribute: an integer selector (small, normal or byte) picks it by position,
    /// a text selector (narrow or wide) by name; any other selector, or one that picks nothing,
    /// applies nothing.
    virtual void ReadAttribute(const Variant& selector) = 0;
    /// Applies every attribute of the element, in document order.
    virtual void ReadAll() = 0;
};

using LangReadPtr = std::shared_ptr<ILangRead>;

/// The reader of any component: walks each attribute's property path and assigns its value.
class TComponentRead : public ILangRead {
public:
    TComponentRead(TComponent* component, XmlNode node);

    TComponent* Component() const override { return component_; }
    XmlNode Node() const override { return node_; }
    void SetComponent(TComponent* value) override { component_ = value; }
    void SetNode(XmlNode value) override { node_ = value; }
    void ReadAttribute(const Variant& selector) override;
    void ReadAll() override;

protected:
    /// Applies one attribute node to the component; failures are skipped and logged.
    virtual void ApplyAttribute(XmlNode attribute);

private:
    TComponent* component_;
    XmlNode node_;
};

/// The reader of a combo box: its selected item stays selected whatever the lines become.
class TCustomComboBoxRead : public TComponentRead {
public:
    using TComponentRead::TComponentRead;
    void ReadAll() override;
};

/// The reader of a data-aware combo box: its selected item stays selected, as for a combo box.
class TwwDBCustomComboBoxRead : public TComponentRead {
public:
    using TComponentRead::TComponentRead;
    void ReadAll() override;
};

class TReaderFactory {
public:
    /// The reader that fits the component: a data-aware combo box's, a combo box's or the
    /// general one.
    static LangReadPtr CreateReader(TComponent* component, XmlNode node);
};

/// Applies a language document to a component and everything it owns.
class TLangReader : public std::enable_shared_from_this<TLangReader> {
public:
    explicit TLangReader(std::shared_ptr<XmlDocument> document);
    virtual ~TLangReader();
    TLangReader(const TLangReader&) = delete;
    TLangReader& operator=(const TLangReader&) = delete;

    /// Applies the document to component: a form (the runtime has no data modules) first gets
    /// the document element's values; a named component not in ExcludeList gets the values of the first
    /// element of its name; then every component it owns is read the same way, in ownership
    /// order (excluded ones too: exclusion only keeps a component's own values). Elements are
    /// found in the document as it stands when the outermost call begins.
    virtual void ReadComponent(TComponent* component);

    /// Names whose components keep their values; compared trimmed and ignoring case.
    TStrings* ExcludeList() const { return excludeList_.get(); }
    const std::shared_ptr<XmlDocument>& Document() const { return document_; }

    TLoadComponentEvent OnBeforeLoadComponent;
    TLoadComponentEvent OnAfterLoadComponent;

protected:
    virtual void DoAfterLoadComponent(TComponent* component, XmlNode node);
    virtual void DoBeforeLoadComponent(TComponent* component, XmlNode node);

private:
    bool Excluded(std::string_view name) const;
    /// Handlers, reader, handlers; false when a handler freed the component.
    bool Apply(TComponent* component, XmlNode node);
    /// Finds the first element of each name once per outermost read: what "//" + name selects.
    void IndexElements();
    XmlNode FirstElement(const std::string& name) const;

    std::shared_ptr<XmlDocument> document_;
    std::unique_ptr<TStringList> excludeList_;
    std::unordered_map<std::string, XmlNode> firstElements_;
    int depth_ = 0;
};

/// Holds one language document, from a file or from lines in memory, and the reader that
/// applies it. Closed (no document, no reader) until Active is set; changing the file name,
/// the lines or (in TKvLangController) the package name closes it again.
class TLanguageController : public TComponent {
    Q_OBJECT
public:
    explicit TLanguageController(TComponent* AOwner);
    ~TLanguageController() override;

    /// Whether a document with a document element is loaded.
    bool Active() const;
    /// true opens: BeforeOpen, parse XMLLines when it holds text, else the file FileName, make
    /// the reader, AfterOpen; raises LanguageControllerError when there is nothing to open or
    /// the document does not parse (the controller stays closed). false closes: BeforeClose,
    /// release document and reader, AfterClose. Writing the value Active reads does nothing;
    /// while the controller is read from a form description the value waits for Loaded.
    void SetActive(bool value);

    const std::string& FileName() const { return fileName_; }
    /// A different name is stored, XMLLines cleared and the controller closed.
    void SetFileName(const std::string& value);
    /// A document held in memory. Any change closes the controller, and text in it clears
    /// FileName.
    TStrings* XMLLines() const { return xmlLines_.get(); }
    void SetXMLLines(const TStrings* value);

    /// Components whose own values the reader leaves alone; changes reach an open reader.
    TStrings* ExcludeControls() const { return excludeControls_.get(); }
    /// Copies the list; none clears it.
    void SetExcludeControls(const TStrings* value);

    /// The reader of the open document. The reader stays alive while a caller holds it, even
    /// when a load handler closes the controller. Raises LanguageControllerError
    /// "No active LanguageController!" while closed.
    std::shared_ptr<TLangReader> Reader() const;

    TNotifyEvent BeforeOpen;
    TNotifyEvent AfterOpen;
    TNotifyEvent BeforeClose;
    TNotifyEvent AfterClose;
    /// Copied into the reader when the controller opens.
    TLoadComponentEvent BeforeLoadComponent;
    TLoadComponentEvent AfterLoadComponent;

    /// Opens now when Active was read as true from the form description.
    void Loaded() override;

protected:
    virtual void DoAfterClose();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoBeforeOpen();

private:
    void Open();
    void Close();
    void CloseIfOpen();
    std::shared_ptr<XmlDocument> LoadDocument() const;
    void XMLLinesChanged();
    void ExcludeControlsChanged();

    std::string fileName_;
    std::unique_ptr<TStringList> xmlLines_;
    std::unique_ptr<TStringList> excludeControls_;
    std::shared_ptr<XmlDocument> document_;
    std::shared_ptr<TLangReader> reader_;
    bool streamedActive_ = false;
};

/// The language controller every in-house form carries as "LangController": the file is the
/// language file of a package (a form class name) in the language folder of the client or the
/// server configuration.
class TKvLangController : public TLanguageController {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(kv::TNotifyEvent BeforeOpen MEMBER BeforeOpen)
    Q_PROPERTY(kv::TNotifyEvent AfterOpen MEMBER AfterOpen)
    Q_PROPERTY(kv::TNotifyEvent BeforeClose MEMBER BeforeClose)
    Q_PROPERTY(kv::TNotifyEvent AfterClose MEMBER AfterClose)
    Q_PROPERTY(kv::TLoadComponentEvent BeforeLoadComponent MEMBER BeforeLoadComponent)
    Q_PROPERTY(kv::TLoadComponentEvent AfterLoadComponent MEMBER AfterLoadComponent)
    Q_PROPERTY(kv::TStrings* ExcludeControls READ ExcludeControls WRITE SetExcludeControls)
    Q_PROPERTY(std::string LangPackageName READ LangPackageName WRITE SetLangPackageName)
    Q_PROPERTY(int DesignType READ DesignTypeValue WRITE SetDesignTypeValue)
    Q_CLASSINFO("DesignType", "TDesignType")
public:
    explicit TKvLangController(TComponent* AOwner);

    const std::string& LangPackageName() const { return langPackageName_; }
    /// A different name is stored and FileName becomes GetLangFolder(DesignType) + name +
    /// ".Lng" (closing the controller when that changes the file name).
    void SetLangPackageName(const std::string& value);
    TDesignType DesignType() const { return designType_; }
    void SetDesignType(TDesignType value) { designType_ = value; }

private:
    // The published form of DesignType: an integer with the identifiers dtClient and dtServer.
    int DesignTypeValue() const { return designType_; }
    void SetDesignTypeValue(int value);

    std::string langPackageName_;
    TDesignType designType_ = dtClient;
};

/// The language folder of the configuration: base path + "MultiLanguage/" + language code + "/",
/// the base path being ClientPath (dtClient) or ServerPath (dtServer) and the code "CHS", "CHT"
/// or "ENG" for the interface code page "936", "950" or "437". Empty for any other code page and
/// when the folder does not exist. Reads the configuration on every call.
std::string GetLangFolder(TDesignType designType);

/// The "Msg" attribute of the first element named key in the language file of the package; an
/// element without one gives "". defaultText when the folder, the file or the key is missing or
/// the file cannot be read. Never raises.
std::string GetLangMessage(TDesignType designType, const std::string& packageName, const std::string& key,
                           const std::string& defaultText);

/// Assigns a text to a published property of object ("Caption", "Font.Name"): integers take a
/// number or an identifier of their type ("clRed", "GB2312_CHARSET"), enumerations and sets
/// their (trimmed) texts ("taCenter", "[fsBold]"). False, with nothing raised, when the path
/// names no property or the value does not fit.
bool SetPropertyText(QObject* object, std::string_view path, std::string_view value);

} // namespace kv

KV_DECLARE_EVENT(kv::TLoadComponentEvent)
