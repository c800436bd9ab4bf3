/*
 * Keeps ordered lists of text lines with an optional object pointer per line. TStrings builds its
 * text, comma, name=value, moving and copying operations from a few virtual storage calls, so
 * descendants that store lines elsewhere get them too. TStringList holds small entries that point
 * into one shared character buffer, which it compacts as texts are dropped. Its sorted mode finds
 * lines by binary search and so relies on AnsiCompareText order. Its mutations call Changing
 * before touching the data and Changed afterwards, and BeginUpdate and EndUpdate fold a group of
 * them into one pair of events.
 */
#include "platform/ui/Strings.h"

#include <QtCore/QString>

#include <algorithm>

namespace kv {

namespace {

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// The order of the texts when it shows in their leading ASCII parts: case folding maps ASCII
/// letters to their lower case and leaves other ASCII characters alone, so a difference there,
/// or one text ending inside it, decides as folding both whole texts would. False when a
/// non-ASCII byte comes first.
bool CompareAsciiPrefix(std::string_view a, std::string_view b, int& order)
{
    // Only the part both texts have is scanned; when it matches, the shorter text sorts first.
    // "abc" against "ABCD" gives -1, and so does "ab" against "abé", since the é lies past the
    // common length.
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // The casts matter where char is signed: a UTF-8 byte such as 0xC3 would be negative there
        // and pass as ASCII.
        if (static_cast<unsigned char>(a[i]) >= 0x80 || static_cast<unsigned char>(b[i]) >= 0x80)
            return false;
        const char x = AsciiLower(a[i]);
        const char y = AsciiLower(b[i]);
        if (x != y) {
            // Comparing the lower-case forms settles where punctuation goes: '_' (95) sorts before
            // "B", folded to 'b' (98), although the raw 'B' (66) would come first.
            order = x < y ? -1 : 1;
            return true;
        }
    }
    order = a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    return true;
}

} // namespace

// Tries the cheap answers first: identical bytes, then a decision within the ASCII prefix. Just
// the remaining pairs, such as "é" and "É", pay for two QString conversions. Callers may rely on
// the sign of the result but not on its size.
int AnsiCompareText(std::string_view a, std::string_view b)
{
    if (a == b)
        return 0;
    int order = 0;
    if (CompareAsciiPrefix(a, b, order))
        return order;
    // The length is passed explicitly because a string_view need not end in a null character.
    const QString left = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
    const QString right = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
    return left.compare(right, Qt::CaseInsensitive);
}

namespace {

bool IsBlank(char c)
{
    // Bytes of multi-byte UTF-8 characters don't count as blanks: they are negative where char is
    // signed and above ' ' where it is not.
    return c >= 1 && c <= ' ';
}

} // namespace

// TStrings

TStrings::TStrings(QObject* parent) : TPersistent(parent) {}

void TStrings::RaiseIndexError(int index)
{
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStrings::Put(int index, const std::string& text)
{
    // The object must be read before Delete, which removes it together with the line.
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, text, object);
}

TObject* TStrings::GetObject(int) const
{
    return nullptr;
}

// A descendant that doesn't override this silently drops the objects passed to AddObject and
// InsertObject.
void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const std::string& text)
{
    const int index = GetCount();
    Insert(index, text);
    return index;
}

int TStrings::AddObject(const std::string& text, TObject* object)
{
    const int index = Add(text);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const std::string& text, TObject* object)
{
    Insert(index, text);
    PutObject(index, object);
}

void TStrings::AddStrings(const TStrings& other)
{
    BeginUpdate();
    // Lines go through the virtual AddObject, so a sorted TStringList places them by its own order
    // and applies its Duplicates setting instead of appending.
    for (int i = 0; i < other.Count(); ++i)
        AddObject(other.Get(i), other.GetObject(i));
    EndUpdate();
}

void TStrings::Exchange(int index1, int index2)
{
    BeginUpdate();
    // Both the text and the object of index1 are saved first, because the next two calls overwrite
    // them.
    const std::string text = Get(index1);
    TObject* object = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, text);
    PutObject(index2, object);
    EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    BeginUpdate();
    const std::string text = Get(curIndex);
    TObject* object = GetObject(curIndex);
    Delete(curIndex);
    // newIndex counts positions after the removal: moving 0 to 2 in a, b, c first leaves b, c and
    // then gives b, c, a.
    InsertObject(newIndex, text, object);
    EndUpdate();
}

