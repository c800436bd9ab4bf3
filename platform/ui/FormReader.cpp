/*
 * Builds up an existing root component from textual form descriptions: sets its properties,
 * creates its child components and connects them. A scanner delivers one token at a time, a
 * recursive-descent parser turns each assignment into a value, and that value is applied before
 * the next assignment is read. References to components are queued instead, since their target may
 * appear later or in another description. Read has to run once per class level, base class first,
 * and Finish once after the last; ReadComponentResources does both by walking the root's class
 * chain. State carries the queue, the components read and the level count from one Read to the
 * next.
 */
#include "platform/ui/FormReader.h"

#include "platform/os/StrUtils.h"
#include "platform/ui/Collection.h"
#include "platform/ui/Strings.h"
#include "platform/ui/TypInfo.h"

#include <QtCore/QFile>

#include <unordered_set>
#include <vector>

namespace kv {

// The base class is initialised before the members, so the message is built from fileName before
// FileName takes its contents. A message reads like "x.dfm(12): '=' expected".
EReadError::EReadError(std::string fileName, int line, std::string name, const std::string& reason)
    : Exception(fileName + "(" + std::to_string(line) + "): " + reason), FileName(std::move(fileName)),
      Line(line), Name(std::move(name))
{
}

std::string FormResourcePath(std::string_view className)
{
    return ":/forms/" + std::string(className) + ".dfm";
}

namespace {

// Scanning

enum class Tok { End, Ident, String, Integer, Float, Symbol };

// A minus sign is scanned as a symbol of its own, so a number token holds the magnitude alone. The
// parser joins the two, which lets -9223372036854775808 through although 9223372036854775808 by
// itself is refused.
struct Token {
    Tok Kind = Tok::End;
    std::string Text;       // identifier, string part, symbol, number as written
    uint64_t Magnitude = 0; // integer without its sign
    bool Hexadecimal = false;
    double Float = 0;
    int Line = 1;
};

bool IsIdentStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The leading byte tells the length of the sequence and each following byte carries six bits. Code
// 233 (0xE9) becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Splits the text into tokens, with the current one ready as soon as the constructor returns. It
// keeps a view of the text and a reference to the file name, so both have to outlive it.
class Scanner {
public:
    Scanner(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) { Next(); }

    const Token& Current() const { return current_; }

    [[noreturn]] void Fail(const std::string& name, const std::string& reason) const
    {
        throw EReadError(fileName_, current_.Line, name, reason);
    }

    void Next()
    {
        SkipBlanks();
        // A fresh token drops the number and flags of the one before, and its default kind is End,
        // so returning at the end of the text is enough. The line is taken after the blanks, where
        // the token really starts.
        current_ = Token{};
        current_.Line = line_;
        if (pos_ >= text_.size())
            return;
        const char c = text_[pos_];
        if (IsIdentStart(c)) {
            const size_t start = pos_;
            while (pos_ < text_.size() && (IsIdentStart(text_[pos_]) || IsDigit(text_[pos_])))
                ++pos_;
            current_.Kind = Tok::Ident;
            current_.Text = text_.substr(start, pos_ - start);
        } else if (c == '\'' || c == '#') {
            ScanString();
        } else if (IsDigit(c) || c == '$') {
            ScanNumber();
        } else {
            // Any other character becomes a symbol of one character, even one the grammar doesn't
            // know; the parser refuses it where it doesn't fit. Dots in names arrive this way and
            // are joined by DottedIdent.
            ++pos_;
            current_.Kind = Tok::Symbol;
            current_.Text = std::string(1, c);
        }
    }

