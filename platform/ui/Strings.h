#pragma once
// TStrings, the platform's list of text lines with an object attached to each, and TStringList,
// the list kept in memory (optionally sorted, with change events). Lines compare ignoring case,
// letters of every script included. Controls keep their own TStrings descendants (a memo's Lines,
// a combo box's Items) that work on the control by overriding the storage operations.
#include "platform/ui/Classes.h"
#include "platform/ui/Events.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

/// A bad index or an operation the list refuses ("List index out of bounds (5)").
class EStringListError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EStringListError"; }
};

/// Ordering of two texts ignoring case (Unicode letters included): negative, 0, positive.
int AnsiCompareText(std::string_view a, std::string_view b);

class TStrings : public TPersistent {
    Q_OBJECT
public:
    explicit TStrings(QObject* parent = nullptr);

    // Storage: descendants keep the lines. Get, GetCount, Insert, Delete and Clear are required;
    // Put defaults to Delete + Insert keeping the object, the objects default to none.
    virtual std::string Get(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual void Put(int index, const std::string& text);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* object);
    /// Inserts a line before index (index == Count appends).
    virtual void Insert(int index, const std::string& text) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    int Count() const { return GetCount(); }
    std::string Strings(int index) const { return Get(index); }
    void SetStrings(int index, const std::string& text) { Put(index, text); }
    TObject* Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject* object) { PutObject(index, object); }

    /// Appends a line; returns its index.
    virtual int Add(const std::string& text);
    /// Appends a line with its object; returns its index.
    virtual int AddObject(const std::string& text, TObject* object);
    void InsertObject(int index, const std::string& text, TObject* object);
    /// Appends every line (with its object) of another list.
    void AddStrings(const TStrings& other);
    virtual void Exchange(int index1, int index2);
    /// Moves the line at curIndex (with its object) to newIndex.
    virtual void Move(int curIndex, int newIndex);

    /// The first line equal to text ignoring case, -1 if none.
    virtual int IndexOf(std::string_view text) const;
    /// The first line "name=..." whose name equals name ignoring case, -1 if none.
    int IndexOfName(std::string_view name) const;
    int IndexOfObject(const TObject* object) const;
    /// Whether both lists hold the same lines in the same order (case counts).
    bool Equals(const TStrings& other) const;

    /// All lines, each followed by CR LF.
    std::string Text() const;
    /// Replaces the lines by the text split at CR LF, CR or LF; a final break adds no line.
    void SetText(std::string_view text);
    /// The lines joined by ",", a line with blanks, control characters, commas or quotes in
    /// double quotes (quotes doubled); a single empty line is "\"\"".
    std::string CommaText() const;
    /// Replaces the lines by the items of the text: separated by commas or blanks, double
    /// quotes around an item keep its commas and blanks.
    void SetCommaText(std::string_view text);
    char Delimiter() const { return delimiter_; }
    void SetDelimiter(char value) { delimiter_ = value; }
    char QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char value) { quoteChar_ = value; }
    /// As CommaText with Delimiter and QuoteChar.
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);

    /// The part of line index before its first "=", empty when it has none.
    std::string Names(int index) const;
    /// The text after "name=" of the first line of that name; empty if none.
    std::string Values(std::string_view name) const;
    /// Sets the value of the line of that name, appending one if none; an empty value deletes it.
    void SetValues(std::string_view name, const std::string& value);
    /// The part of line index after its first "=".
    std::string ValueFromIndex(int index) const;

    /// Nested: only the outermost EndUpdate ends the update (SetUpdateState).
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    /// Copies another list's lines and objects; other persistent classes as TPersistent does.
    void Assign(const TPersistent* source) override;

protected:
    /// Told when the outermost update begins (true) and ends (false).
    virtual void SetUpdateState(bool updating);
    [[noreturn]] static void RaiseIndexError(int index);

private:
    std::string Joined(char delimiter, char quote) const;
    void SetJoined(std::string_view text, char delimiter, char quote);

    int updateCount_ = 0;
    char delimiter_ = ',';
    char quoteChar_ = '"';
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
/// A comparison for CustomSort: negative, 0 or positive as line index1 sorts before, with or
/// after line index2.
using TStringListSortCompare = std::function<int(TStringList& list, int index1, int index2)>;

class TStringList : public TStrings {
    Q_OBJECT
public:
    explicit TStringList(QObject* parent = nullptr);

    std::string Get(int index) const override;
    int GetCount() const override;
    void Put(int index, const std::string& text) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    /// On a sorted list: the sorted position, duplicates as Duplicates says (dupIgnore returns
    /// the existing line's index, dupError raises).
    int Add(const std::string& text) override;
    /// As Add, the line and its object in one change; an ignored duplicate keeps its object.
    int AddObject(const std::string& text, TObject* object) override;
    /// Raises EStringListError on a sorted list.
    void Insert(int index, const std::string& text) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;
    int IndexOf(std::string_view text) const override;

    bool Sorted() const { return sorted_; }
    /// Sorting a list that becomes sorted.
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates value) { duplicates_ = value; }
    /// On a sorted list: whether text is there, and index of it or of where it would go.
    bool Find(std::string_view text, int& index) const;
    virtual void Sort();
    void CustomSort(const TStringListSortCompare& compare);

    /// Fired before and after each change, unless an update is in progress (then once around
    /// the whole update).
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    void SetUpdateState(bool updating) override;

private:
    // The lines' texts lie end to end in one buffer and each line says where its text is, so
    // that adding a line allocates nothing of its own and inserting or sorting moves only
    // these small entries. Replaced and deleted texts stay in the buffer as unused bytes until
    // they make up half of it.
    struct Item {
        std::size_t Offset;
        std::size_t Length;
        TObject* Object;
    };
    void CheckIndex(int index) const;
    std::string_view LineText(int index) const;
    /// Copies text into the buffer; returns where it lies (Offset, Length).
    Item StoreText(std::string_view text, TObject* object);
    void ReleaseText(const Item& item);
    void CompactTexts();
    int AddItem(const std::string& text, TObject* object);
    void InsertItem(int index, const std::string& text, TObject* object);
    void QuickSort(int left, int right, const TStringListSortCompare& compare);

    std::vector<Item> items_;
    std::string texts_;
    std::size_t unusedBytes_ = 0;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

} // namespace kv