int TStrings::IndexOf(std::string_view text) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (AnsiCompareText(Get(i), text) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const std::string line = Get(i);
        const size_t equals = line.find('=');
        // A line without "=" is skipped, even when the whole line equals name.
        if (equals != std::string::npos && AnsiCompareText(std::string_view(line).substr(0, equals), name) == 0)
            return i;
    }
    return -1;
}

// Compares pointers, so passing null finds the first line that has no object.
int TStrings::IndexOfObject(const TObject* object) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

// Compares the exact bytes of the lines, unlike IndexOf; the attached objects are not considered.
bool TStrings::Equals(const TStrings& other) const
{
    if (GetCount() != other.GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i)
        if (Get(i) != other.Get(i))
            return false;
    return true;
}

std::string TStrings::Text() const
{
    std::string result;
    for (int i = 0; i < GetCount(); ++i) {
        result += Get(i);
        result += "\r\n";
    }
    return result;
}

void TStrings::SetText(std::string_view text)
{
    BeginUpdate();
    Clear();
    size_t pos = 0;
    while (pos < text.size()) {
        // Finds the nearest CR or LF; the steps after Add then take CR LF as one break.
        // "a\r\n\r\nb\n" gives "a", "" and "b": the second break directly follows the first and so
        // yields an empty line, while the last one ends the text.
        const size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            Add(std::string(text.substr(pos)));
            break;
        }
        Add(std::string(text.substr(pos, end - pos)));
        pos = end;
        if (text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    EndUpdate();
}

std::string TStrings::Joined(char delimiter, char quote) const
{
    // A single empty line would otherwise join to an empty text, which SetJoined reads back as no
    // lines at all. Several empty lines need no such help, because their delimiters show them: two
    // of them give ",".
    if (GetCount() == 1 && Get(0).empty())
        return std::string(2, quote);
    std::string result;
    for (int i = 0; i < GetCount(); ++i) {
        const std::string line = Get(i);
        bool needsQuotes = false;
        for (char c : line)
            if ((c >= 0 && c <= ' ') || c == quote || c == delimiter)
                needsQuotes = true;
        if (i > 0)
            result += delimiter;
        if (!needsQuotes) {
            result += line;
            continue;
        }
        // Inner quotes are doubled so that SetJoined can tell them from the closing one. With ','
        // and '"', the line say "hi" becomes "say ""hi""".
        result += quote;
        for (char c : line) {
            result += c;
            if (c == quote)
                result += quote;
        }
        result += quote;
    }
    return result;
}

void TStrings::SetJoined(std::string_view text, char delimiter, char quote)
{
    BeginUpdate();
    Clear();
    size_t pos = 0;
    const auto skipBlanks = [&] {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
    };
    skipBlanks();
    while (pos < text.size()) {
        std::string item;
        if (text[pos] == quote) {
            // A quoted item runs to the next single quote character; doubled ones stand for one.
            ++pos;
            // If the closing quote is missing, the item takes the rest of the text, blanks and
            // delimiters included.
            while (pos < text.size()) {
                if (text[pos] == quote) {
                    if (pos + 1 < text.size() && text[pos + 1] == quote) {
                        item += quote;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                item += text[pos++];
            }
        } else {
            const size_t start = pos;
            while (pos < text.size() && !(text[pos] >= 0 && text[pos] <= ' ') && text[pos] != delimiter)
                ++pos;
            item.assign(text.substr(start, pos - start));
        }
        // Empty items are added too, so "a,,b" gives "a", "" and "b": the second comma ends an
        // item that has no characters.
        Add(item);
        skipBlanks();
        if (pos < text.size() && text[pos] == delimiter) {
            // A delimiter as the very last character stands for one more empty line, which the
            // loop would not reach since pos is then at the end: "a,b," gives three lines.
            if (pos + 1 == text.size())
                Add(std::string());
            ++pos;
            skipBlanks();
        }
    }
    EndUpdate();
}

std::string TStrings::CommaText() const
{
    return Joined(',', '"');
}

void TStrings::SetCommaText(std::string_view text)
{
    SetJoined(text, ',', '"');
}

std::string TStrings::DelimitedText() const
{
    return Joined(delimiter_, quoteChar_);
}

void TStrings::SetDelimitedText(std::string_view text)
{
    SetJoined(text, delimiter_, quoteChar_);
}

std::string TStrings::Names(int index) const
{
    const std::string line = Get(index);
    const size_t equals = line.find('=');
    return equals == std::string::npos ? std::string() : line.substr(0, equals);
}

std::string TStrings::Values(std::string_view name) const
{
    const int index = IndexOfName(name);
    // An absent name and a line "name=" both give an empty text; IndexOfName tells them apart.
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStrings::SetValues(std::string_view name, const std::string& value)
{
    const int index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    // The whole line is rebuilt, so an existing line found ignoring case takes over the spelling
    // of name given here.
    const std::string line = std::string(name) + "=" + value;
    if (index < 0)
        Add(line);
    else
        Put(index, line);
}

std::string TStrings::ValueFromIndex(int index) const
{
    const std::string line = Get(index);
    const size_t equals = line.find('=');
    // Splits at the first "=", so a value may contain more of them: "a=b=c" has the value "b=c".
    return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

void TStrings::BeginUpdate()
{
    // The notification comes before the count goes up because TStringList::Changing fires its
    // event just while UpdateCount is 0. EndUpdate mirrors this by lowering the count first.
    // Swapping either order would lose the event.
    if (updateCount_ == 0)
        SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored, so the count can't go negative.
    if (updateCount_ > 0 && --updateCount_ == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

void TStrings::Assign(const TPersistent* source)
{
    const auto* other = qobject_cast<const TStrings*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Without this check, Clear would empty the source before it is copied.
    if (other == this)
        return;
    BeginUpdate();
    Clear();
    AddStrings(*other);
    EndUpdate();
}

// TStringList

TStringList::TStringList(QObject* parent) : TStrings(parent) {}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        RaiseIndexError(index);
}

// Doesn't check the index, so callers must pass a valid one. The view points into texts_ and is
// invalid once text is stored or the buffer is compacted.
std::string_view TStringList::LineText(int index) const
{
    const Item& item = items_[static_cast<std::size_t>(index)];
    return std::string_view(texts_).substr(item.Offset, item.Length);
}

TStringList::Item TStringList::StoreText(std::string_view text, TObject* object)
{
    const Item item{texts_.size(), text.size(), object};
    texts_.append(text);
    return item;
}

// The entry must already be gone from items_ or replaced there, because compaction copies the text
// of each entry still listed. With 10 bytes stored, 5 unused ones are tolerated and a sixth
// triggers it.
void TStringList::ReleaseText(const Item& item)
{
    unusedBytes_ += item.Length;
    if (unusedBytes_ > texts_.size() / 2)
        CompactTexts();
}

void TStringList::CompactTexts()
{
    std::string kept;
    // The buffer size always equals the live lengths plus unusedBytes_, so this reserves exactly
    // what the loop appends.
    kept.reserve(texts_.size() - unusedBytes_);
    for (Item& item : items_) {
        const std::size_t offset = kept.size();
        // Copies from the old offset, which is therefore replaced after the append. The texts end
        // up in list order.
        kept.append(texts_, item.Offset, item.Length);
        item.Offset = offset;
    }
    texts_ = std::move(kept);
    unusedBytes_ = 0;
}

std::string TStringList::Get(int index) const
{
    CheckIndex(index);
    return std::string(LineText(index));
}

int TStringList::GetCount() const
{
    return static_cast<int>(items_.size());
}

void TStringList::Put(int index, const std::string& text)
{
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted string list");
    CheckIndex(index);
    Changing();
    Item& item = items_[static_cast<std::size_t>(index)];
    // The old entry is copied so that its length can be released after the new text has taken its
    // place.
    const Item old = item;
    item = StoreText(text, old.Object);
    ReleaseText(old);
    Changed();
}

TObject* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].Object;
}

// Allowed on a sorted list, since the object plays no part in the order.
void TStringList::PutObject(int index, TObject* object)
{
    CheckIndex(index);
    Changing();
    items_[static_cast<std::size_t>(index)].Object = object;
    Changed();
}

int TStringList::Add(const std::string& text)
{
    return AddItem(text, nullptr);
}

int TStringList::AddObject(const std::string& text, TObject* object)
{
    return AddItem(text, object);
}

int TStringList::AddItem(const std::string& text, TObject* object)
{
    int index = static_cast<int>(items_.size());
    // On a sorted list, Find sets index to the insertion point even when it finds nothing;
    // otherwise index stays at the end. An ignored or refused duplicate leaves before InsertItem,
    // so no events fire for it.
    if (sorted_ && Find(text, index)) {
        if (duplicates_ == dupIgnore)
            return index;
        if (duplicates_ == dupError)
            throw EStringListError("String list does not allow duplicates");
    }
    InsertItem(index, text, object);
    return index;
}

void TStringList::Insert(int index, const std::string& text)
{
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted string list");
    if (index < 0 || index > GetCount())
        RaiseIndexError(index);
    InsertItem(index, text, nullptr);
}

void TStringList::InsertItem(int index, const std::string& text, TObject* object)
{
    Changing();
    if (static_cast<std::size_t>(index) == items_.size())
        items_.push_back(StoreText(text, object));
    else
        items_.insert(items_.begin() + index, StoreText(text, object));
    Changed();
}

// Drops the object pointer without deleting the object, as Clear does; the list doesn't own its
// objects.
void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    const Item old = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    ReleaseText(old);
    Changed();
}

void TStringList::Clear()
{
    // An empty list fires no events. It has no text to free either: deleting the last line makes
    // all stored bytes unused, and ReleaseText then compacts them away.
    if (items_.empty())
        return;
    Changing();
    items_.clear();
    texts_ = std::string();
    unusedBytes_ = 0;
    Changed();
}

void TStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
    Changed();
}

int TStringList::IndexOf(std::string_view text) const
{
    if (sorted_) {
        int index = -1;
        return Find(text, index) ? index : -1;
    }
    for (int i = 0; i < GetCount(); ++i)
        if (AnsiCompareText(LineText(i), text) == 0)
            return i;
    return -1;
}

// Binary search for the first line not less than text, which is also the insertion point: "bb" in
// "a", "c" gives 1. With dupAccept it goes on left after a match to reach the first equal line; in
// "b", "b", "b" that is 0.
bool TStringList::Find(std::string_view text, int& index) const
{
    bool found = false;
    int low = 0;
    int high = GetCount() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = AnsiCompareText(LineText(middle), text);
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (order == 0) {
                found = true;
                if (duplicates_ != dupAccept)
                    low = middle;
            }
        }
    }
    index = low;
    return found;
}