    /// The hexadecimal digits up to "}" as bytes; the scanner stands after the "}". Errors name
    /// the line reached.
    std::vector<uint8_t> ReadBinary()
    {
        // Works on the raw characters behind the "{", so it has to be called while "{" is still
        // the current token. Calling Next first would scan the leading digits as a number or an
        // identifier and lose them here.
        std::vector<uint8_t> bytes;
        std::string digits;
        while (pos_ < text_.size() && text_[pos_] != '}') {
            const char c = text_[pos_++];
            if (c == '\n')
                ++line_;
            // Digits are gathered before they are paired, so blanks and line breaks may fall
            // anywhere, even inside a byte. The test for c >= 0 refuses bytes from 0x80 up where
            // char is signed.
            if (IsHexDigit(c))
                digits += c;
            else if (!(c >= 0 && c <= ' '))
                throw EReadError(fileName_, line_, "{", "Invalid binary data");
        }
        if (pos_ >= text_.size())
            throw EReadError(fileName_, line_, "{", "Binary data without end");
        ++pos_;
        // Two digits make a byte, so "0A1F" gives 0x0A and 0x1F; an odd count would leave half a
        // byte over.
        if (digits.size() % 2 != 0)
            throw EReadError(fileName_, line_, "{", "Invalid binary data");
        for (size_t i = 0; i < digits.size(); i += 2)
            bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
        // Makes the token after the "}" current, which is why the caller doesn't advance again.
        Next();
        return bytes;
    }

private:
    void SkipBlanks()
    {
        // Control characters count as blanks along with the space. Where char is signed, bytes of
        // UTF-8 sequences are negative, and the first comparison keeps them from being skipped.
        while (pos_ < text_.size() && text_[pos_] >= 0 && text_[pos_] <= ' ') {
            if (text_[pos_] == '\n')
                ++line_;
            ++pos_;
        }
    }

    // A run of quoted parts and #nnn character codes with nothing between them.
    void ScanString()
    {
        // 'Gr'#252'n' is thus one token holding "Grün". A blank ends the run; parts written apart
        // or on further lines need a "+" and are joined by ParseString.
        std::string value;
        while (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) {
            if (text_[pos_] == '#')
                ScanCharCode(value);
            else
                ScanQuoted(value);
        }
        current_.Kind = Tok::String;
        current_.Text = std::move(value);
    }

    void ScanQuoted(std::string& value)
    {
        ++pos_;
        for (;;) {
            // A string can't cross a line end, so a forgotten quote is reported on the line where
            // the string starts instead of swallowing the lines below.
            if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r')
                Fail("'", "Unterminated string");
            if (text_[pos_] == '\'') {
                // Two quotes in a row stand for one quote in the text: 'It''s' gives It's. For ''
                // the opening quote is already skipped, so the second is seen alone and closes an
                // empty string.
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                    value += '\'';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return;
            }
            value += text_[pos_++];
        }
    }

    void ScanCharCode(std::string& value)
    {
        ++pos_;
        const size_t start = pos_;
        while (pos_ < text_.size() && IsDigit(text_[pos_]))
            ++pos_;
        // Seven digits are enough for the highest code point, 1114111, and keep std::stol from
        // overflowing before the range check below.
        if (start == pos_ || pos_ - start > 7)
            Fail("#", "Invalid character code");
        const long code = std::stol(std::string(text_.substr(start, pos_ - start)));
        if (code > 0x10FFFF)
            Fail("#", "Invalid character code");
        AppendUtf8(value, static_cast<uint32_t>(code));
    }

    void ScanNumber()
    {
        const size_t start = pos_;
        if (text_[pos_] == '$') {
            ++pos_;
            while (pos_ < text_.size() && IsHexDigit(text_[pos_]))
                ++pos_;
            // Sixteen digits fill 64 bits exactly, so with this limit std::stoull can neither
            // overflow nor find an empty string. The text keeps its "$" for error messages.
            const std::string digits(text_.substr(start + 1, pos_ - start - 1));
            current_.Text = text_.substr(start, pos_ - start);
            if (digits.empty() || digits.size() > 16)
                Fail(current_.Text, "Invalid number");
            current_.Kind = Tok::Integer;
            current_.Magnitude = std::stoull(digits, nullptr, 16);
            current_.Hexadecimal = true;
            return;
        }
        bool real = false;
        while (pos_ < text_.size() && IsDigit(text_[pos_]))
            ++pos_;
        // The point belongs to the number only when a digit follows it; otherwise the number ends
        // here as an integer and the point becomes the next symbol.
        if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsDigit(text_[pos_ + 1])) {
            real = true;
            ++pos_;
            while (pos_ < text_.size() && IsDigit(text_[pos_]))
                ++pos_;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            // Looks ahead with a separate index, so pos_ moves only once a digit of the exponent
            // is found. "1e5" is read as a float; in "1e" the letter stays behind and the check
            // below refuses it.
            size_t at = pos_ + 1;
            if (at < text_.size() && (text_[at] == '+' || text_[at] == '-'))
                ++at;
            if (at < text_.size() && IsDigit(text_[at])) {
                real = true;
                pos_ = at;
                while (pos_ < text_.size() && IsDigit(text_[pos_]))
                    ++pos_;
            }
        }
        const std::string number(text_.substr(start, pos_ - start));
        current_.Text = number;
        // Without this check "12abc" would fall apart into a number and an identifier, and the
        // error would turn up later in a less obvious place.
        if (pos_ < text_.size() && IsIdentStart(text_[pos_]))
            Fail(number, "Invalid number");
        // The conversions throw standard exceptions when a number is out of range, such as 1e999
        // or an integer above 18446744073709551615. They are turned into a read error that names
        // the line.
        try {
            if (real) {
                current_.Kind = Tok::Float;
                current_.Float = std::stod(number);
            } else {
                current_.Kind = Tok::Integer;
                current_.Magnitude = std::stoull(number);
            }
        } catch (const std::exception&) {
            Fail(number, "Invalid number");
        }
    }

    std::string_view text_;
    const std::string& fileName_;
    size_t pos_ = 0;
    int line_ = 1;
    Token current_;
};

// The deepest nesting of objects, lists and collections a description may have, the root
// object counting as the first level. Real forms stay far below it; the reader recurses once a
// level, so a limit keeps a malformed description from exhausting the stack.
constexpr int kMaxNesting = 64;

// Values

struct Assignment;

// Kind tells which of the other members is filled; the rest keep their defaults. Lists and
// collections nest through the vectors, which may be declared while their element type is still
// incomplete.
struct Value {
    enum Kinds { String, Integer, Float, Ident, Set, List, Collection, Binary } Kind = String;
    std::string Text;                        // string, identifier
    int64_t Number = 0;
    double Real = 0;
    std::vector<std::string> Names;          // set members
    std::vector<Value> Items;                // list
    std::vector<std::vector<Assignment>> Elements;  // collection items
    std::vector<uint8_t> Bytes;
};

// Path may be dotted, as in Font.Name. Line is where the path starts, since by the time the value
// is applied the scanner has already moved past it.
struct Assignment {
    std::string Path;
    kv::Value Value;
    int Line = 0;
};

// A property waiting for its component. It carries its own file name and line because it is
// resolved after the last description, when the State's file name may be that of another one.
struct Reference {
    QObject* Holder;
    std::string Property;
    std::string Target;
    std::string FileName;
    int Line;
};

QObject* FindReferenced(TComponent* root, std::string_view name)
{
    // The root is compared by itself first, so a component may refer to the form that contains it.
    if (SameText(root->Name(), name))
        return root;
    return root->FindComponent(name);
}

} // namespace

// What the reader keeps between calls. Loaded, Marked and References grow over the descriptions
// until Finish empties them, while In and FileName belong to the description being read. Levels
// counts the descriptions completed and decides whether the next must start with "object" or
// "inherited".
struct TFormReader::State {
    TComponent* Root;
    std::vector<TComponent*> Loaded;       // in the order read
    std::unordered_set<TComponent*> Marked; // the same, to look up
    std::vector<Reference> References;
    int Levels = 0;
    int Depth = 0; // objects, lists and collections entered

    // Per description
    Scanner* In = nullptr;
    std::string FileName;

    // For errors found after parsing has moved on, where the caller remembered the line. In->Fail
    // names the line of the current token instead.
    [[noreturn]] void Fail(int line, const std::string& name, const std::string& reason) const
    {
        throw EReadError(FileName, line, name, reason);
    }

    bool IsSymbol(const char* symbol) const
    {
        return In->Current().Kind == Tok::Symbol && In->Current().Text == symbol;
    }