void TStringList::SetSorted(bool value)
{
    if (value == sorted_)
        return;
    if (value)
        Sort();
    sorted_ = value;
}

void TStringList::Sort()
{
    CustomSort([](TStringList& list, int index1, int index2) {
        return AnsiCompareText(list.LineText(index1), list.LineText(index2));
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    // A sorted list is left alone, since another order would break the binary search in Find.
    if (sorted_ || GetCount() < 2)
        return;
    Changing();
    QuickSort(0, GetCount() - 1, compare);
    Changed();
}

// The platform's quick sort, so that lines that compare equal end in the same order as there.
void TStringList::QuickSort(int left, int right, const TStringListSortCompare& compare)
{
    int i = 0;
    do {
        i = left;
        int j = right;
        // The pivot is an index, not a copy, because compare takes line indexes. When a swap moves
        // the pivot line, the index has to follow it. For c, a, b the pivot is 1 ("a"); swapping 0
        // and 1 gives a, c, b and moves the pivot to 0.
        int pivot = (left + right) / 2;
        do {
            while (compare(*this, i, pivot) < 0)
                ++i;
            while (compare(*this, j, pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(items_[static_cast<std::size_t>(i)], items_[static_cast<std::size_t>(j)]);
                if (pivot == i)
                    pivot = j;
                else if (pivot == j)
                    pivot = i;
                ++i;
                --j;
            }
        } while (i <= j);
        // Recurses into the left part and loops on for the right one.
        if (left < j)
            QuickSort(left, j, compare);
        left = i;
    } while (i < right);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0)
        OnChange(this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0)
        OnChanging(this);
}

// Runs while UpdateCount is 0 at both ends of an update, so the events get through; they fire even
// if nothing changed in between.
void TStringList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

} // namespace kv