    void Expect(const char* symbol)
    {
        if (!IsSymbol(symbol))
            In->Fail(In->Current().Text, std::string("'") + symbol + "' expected");
        In->Next();
    }

    std::string ExpectIdent(const char* what)
    {
        if (In->Current().Kind != Tok::Ident)
            In->Fail(In->Current().Text, std::string(what) + " expected");
        std::string ident = In->Current().Text;
        In->Next();
        return ident;
    }

    std::string DottedIdent(const char* what)
    {
        std::string ident = ExpectIdent(what);
        while (IsSymbol(".")) {
            In->Next();
            ident += "." + ExpectIdent(what);
        }
        return ident;
    }

    bool AtKeyword(const char* keyword) const
    {
        return In->Current().Kind == Tok::Ident && SameText(In->Current().Text, keyword);
    }

    // A string: its parts joined with "+".
    std::string ParseString()
    {
        std::string text = In->Current().Text;
        In->Next();
        while (IsSymbol("+")) {
            In->Next();
            if (In->Current().Kind != Tok::String)
                In->Fail("+", "String expected");
            text += In->Current().Text;
            In->Next();
        }
        return text;
    }

    // The integer token with its sign, refused when it does not fit in 64 bits. Sixteen
    // hexadecimal digits without a sign are the bits as they stand ($FFFFFFFFFFFFFFFF is -1);
    // with a minus sign every number is taken at its value, down to -$8000000000000000.
    int64_t IntegerValue(bool negative) const
    {
        const Token& token = In->Current();
        constexpr uint64_t lowestMagnitude = uint64_t(1) << 63;
        if (negative) {
            if (token.Magnitude > lowestMagnitude)
                In->Fail("-" + token.Text, "Invalid number");
            // The subtraction is unsigned and wraps, which avoids signed overflow: a magnitude of
            // 5 becomes 2^64 - 5, whose bits read as -5. 2^63 stays as it is and reads as the
            // lowest 64-bit value.
            return static_cast<int64_t>(0 - token.Magnitude);
        }
        if (!token.Hexadecimal && token.Magnitude >= lowestMagnitude)
            In->Fail(token.Text, "Invalid number");
        return static_cast<int64_t>(token.Magnitude);
    }

    // Enters one more level of objects, lists and collections; refuses a level beyond the
    // deepest any form needs before the reader recurses into it.
    class Nesting {
    public:
        Nesting(State& state, int line, const std::string& name) : state_(state)
        {
            // Tested before the increment because a constructor that throws gets no destructor
            // call, so Depth would stay one too high. With Depth at 63 the 64th level is still
            // entered; at 64 the next is refused.
            if (state_.Depth >= kMaxNesting)
                state_.Fail(line, name, "Nesting deeper than " + std::to_string(kMaxNesting) + " levels");
            ++state_.Depth;
        }
        ~Nesting() { --state_.Depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        State& state_;
    };

    Value ParseValue()
    {
        Value value;
        // Refers to the scanner's own token object, whose contents change with each Next. The
        // branches therefore read token.Line before they advance and ask Current() again
        // afterwards.
        const Token& token = In->Current();
        if (token.Kind == Tok::String) {
            value.Kind = Value::String;
            value.Text = ParseString();
        } else if (token.Kind == Tok::Integer || token.Kind == Tok::Float || IsSymbol("-")) {
            const bool negative = IsSymbol("-");
            if (negative)
                In->Next();
            if (In->Current().Kind == Tok::Integer) {
                value.Kind = Value::Integer;
                value.Number = IntegerValue(negative);
            } else if (In->Current().Kind == Tok::Float) {
                value.Kind = Value::Float;
                value.Real = negative ? -In->Current().Float : In->Current().Float;
            } else {
                In->Fail("-", "Number expected");
            }
            In->Next();
        } else if (token.Kind == Tok::Ident) {
            value.Kind = Value::Ident;
            // True, clRed, a method name and a component name look the same here. Which one is
            // meant is decided in ApplyTo from the type of the property.
            value.Text = DottedIdent("Identifier");
        } else if (IsSymbol("[")) {
            value.Kind = Value::Set;
            In->Next();
            // "[]" gives an empty set, and a comma directly before the "]" is accepted. At the end
            // of the text ExpectIdent fails, so the loop can't run on.
            while (!IsSymbol("]")) {
                value.Names.push_back(ExpectIdent("Set member"));
                if (!IsSymbol("]"))
                    Expect(",");
            }
            In->Next();
        } else if (IsSymbol("(")) {
            const Nesting level(*this, token.Line, "(");
            value.Kind = Value::List;
            In->Next();
            while (!IsSymbol(")")) {
                // Items follow one another without commas. This test names the unclosed list;
                // without it ParseValue would fail on the end of the text with a vaguer message.
                if (In->Current().Kind == Tok::End)
                    In->Fail("(", "')' expected");
                value.Items.push_back(ParseValue());
            }
            In->Next();
        } else if (IsSymbol("<")) {
            const Nesting level(*this, token.Line, "<");
            value.Kind = Value::Collection;
            In->Next();
            while (!IsSymbol(">")) {
                // Each element runs from "item" to its own "end" and holds ordinary assignments,
                // so an item's property may itself be a list or another collection. Both words are
                // keywords only at this position.
                if (!AtKeyword("item"))
                    In->Fail(In->Current().Text, "'item' expected");
                In->Next();
                std::vector<Assignment> element;
                while (!AtKeyword("end")) {
                    if (In->Current().Kind == Tok::End)
                        In->Fail("item", "'end' expected");
                    element.push_back(ParseAssignment());
                }
                In->Next();
                value.Elements.push_back(std::move(element));
            }
            In->Next();
        } else if (IsSymbol("{")) {
            value.Kind = Value::Binary;
            value.Bytes = In->ReadBinary();
        } else {
            In->Fail(token.Text, "Invalid property value");
        }
        return value;
    }

    Assignment ParseAssignment()
    {
        Assignment assignment;
        // Taken before parsing, because a value can span many lines and errors should point to the
        // property name.
        assignment.Line = In->Current().Line;
        assignment.Path = DottedIdent("Property name");
        Expect("=");
        assignment.Value = ParseValue();
        return assignment;
    }

    // Applying values

    void Apply(QObject* object, const Assignment& assignment)
    {
        const std::string& path = assignment.Path;
        // Splits at the last dot: for Font.Name the object path is "Font" and the property "Name".
        // With more dots the whole front part goes to PropType and GetObjectProp. Without a dot
        // the property belongs to the object itself.
        const size_t dot = path.rfind('.');
        QObject* holder = object;
        const std::string name = dot == std::string::npos ? path : path.substr(dot + 1);
        if (dot != std::string::npos) {
            const std::string objectPath = path.substr(0, dot);
            if (PropType(object, objectPath) != tkClass)
                Fail(assignment.Line, path, "Property " + objectPath + " does not exist");
            holder = GetObjectProp(object, objectPath);
            if (!holder)
                Fail(assignment.Line, path, "Property " + objectPath + " holds no object");
        }
        try {
            // Errors from property setters know nothing of the file, so they are wrapped with its
            // name and line. A read error already has them, perhaps those of an assignment deeper
            // in a collection, and passes unchanged; its handler has to come first because
            // EReadError is an Exception too.
            ApplyTo(holder, name, assignment);
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& error) {
            Fail(assignment.Line, path, "Error reading " + path + ": " + error.Message());
        }
    }

    void ApplyTo(QObject* holder, const std::string& name, const Assignment& assignment)
    {
        const Value& value = assignment.Value;
        const std::string& path = assignment.Path;
        // For Lines.Strings the holder is the string list itself. "Strings" is handled before the
        // property lookup and takes a list value; clearing first means that the lines replace
        // those set by a constructor or by the base class's description.
        if (auto* strings = qobject_cast<TStrings*>(holder); strings && SameText(name, "Strings")) {
            if (value.Kind != Value::List)
                Fail(assignment.Line, path, "Invalid property value");
            strings->BeginUpdate();
            strings->Clear();
            for (const Value& line : value.Items)
                strings->Add(ItemText(line, assignment));
            strings->EndUpdate();
            return;
        }
        // The holder decodes the bytes itself, as TPicture does for "Data". A holder that isn't a
        // TPersistent, or that returns false for the name, is reported as not having the property.
        if (value.Kind == Value::Binary) {
            auto* persistent = qobject_cast<TPersistent*>(holder);
            if (!persistent || !persistent->ReadBinaryProperty(name, value.Bytes))
                Fail(assignment.Line, path, "Property " + path + " does not exist");
            return;
        }
        const TPropInfo* info = GetPropInfo(holder, name);
        if (!info)
            Fail(assignment.Line, path, "Property " + path + " does not exist");
        // Fail throws, so a case that calls this goes no further and no setter runs with a value
        // of the wrong kind.
        const auto invalid = [&] { Fail(assignment.Line, path, "Invalid property value for " + path); };
        switch (info->Kind) {
        case tkInteger:
        case tkInt64:
            // A named constant in place of a number, as in Color = clRed, is passed on as text for
            // SetPropValue to convert.
            if (value.Kind == Value::Integer)
                SetOrdProp(holder, name, value.Number);
            else if (value.Kind == Value::Ident)
                SetPropValue(holder, name, value.Text);
            else
                invalid();
            return;
        case tkChar:
            if (value.Kind != Value::String)
                invalid();
            SetPropValue(holder, name, value.Text);
            return;
        case tkEnumeration:
            if (value.Kind != Value::Ident)
                invalid();
            SetEnumProp(holder, name, value.Text);
            return;
        case tkFloat:
            // The scanner reads a number without fraction or exponent as an integer, so "2" has to
            // be accepted for a floating-point property too.
            if (value.Kind == Value::Float)
                SetFloatProp(holder, name, value.Real);
            else if (value.Kind == Value::Integer)
                SetFloatProp(holder, name, static_cast<double>(value.Number));
            else
                invalid();
            return;
        case tkLString:
            if (value.Kind != Value::String)
                invalid();
            SetStrProp(holder, name, value.Text);
            return;
        case tkSet: {
            if (value.Kind != Value::Set)
                invalid();
            // Puts the set back into text for SetSetProp: the names fsBold and fsItalic give
            // "[fsBold,fsItalic]", and no names give "[]".
            std::string text;
            for (const std::string& member : value.Names)
                text += (text.empty() ? "" : ",") + member;
            SetSetProp(holder, name, "[" + text + "]");
            return;
        }
        case tkClass:
            ApplyToObject(holder, name, *info, assignment);
            return;
        case tkMethod:
            if (value.Kind != Value::Ident)
                invalid();
            try {
                // Handlers are looked up in the root, whichever component the event belongs to. A
                // missing method gets its own message with the root's class, which the general
                // wrapping in Apply wouldn't name.
                SetMethodProp(holder, name, TMethod(Root, value.Text));
            } catch (const EMethodNotFound&) {
                Fail(assignment.Line, value.Text,
                     "Method " + value.Text + " for " + path + " not found in " + ClassName(Root));
            }
            return;
        default:
            invalid();
        }
    }

    std::string ItemText(const Value& line, const Assignment& assignment)
    {
        // List items carry no line of their own, so the error names the line where the assignment
        // starts.
        if (line.Kind != Value::String)
            Fail(assignment.Line, assignment.Path, "Invalid property value for " + assignment.Path);
        return line.Text;
    }

    void ApplyToObject(QObject* holder, const std::string& name, const TPropInfo& info, const Assignment& assignment)
    {
        const Value& value = assignment.Value;
        if (value.Kind == Value::Ident) {
            // Only noted here, since the component may be declared further down; ResolveReferences
            // sets it in Finish.
            References.push_back({holder, info.Name, value.Text, FileName, assignment.Line});
            return;
        }
        if (value.Kind == Value::Collection) {
            auto* collection = qobject_cast<TCollection*>(GetObjectProp(holder, name));
            if (!collection)
                Fail(assignment.Line, assignment.Path, "Property " + assignment.Path + " is no collection");
            collection->BeginUpdate();
            // The items described replace those already in the collection instead of adding to
            // them. Each new item then takes its assignments through Apply, the same way a
            // component does.
            collection->Clear();
            for (const auto& element : value.Elements) {
                TCollectionItem* item = collection->Add();
                for (const Assignment& itemAssignment : element)
                    Apply(item, itemAssignment);
            }
            collection->EndUpdate();
            return;
        }
        Fail(assignment.Line, assignment.Path, "Invalid property value for " + assignment.Path);
    }

    // Objects

    void MarkLoading(TComponent* component)
    {
        // A component named again by a derived class's description is listed once, at the place of
        // its first mention, so Finish calls its Loaded a single time.
        if (Marked.insert(component).second)
            Loaded.push_back(component);
        component->SetLoadingState();
    }

    void SetRootName(const std::string& name, int line)
    {
        if (SameText(Root->Name(), name))
            return;
        // Several forms of one class under one owner get "_1", "_2", ... as on the original.
        std::string unique = name;
        // With another Form1 under the same owner the root becomes Form1_1, then Form1_2 if that
        // is taken too. The last comparison accepts a name the root already holds: when a derived
        // description says Form1 again, the root stays Form1_1. Without an owner the name is used
        // as it stands.
        for (int n = 1; Root->Owner() && Root->Owner()->FindComponent(unique) && Root->Owner()->FindComponent(unique) != Root; ++n)
            unique = name + "_" + std::to_string(n);
        try {
            Root->SetName(unique);
        } catch (const EComponentError& error) {
            Fail(line, name, error.Message());
        }
    }

    void ReadRoot(std::string_view levelClass)
    {
        const int line = In->Current().Line;
        const bool inherited = AtKeyword("inherited");
        if (!inherited && !AtKeyword("object"))
            In->Fail(In->Current().Text, "'object' expected");
        // The first description read must start with "object" and each later one with "inherited".
        // A mismatch means that the base class's description was left out or that the descriptions
        // come in the wrong order.
        if (inherited != (Levels > 0))
            In->Fail(In->Current().Text, Levels > 0 ? "'inherited' expected: a base class description was read"
                                                    : "'object' expected: no base class description was read");
        In->Next();
        const auto [name, className] = ReadHeader();
        // An empty levelClass skips this comparison. The check below still requires the root to be
        // of the class named in the description or derived from it.
        if (!levelClass.empty() && !SameText(className, levelClass))
            Fail(line, className, "Description of " + className + " where " + std::string(levelClass) + " was expected");
        if (!InheritsFrom(Root, className))
            Fail(line, className, ClassName(Root) + " is no " + className);
        if (!name.empty())
            SetRootName(name, line);
        // Marked before the body is read, so setters called from it find the component in its
        // loading state and can put work off until Loaded.
        MarkLoading(Root);
        const Nesting level(*this, line, name);
        ReadBody(Root);
    }

    std::pair<std::string, std::string> ReadHeader()
    {
        // "object Button1: TButton" gives both parts. Without a colon the one identifier is the
        // class name and the component has no name.
        std::string first = ExpectIdent("Name");
        if (!IsSymbol(":"))
            return {std::string(), first};
        In->Next();
        return {first, ExpectIdent("Class name")};
    }

    void ReadBody(TComponent* component)
    {
        // Properties and child objects may alternate. Both take effect at once and in the order
        // written, so a property standing above a child is set before that child exists.
        while (!AtKeyword("end")) {
            if (In->Current().Kind == Tok::End)
                In->Fail(component->Name(), "'end' expected");
            if (AtKeyword("object") || AtKeyword("inherited"))
                ReadChild(component);
            else
                Apply(component, ParseAssignment());
        }
        In->Next();
    }

    void ReadChild(TComponent* enclosing)
    {
        const int line = In->Current().Line;
        const bool inherited = AtKeyword("inherited");
        In->Next();
        const auto [name, className] = ReadHeader();
        const Nesting level(*this, line, name);
        TComponent* child = nullptr;
        if (inherited) {
            // The search starts at the root, not at the enclosing component, because the children
            // created below get the root as owner however deeply they are nested.
            child = Root->FindComponent(name);
            if (!child)
                Fail(line, name, "Ancestor for '" + name + "' not found");
            if (!InheritsFrom(child, className))
                Fail(line, name, name + " is a " + ClassName(child) + ", not a " + className);
        } else {
            // Components without a name are exempt, so several of them can stand in one
            // description.
            if (!name.empty() && Root->FindComponent(name))
                Fail(line, name, "A component named " + name + " already exists");
            const TComponentClass* type = GetClass(className);
            if (!type)
                Fail(line, className, "Class " + className + " not found");
            // The root becomes the owner; the enclosing component becomes just the parent, set
            // below. AfterConstruction runs before the name and the described properties are
            // applied.
            child = type->Create(Root);
            child->AfterConstruction();
            try {
                child->SetName(name);
            } catch (const EComponentError& error) {
                Fail(line, name, error.Message());
            }
        }
        MarkLoading(child);
        // Done before the body, so the properties are applied with the parent in place. It runs
        // for inherited children too, which lets a derived description move one under another
        // component.
        child->SetParentComponent(enclosing);
        ReadBody(child);
    }

    void ResolveReferences()
    {
        // The scanners are gone by now, so errors use the file name and line stored with each
        // reference.
        for (const Reference& reference : References) {
            QObject* target = FindReferenced(Root, reference.Target);
            if (!target)
                throw EReadError(reference.FileName, reference.Line, reference.Target,
                                 "Component " + reference.Target + " for " + reference.Property + " not found");
            try {
                SetObjectProp(reference.Holder, reference.Property, target);
            } catch (const Exception& error) {
                throw EReadError(reference.FileName, reference.Line, reference.Target,
                                 "Error reading " + reference.Property + ": " + error.Message());
            }
        }
        References.clear();
    }
};

TFormReader::TFormReader(TComponent* root) : state_(std::make_unique<State>())
{
    state_->Root = root;
}

// Defined here because the unique_ptr needs the complete State to delete it.
TFormReader::~TFormReader() = default;

void TFormReader::Read(std::string_view text, const std::string& fileName, std::string_view levelClass)
{
    Scanner scanner(text, fileName);
    // The scanner lives as long as this call, and State only borrows it; the parsing methods
    // depend on In and can't be used outside a Read.
    state_->In = &scanner;
    state_->FileName = fileName;
    state_->ReadRoot(levelClass);
    if (scanner.Current().Kind != Tok::End)
        scanner.Fail(scanner.Current().Text, "Text after the final 'end'");
    state_->In = nullptr;
    // Counted after the description was read to its end, so one that failed doesn't pass for a
    // base class level.
    ++state_->Levels;
}

void TFormReader::Finish()
{
    // References come first, so that Loaded finds the components already connected. Loaded then
    // runs in the order of first mention: the root, then its children, each before the ones nested
    // in it.
    state_->ResolveReferences();
    for (TComponent* component : state_->Loaded)
        component->Loaded();
    state_->Loaded.clear();
    state_->Marked.clear();
}

// Returns false when no class in the chain has a description; the root is then left as it was and
// Loaded isn't called.
bool ReadComponentResources(TComponent* root)
{
    std::vector<const QMetaObject*> chain;
    for (const QMetaObject* meta = root->metaObject(); meta; meta = meta->superClass())
        chain.insert(chain.begin(), meta);
    TFormReader reader(root);
    bool any = false;
    for (const QMetaObject* meta : chain) {
        const std::string className = ClassName(meta);
        const std::string path = FormResourcePath(className);
        QFile file(QString::fromStdString(path));
        // Classes without a description, such as QObject, are passed over and don't count as a
        // level.
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            throw EReadError(path, 0, className, "Cannot open the form description");
        const QByteArray text = file.readAll();
        // The scanner reads straight from this buffer without copying it, so text has to stay
        // alive until Read returns.
        reader.Read(std::string_view(text.constData(), static_cast<size_t>(text.size())), path, className);
        any = true;
    }
    if (any)
        reader.Finish();
    return any;
}

} // namespace kv
