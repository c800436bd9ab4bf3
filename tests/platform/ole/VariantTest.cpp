/*
 * Checks the Variant value type: which kind each constructor gives, how values convert between
 * kinds, and how Variant arrays are created, indexed, resized, copied and compared. Many tests
 * walk a table of rows and add the row's name to a failure, so a new case is usually one more row.
 * Conversions that depend on date and number formats use the VariantConversion fixture, which pins
 * the process-wide format settings for each test. Comparisons between Variants are strict about
 * kind, so an expected value has to be built with the right constructor, not merely with an equal
 * number or text.
 */
#include "platform/ole/Variant.h"

#include "platform/os/FormatSettings.h"

#include "common/ScopedFormatSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>

namespace kv {
namespace {

// Pins the format settings that date texts depend on, and puts the process's back afterwards.
class VariantConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fields not set below keep their default values, and the expected number texts such as
        // "3.5" rely on the default decimal separator being a point.
        TFormatSettings pinned;
        pinned.DateSeparator = '/';
        pinned.ShortDateFormat = "yyyy/mm/dd";
        pinned.LongTimeFormat = "hh:nn:ss";
        SetFormatSettings(pinned);
    }

private:
    // Constructed with the fixture, before SetUp runs, so it captures the settings from before the
    // pinning. Creating it after SetFormatSettings would restore the pinned values instead.
    const ScopedFormatSettings keep_;
};

// Guards overload selection. A string literal is the risky case: a pointer converts to bool more
// readily than to std::string, so without a suitable overload "abc" would become a Boolean.
TEST(VariantKinds, EachConstructorMakesItsKind)
{
    struct Row {
        const char* name;
        Variant value;
        VarType kind;
    } rows[] = {
        {"default", Variant(), varEmpty},
        {"null", Null(), varNull},
        {"bool", Variant(true), varBoolean},
        {"signed char", Variant(static_cast<signed char>(-5)), varShortInt},
        {"unsigned char", Variant(static_cast<unsigned char>(5)), varByte},
        {"short", Variant(static_cast<short>(5)), varSmallint},
        {"unsigned short", Variant(static_cast<unsigned short>(5)), varWord},
        {"int", Variant(5), varInteger},
        {"unsigned", Variant(5u), varLongWord},
        {"int64", Variant(std::int64_t{5}), varInt64},
        {"long long", Variant(5LL), varInt64},
        {"float", Variant(1.5f), varSingle},
        {"double", Variant(1.5), varDouble},
        {"currency", Variant(Currency::FromScaled(15000)), varCurrency},
        {"date", Variant::FromDate(45000), varDate},
        {"narrow literal", Variant("abc"), varString},
        {"narrow string", Variant(std::string("abc")), varString},
        {"wide literal", Variant(u"abc"), varOleStr},
        {"wide string", Variant(std::u16string(u"abc")), varOleStr},
        {"dispatch", Variant(DispatchPtr()), varDispatch},
        {"error", Variant::FromError(-2147352572), varError},
        {"array", VarArrayCreate({0, 1}), VarType(varArray | varVariant)},
    };
    // Compares the raw kind code; for arrays that is the varArray flag combined with the element
    // kind.
    for (const Row& row : rows)
        EXPECT_EQ(row.value.VarType(), row.kind) << row.name;
}

TEST(VariantKinds, QueriesAnswerForTheirKindsOnly)
{
    EXPECT_TRUE(VarIsEmpty(Variant()));
    EXPECT_FALSE(VarIsEmpty(Null()));
    EXPECT_TRUE(VarIsNull(Null()));
    EXPECT_FALSE(VarIsNull(Variant()));
    EXPECT_TRUE(VarIsStr(Variant("a")));
    EXPECT_TRUE(VarIsStr(Variant(u"a")));
    EXPECT_FALSE(VarIsStr(Variant(1)));
    EXPECT_TRUE(VarIsArray(VarArrayOf({})));
    EXPECT_FALSE(VarIsArray(Variant(1)));
    // Ordinal covers integer kinds but not Boolean, even though a Boolean converts to an integer.
    // Likewise a date is not numeric, although it is stored as a day number.
    EXPECT_TRUE(Variant(std::uint8_t{1}).IsOrdinal());
    EXPECT_FALSE(Variant(true).IsOrdinal());
    EXPECT_TRUE(Variant(Currency{}).IsNumeric());
    EXPECT_FALSE(Variant::FromDate(1).IsNumeric());
    EXPECT_TRUE(Variant::FromDate(1).IsDate());
}

TEST(VariantKinds, TypeNamesFollowThePlatform)
{
    EXPECT_EQ(VarTypeName(varOleStr), "OleStr");
    EXPECT_EQ(VarTypeName(varString), "String");
    EXPECT_EQ(VarTypeName(varLongWord), "LongWord");
    EXPECT_EQ(VarTypeName(VarType(varArray | varVariant)), "Array Variant");
    // A code with no known name is shown as a dollar sign and four hex digits, and the array flag
    // is still split off and written as a prefix.
    EXPECT_EQ(VarTypeName(VarType(0x0048)), "$0048");
    EXPECT_EQ(VarTypeName(VarType(varArray | 0x0048)), "Array $0048");
}

TEST(VariantKinds, SingleKeepsItsPrecisionOnly)
{
    // The nearest float to 0.1 differs from the nearest double, so the expected value is the
    // widened float and not the literal 0.1.
    EXPECT_EQ(Variant(0.1f).AsDouble(), static_cast<double>(0.1f));
}

// Currency counts ten-thousandths, so 125000 gives "12.5" and -5 gives "-0.0005", with trailing
// zeros dropped. A date at midnight prints without its time part. The float 0.1 prints as "0.1",
// not with the extra digits that widening it to double would reveal.
TEST_F(VariantConversion, ToString)
{
    struct Row {
        const char* name;
        Variant value;
        std::string text;
    } rows[] = {
        {"empty", Variant(), ""},
        {"true", Variant(true), "True"},
        {"false", Variant(false), "False"},
        {"negative integer", Variant(-42), "-42"},
        {"largest int64", Variant(std::int64_t{9223372036854775807}), "9223372036854775807"},
        {"byte", Variant(static_cast<unsigned char>(200)), "200"},
        {"double", Variant(3.5), "3.5"},
        {"double tenth", Variant(0.1), "0.1"},
        {"double large", Variant(1e20), "1E20"},
        {"double whole", Variant(12.0), "12"},
        {"single tenth", Variant(0.1f), "0.1"},
        {"currency fraction", Variant(Currency::FromScaled(125000)), "12.5"},
        {"currency negative", Variant(Currency::FromScaled(-5)), "-0.0005"},
        {"currency whole", Variant(Currency::FromScaled(30000)), "3"},
        {"date only", Variant::FromDate(EncodeDate(2024, 3, 5)), "2024/03/05"},
        {"date and time", Variant::FromDate(EncodeDate(2024, 3, 5) + EncodeTime(13, 4, 5, 0)),
         "2024/03/05 13:04:05"},
        {"narrow", Variant("报表"), "报表"},
        {"wide", Variant(u"報表 ok"), "報表 ok"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.value.AsString(), row.text) << row.name;
        // VarToStr has to agree with AsString for each row here; the two part ways on Null, which
        // has its own test.
        EXPECT_EQ(VarToStr(row.value), row.text) << row.name;
    }
}

TEST_F(VariantConversion, TextsFollowTheFormatSettingsInForce)
{
    // Starts from the settings pinned in SetUp and changes a few of them; the fixture's keep_
    // undoes this change too.
    TFormatSettings dayFirst = FormatSettings();
    dayFirst.DecimalSeparator = ',';
    dayFirst.DateSeparator = '-';
    dayFirst.ShortDateFormat = "dd/mm/yyyy";
    dayFirst.LongTimeFormat = "hh:nn";
    SetFormatSettings(dayFirst);
    const TDateTime day = EncodeDate(2024, 3, 5);
    // The slash in the format stands for the date separator, so "dd/mm/yyyy" with '-' in force
    // gives "05-03-2024".
    EXPECT_EQ(Variant::FromDate(day).AsString(), "05-03-2024");
    // Half a day is noon, and the nonzero fraction is what brings in the time part, here without
    // seconds because of the "hh:nn" format.
    EXPECT_EQ(Variant::FromDate(day + 0.5).AsString(), "05-03-2024 12:00");
    EXPECT_EQ(Variant("05-03-2024").AsDate(), day);
    EXPECT_EQ(Variant(1.5).AsString(), "1,5");
    EXPECT_EQ(Variant(Currency::FromScaled(125000)).AsString(), "12,5");
    // Parsing follows the same settings as printing: with a comma as decimal separator "2,5" is a
    // number, while under the pinned settings "1,5" is refused.
    EXPECT_EQ(Variant("2,5").AsDouble(), 2.5);
}

TEST_F(VariantConversion, ToWideStringConvertsUtf8ToUtf16)
{
    EXPECT_EQ(Variant("报表 1").AsWideString(), u"报表 1");
    EXPECT_EQ(Variant(u"報表").AsWideString(), u"報表");
    EXPECT_EQ(Variant(7).AsWideString(), u"7");
    EXPECT_EQ(VarToWideStr(Null()), u"");
    // A character outside the basic plane travels as a surrogate pair and comes back whole.
    EXPECT_EQ(Variant(u"\U00020000").AsString(), "\U00020000");
}

TEST_F(VariantConversion, VarToStrOfNullIsEmptyButAsStringRaises)
{
    EXPECT_EQ(VarToStr(Null()), "");
    // Code that may meet a Null has to choose: VarToStr turns it into empty text, AsString raises.
    EXPECT_THROW(Null().AsString(), EVariantTypeCastError);
}

// Fractions round to the nearest integer and exact halves go to the even neighbour: 2.5 gives 2,
// 3.5 gives 4, -2.5 gives -2. Currency follows the same rule, so 25000 (2.5) gives 2 but 25001
// (2.5001) gives 3. True converts to -1, not 1, and text may have surrounding blanks, a sign or a
// fraction.
TEST_F(VariantConversion, ToInteger)
{
    struct Row {
        const char* name;
        Variant value;
        int expected;
    } rows[] = {
        {"empty", Variant(), 0},
        {"true is minus one", Variant(true), -1},
        {"false", Variant(false), 0},
        {"word", Variant(static_cast<unsigned short>(65535)), 65535},
        {"double rounds", Variant(2.6), 3},
        {"half to even down", Variant(2.5), 2},
        {"half to even up", Variant(3.5), 4},
        {"negative half", Variant(-2.5), -2},
        {"currency rounds", Variant(Currency::FromScaled(25001)), 3},
        {"currency half to even", Variant(Currency::FromScaled(25000)), 2},
        {"currency negative half", Variant(Currency::FromScaled(-35000)), -4},
        {"date", Variant::FromDate(45000.25), 45000},
        {"text", Variant("12"), 12},
        {"text with blanks and sign", Variant(" -12 "), -12},
        {"text with fraction", Variant(" 3.5 "), 4},
        {"wide text", Variant(u"77"), 77},
        {"text true", Variant("TRUE"), -1},
        {"text false", Variant("false"), 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.value.AsInteger(), row.expected) << row.name;
}

TEST_F(VariantConversion, ToInt64KeepsTheFullRange)
{
    // Parsing this text through a double would lose the last digits, since a double holds 53 bits
    // of precision and this value needs 63.
    EXPECT_EQ(Variant("9223372036854775807").AsInt64(), INT64_C(9223372036854775807));
    EXPECT_EQ(Variant(std::int64_t{-9000000000}).AsInt64(), INT64_C(-9000000000));
    // The largest 32-bit unsigned value has to widen without sign extension, which would turn it
    // into -1.
    EXPECT_EQ(Variant(4294967295u).AsInt64(), INT64_C(4294967295));
}

// True is -1 here as well, a date yields its day number with the time as fraction, and currency is
// divided by 10000, so 12345 becomes 1.2345.
TEST_F(VariantConversion, ToDouble)
{
    struct Row {
        const char* name;
        Variant value;
        double expected;
    } rows[] = {
        {"empty", Variant(), 0},
        {"integer", Variant(7), 7},
        {"true", Variant(true), -1},
        {"currency", Variant(Currency::FromScaled(12345)), 1.2345},
        {"date", Variant::FromDate(45000.5), 45000.5},
        {"text", Variant("12"), 12},
        {"text with blanks", Variant(" 3.5 "), 3.5},
        {"text with exponent", Variant("-1e3"), -1000},
        {"text false", Variant("False"), 0},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(row.value.AsDouble(), row.expected) << row.name;
}

// A number is true when it is not zero, tested before any rounding: 0.25 and the text "0.5" are
// true although both would round to 0 as integers. Text is matched against true and false without
// regard to case or blanks, and otherwise read as a number.
TEST_F(VariantConversion, ToBoolean)
{
    struct Row {
        const char* name;
        Variant value;
        bool expected;
    } rows[] = {
        {"empty", Variant(), false},
        {"zero", Variant(0), false},
        {"non-zero", Variant(-3), true},
        {"double fraction", Variant(0.25), true},
        {"currency zero", Variant(Currency{}), false},
        {"text true any case", Variant("tRuE"), true},
        {"text false with blanks", Variant(" FALSE "), false},
        {"wide text true", Variant(u"True"), true},
        {"number text", Variant("2"), true},
        {"zero text", Variant("0"), false},
        {"fraction text", Variant("0.5"), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.value.AsBoolean(), row.expected) << row.name;
}

TEST_F(VariantConversion, ToDate)
{
    EXPECT_EQ(Variant("2024/03/05").AsDate(), EncodeDate(2024, 3, 5));
    // Six in the morning is a quarter of a day, hence the added 0.25.
    EXPECT_EQ(Variant(u"2024/03/05 06:00:00").AsDate(), EncodeDate(2024, 3, 5) + 0.25);
    // A plain number is taken as the day number itself, so the conversion leaves 45000 unchanged.
    EXPECT_EQ(Variant(45000).AsDate(), 45000);
    EXPECT_EQ(Variant::FromDate(1.5).AsDate(), 1.5);
}

TEST_F(VariantConversion, DateTextRoundTrips)
{
    const TDateTime moment = EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 58, 0);
    // The time is a binary fraction of a day, so the comparison allows a few units in the last
    // place instead of asking for identical bits.
    EXPECT_DOUBLE_EQ(Variant(Variant::FromDate(moment).AsString()).AsDate(), moment);
}

TEST_F(VariantConversion, ToCurrency)
{
    EXPECT_EQ(Variant(12).AsCurrency(), Currency::FromScaled(120000));
    // Scaling gives 12345.6 ten-thousandths, which rounds to 12346; cutting off the fraction would
    // give 12345.
    EXPECT_EQ(Variant(1.23456).AsCurrency(), Currency::FromScaled(12346));
    EXPECT_EQ(Variant("-0.5").AsCurrency(), Currency::FromScaled(-5000));
    EXPECT_EQ(Variant(true).AsCurrency(), Currency::FromScaled(-10000));
}

// The message names the source kind and the requested kind. An empty text is not a number and
// raises, whereas an Empty Variant converts to 0. "1,5" fails because the pinned decimal separator
// is a point.
TEST_F(VariantConversion, ImpossibleConversionsNameBothKinds)
{
    // A null pointer still makes a Variant of the Dispatch kind, which is enough to provoke the
    // failure without a real object.
    const DispatchPtr none;
    struct Row {
        const char* name;
        std::function<void()> convert;
        std::string message;
    } rows[] = {
        {"wide text to integer", [] { Variant(u"abc").AsInteger(); },
         "Could not convert variant of type (OleStr) into type (Integer)"},
        {"narrow text to double", [] { Variant("1,5").AsDouble(); },
         "Could not convert variant of type (String) into type (Double)"},
        {"text to boolean", [] { Variant("yes").AsBoolean(); },
         "Could not convert variant of type (String) into type (Boolean)"},
        {"empty text to integer", [] { Variant("").AsInteger(); },
         "Could not convert variant of type (String) into type (Integer)"},
        {"text to date", [] { Variant("2024-13-45").AsDate(); },
         "Could not convert variant of type (String) into type (Date)"},
        {"null to integer", [] { Null().AsInteger(); },
         "Could not convert variant of type (Null) into type (Integer)"},
        {"null to string", [] { Null().AsString(); },
         "Could not convert variant of type (Null) into type (String)"},
        {"array to string", [] { VarArrayOf({1}).AsString(); },
         "Could not convert variant of type (Array Variant) into type (String)"},
        {"dispatch to string", [none] { Variant(none).AsString(); },
         "Could not convert variant of type (Dispatch) into type (String)"},
        {"integer to dispatch", [] { Variant(1).AsDispatch(); },
         "Could not convert variant of type (Integer) into type (Dispatch)"},
        {"error to integer", [] { Variant::FromError(1).AsInteger(); },
         "Could not convert variant of type (Error) into type (Integer)"},
        {"currency text to currency", [] { Variant("x").AsCurrency(); },
         "Could not convert variant of type (String) into type (Currency)"},
    };
    for (const Row& row : rows) {
        try {
            // The conversion result is thrown away; what counts is that the call raises. An
            // exception of another type would leave the loop and fail the test.
            row.convert();
            ADD_FAILURE() << row.name << ": no error";
        } catch (const EVariantTypeCastError& error) {
            EXPECT_EQ(error.Message(), row.message) << row.name;
            EXPECT_EQ(error.ClassName(), "EVariantTypeCastError") << row.name;
        }
    }
}

// Overflow is reported separately from an impossible conversion: the value is a valid number but
// does not fit the target. "99999999999" parses, yet exceeds the Integer limit of 2147483647, so
// it raises EVariantOverflowError rather than the type cast error that "abc" gives.
TEST_F(VariantConversion, ValuesOutOfRangeOverflow)
{
    struct Row {
        const char* name;
        std::function<void()> convert;
        std::string message;
    } rows[] = {
        {"int64 to integer", [] { Variant(std::int64_t{1} << 40).AsInteger(); },
         "Overflow while converting variant of type (Int64) into type (Integer)"},
        {"double to integer", [] { Variant(3e9).AsInteger(); },
         "Overflow while converting variant of type (Double) into type (Integer)"},
        {"text to integer", [] { Variant("99999999999").AsInteger(); },
         "Overflow while converting variant of type (String) into type (Integer)"},
        {"double to int64", [] { Variant(1e19).AsInt64(); },
         "Overflow while converting variant of type (Double) into type (Int64)"},
        {"double to currency", [] { Variant(1e300).AsCurrency(); },
         "Overflow while converting variant of type (Double) into type (Currency)"},
        {"integer to byte", [] { VarAsType(Variant(256), varByte); },
         "Overflow while converting variant of type (Integer) into type (Byte)"},
        {"negative to word", [] { VarAsType(Variant(-1), varWord); },
         "Overflow while converting variant of type (Integer) into type (Word)"},
    };
    for (const Row& row : rows) {
        try {
            row.convert();
            ADD_FAILURE() << row.name << ": no error";
        } catch (const EVariantOverflowError& error) {
            EXPECT_EQ(error.Message(), row.message) << row.name;
        }
    }
}

// Narrowing follows the integer rounding rule, so -2.5 becomes the Smallint -2. Asking for
// varEmpty discards the value, and asking for varVariant returns the value in the kind it already
// has.
TEST_F(VariantConversion, VarAsTypeMakesTheRequestedKind)
{
    struct Row {
        const char* name;
        Variant value;
        VarType kind;
        Variant expected;
    } rows[] = {
        {"text to integer", Variant("12"), varInteger, Variant(12)},
        {"integer to wide", Variant(12), varOleStr, Variant(u"12")},
        {"wide to narrow", Variant(u"报"), varString, Variant("报")},
        {"text to boolean", Variant("true"), varBoolean, Variant(true)},
        {"double to smallint", Variant(-2.5), varSmallint, Variant(static_cast<short>(-2))},
        {"integer to double", Variant(3), varDouble, Variant(3.0)},
        {"text to date", Variant("2024/03/05"), varDate, Variant::FromDate(EncodeDate(2024, 3, 5))},
        {"anything to empty", Variant(3), varEmpty, Variant()},
        {"variant keeps it", Variant("x"), varVariant, Variant("x")},
    };
    // Because equality includes the kind, this one comparison checks both the converted value and
    // the kind it was converted to.
    for (const Row& row : rows)
        EXPECT_EQ(VarAsType(row.value, row.kind), row.expected) << row.name;
}

// No conversion takes place before comparing: Integer 1 differs from Int64 1, and narrow "a" from
// wide "a". Null equals Null but not Empty, so a comparison of Variants gives a plain yes or no.
TEST(VariantEquality, ComparesKindAndValue)
{
    EXPECT_EQ(Variant(1), Variant(1));
    EXPECT_NE(Variant(1), Variant(std::int64_t{1}));
    EXPECT_NE(Variant("a"), Variant(u"a"));
    EXPECT_NE(Variant(1.0), Variant::FromDate(1.0));
    EXPECT_EQ(Null(), Null());
    EXPECT_NE(Null(), Variant());
}

TEST(VariantValues, CopiesAndMovesLeaveIndependentValues)
{
    Variant original("text");
    Variant copy = original;
    // Replaces both value and kind in the copy; the original must still hold its text.
    copy = Variant(5);
    EXPECT_EQ(original, Variant("text"));

    Variant moved = std::move(original);
    EXPECT_EQ(moved, Variant("text"));
    // Variant promises more than the usual unspecified moved-from state: the source becomes Empty,
    // and callers may rely on that.
    EXPECT_TRUE(original.IsEmpty()); // NOLINT(bugprone-use-after-move): moved-from is empty
}

TEST(VariantValues, NarrowTextIsReadInPlaceAndStillCopiedWithTheVariant)
{
    Variant grid = VarArrayCreate({0, 1}, {0, 1});
    grid(1, 0) = "成本中心 A01";
    // Refers to the text inside the grid's own cell, so the reference depends on that cell staying
    // in place and keeping its text.
    const std::string& held = grid(1, 0).StringRef();
    EXPECT_EQ(held, "成本中心 A01");
    EXPECT_EQ(&held, &grid(1, 0).StringRef()) << "the same text each time, not a copy";

    Variant copy = grid;
    // If the copy shared its cells with the grid, this write would show through held, which is
    // checked next.
    copy(1, 0) = "changed";
    EXPECT_EQ(held, "成本中心 A01");
    EXPECT_EQ(copy(1, 0).StringRef(), "changed");
}

// StringRef hands out a reference, so it needs a narrow string that already exists. It refuses
// wide text, Empty and integers, which AsString would convert into a new string.
TEST(VariantValues, OnlyNarrowTextIsReadInPlace)
{
    const struct {
        const char* name;
        Variant value;
        const char* message;
    } rows[] = {
        {"wide text", Variant(u"报表"), "Could not convert variant of type (OleStr) into type (String)"},
        {"empty", Variant(), "Could not convert variant of type (Empty) into type (String)"},
        {"integer", Variant(7), "Could not convert variant of type (Integer) into type (String)"},
        {"array", VarArrayOf({"a"}), "Could not convert variant of type (Array Variant) into type (String)"},
    };
    for (const auto& row : rows) {
        try {
            row.value.StringRef();
            ADD_FAILURE() << row.name << ": no error";
        } catch (const EVariantTypeCastError& error) {
            EXPECT_EQ(error.Message(), row.message) << row.name;
        }
    }
}

TEST(VariantValues, DescribesItselfForTestMessages)
{
    Variant grid = VarArrayCreate({0, 1}, {1, 2});
    grid(0, 1) = "a";
    grid(1, 2) = 3;
    std::ostringstream out;
    out << Variant(u"报") << "; " << grid << "; " << Null();
    // Array bounds are printed for each dimension as low..high. Cells are grouped by the first
    // index, so grid(0, 1) and grid(0, 2) form the first pair, and untouched cells show as Empty.
    EXPECT_EQ(out.str(), "OleStr \"报\"; Array Variant [0..1, 1..2] ((String \"a\", Empty), "
                         "(Empty, Integer 3)); Null");
}

// Bounds are inclusive at both ends, so the count is high - low + 1: -2 to 2 gives 5. A high bound
// one below the low bound, as in 0 to -1, makes a valid array with no elements.
TEST(VariantArray, CreatesWithAnyBounds)
{
    struct Row {
        const char* name;
        VarArrayBound bound;
        int count;
    } rows[] = {
        {"from zero", {0, 2}, 3},
        {"from one", {1, 3}, 3},
        {"negative low", {-2, 2}, 5},
        {"empty", {0, -1}, 0},
        {"single", {5, 5}, 1},
    };
    for (const Row& row : rows) {
        const Variant array = VarArrayCreate(row.bound, varVariant);
        EXPECT_EQ(VarArrayDimCount(array), 1) << row.name;
        EXPECT_EQ(VarArrayLowBound(array, 1), row.bound.Low) << row.name;
        EXPECT_EQ(VarArrayHighBound(array, 1), row.bound.High) << row.name;
        EXPECT_EQ(VarArrayHighBound(array, 1) - VarArrayLowBound(array, 1) + 1, row.count) << row.name;
        // New cells start out Empty. For the row without elements the loop body does not run.
        for (int i = row.bound.Low; i <= row.bound.High; ++i)
            EXPECT_TRUE(array[i].IsEmpty()) << row.name;
    }
}

// Offsets from the low bound can exceed an int: with a low bound of -2147483648, the index
// 2147483647 lies 4294967295 places above it. The range check has to cope with that distance
// instead of wrapping round to a valid cell.
TEST(VariantArray, BoundsAtTheEndsOfTheIntegerRange)
{
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    Variant top = VarArrayCreate({most - 1, most});
    top[most] = "last";
    EXPECT_EQ(top[most], Variant("last"));
    Variant bottom = VarArrayCreate({least, least + 1});
    bottom[least] = "first";
    EXPECT_EQ(bottom[least], Variant("first"));
    EXPECT_THROW(bottom[most], EVariantBadIndexError);
}

TEST(VariantArray, ReadsAndWritesOneDimension)
{
    Variant array = VarArrayCreate({1, 3});
    array[1] = "first";
    array[3] = 3;
    EXPECT_EQ(array[1], Variant("first"));
    EXPECT_TRUE(array[2].IsEmpty());
    EXPECT_EQ(array[3].AsInteger(), 3);
}

TEST(VariantArray, ReadsAndWritesTwoDimensions)
{
    // The two dimensions have different low bounds, so mixing them up in the offset calculation
    // would show.
    Variant grid = VarArrayCreate({0, 1}, {1, 3});
    EXPECT_EQ(VarArrayDimCount(grid), 2);
    EXPECT_EQ(VarArrayLowBound(grid, 2), 1);
    EXPECT_EQ(VarArrayHighBound(grid, 2), 3);
    // Every cell gets a different number, 1 to 3 and 11 to 13, and all are written before any is
    // read. Two index pairs that landed on the same cell would therefore be noticed.
    for (int i = 0; i <= 1; ++i)
        for (int j = 1; j <= 3; ++j)
            grid(i, j) = i * 10 + j;
    for (int i = 0; i <= 1; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(grid(i, j).AsInteger(), i * 10 + j) << i << "," << j;
}

// Messages list the indexes used next to the bounds of each dimension. Using the wrong number of
// indexes is reported as such, not as an index out of range. Dimensions count from 1, so dimension
// 0 does not exist.
TEST(VariantArray, BadAccessRaisesClearErrors)
{
    Variant list = VarArrayCreate({1, 3});
    Variant grid = VarArrayCreate({0, 1}, {0, 2});
    struct Row {
        const char* name;
        // Reading alone is enough to raise: several rows index without assigning, so the check
        // belongs to the indexing operator itself.
        std::function<void()> access;
        std::string message;
    } rows[] = {
        {"below low", [&] { list[0]; }, "Variant or safe array index out of bounds: (0) outside (1..3)"},
        {"above high", [&] { list[4] = 1; }, "Variant or safe array index out of bounds: (4) outside (1..3)"},
        {"second index", [&] { grid(1, 3); },
         "Variant or safe array index out of bounds: (1, 3) outside (0..1, 0..2)"},
        {"one index on two dimensions", [&] { grid[0]; },
         "Variant array has 2 dimension(s) but was indexed with 1"},
        {"two indexes on one dimension", [&] { list(1, 1); },
         "Variant array has 1 dimension(s) but was indexed with 2"},
        {"missing dimension", [&] { VarArrayHighBound(list, 2); }, "Variant array has no dimension 2 (it has 1)"},
        {"dimension zero", [&] { VarArrayLowBound(grid, 0); }, "Variant array has no dimension 0 (it has 2)"},
    };
    for (const Row& row : rows) {
        try {
            row.access();
            ADD_FAILURE() << row.name << ": no error";
        } catch (const EVariantBadIndexError& error) {
            EXPECT_EQ(error.Message(), row.message) << row.name;
        }
    }
}

TEST(VariantArray, NonArraysAreNotIndexed)
{
    Variant scalar(5);
    // Asking a scalar for its dimension count is allowed and gives 0, which makes it a usable test
    // before indexing; the accesses below raise instead.
    EXPECT_EQ(VarArrayDimCount(scalar), 0);
    for (const auto& access : std::vector<std::function<void()>>{
             [&] { scalar[0]; }, [&] { VarArrayLowBound(scalar, 1); }, [&] { VarArrayRedim(scalar, 3); }}) {
        try {
            access();
            ADD_FAILURE() << "no error";
        } catch (const EVariantError& error) {
            EXPECT_STREQ(error.what(), "Variant is not an array");
        }
    }
}

TEST(VariantArray, CreationRejectsBadBoundsAndElementKinds)
{
    // One step beyond the legal empty array 0 to -1: a high bound more than one below the low
    // bound is refused. The next line shows the same for a second dimension.
    EXPECT_THROW(VarArrayCreate({0, -2}), EVariantError);
    EXPECT_THROW(VarArrayCreate({0, 1}, {3, 1}), EVariantError);
    try {
        // Elements are Variants, so text is stored by assigning it to a cell, not by asking for a
        // string element kind.
        VarArrayCreate({0, 1}, varOleStr);
        ADD_FAILURE() << "no error";
    } catch (const EVariantError& error) {
        EXPECT_EQ(error.Message(), "Error creating variant or safe array: arrays hold elements of type "
                                   "(Variant), not (OleStr)");
    }
}

TEST(VariantArray, HugeBoundsRaiseInsteadOfWrappingTheElementCount)
{
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    // Each dimension spans 4294967296 values, and the product of the two, 2 to the power 64, would
    // wrap to 0 in 64-bit arithmetic and pass for an empty array.
    EXPECT_THROW(VarArrayCreate({least, most}, {least, most}), EVariantError);

    // The first dimension is huge but the second has no elements, so the total is 0 and creation
    // succeeds without reserving memory for cells.
    Variant empty = VarArrayCreate({least, most}, {0, -1});
    // The second dimension would grow to 2147483648 values, making 2 to the power 63 elements, so
    // the request must be refused before anything in the array is changed.
    EXPECT_THROW(VarArrayRedim(empty, most), EVariantError);
    EXPECT_EQ(VarArrayHighBound(empty, 2), -1) << "a refused redimension leaves the bounds";
    EXPECT_THROW(empty(0, 0), EVariantBadIndexError);
}

TEST(VariantArray, RedimKeepsElements)
{
    Variant list = VarArrayCreate({1, 2});
    list[1] = "a";
    list[2] = "b";
    // The argument is the new high bound, not a count. The low bound stays at 1, so this gives
    // four elements, with the added ones Empty.
    VarArrayRedim(list, 4);
    EXPECT_EQ(VarArrayHighBound(list, 1), 4);
    EXPECT_EQ(list[1], Variant("a"));
    EXPECT_EQ(list[2], Variant("b"));
    EXPECT_TRUE(list[4].IsEmpty());
    // Shrinking drops the elements above the new bound and keeps those below it.
    VarArrayRedim(list, 1);
    EXPECT_EQ(VarArrayHighBound(list, 1), 1);
    EXPECT_EQ(list[1], Variant("a"));
    // With a low bound of 1, a high bound of 0 empties the array, while -1 is one step too far and
    // raises.
    VarArrayRedim(list, 0);
    EXPECT_EQ(VarArrayHighBound(list, 1), 0);
    EXPECT_THROW(VarArrayRedim(list, -1), EVariantError);
}

// Only the last dimension changes, but cells may have to move all the same: stored row by row,
// cell (1, 0) sits at offset 2 in a grid two wide and at offset 4 once it is four wide. Each
// corner has its own text, so a misplaced cell is caught.
TEST(VariantArray, RedimOfTheLastDimensionKeepsEveryCell)
{
    Variant grid = VarArrayCreate({0, 1}, {0, 1});
    grid(0, 0) = "r0c0";
    grid(1, 0) = "r1c0";
    grid(0, 1) = "r0c1";
    grid(1, 1) = "r1c1";
    VarArrayRedim(grid, 3);
    EXPECT_EQ(VarArrayHighBound(grid, 1), 1);
    EXPECT_EQ(VarArrayHighBound(grid, 2), 3);
    EXPECT_EQ(grid(0, 0), Variant("r0c0"));
    EXPECT_EQ(grid(1, 0), Variant("r1c0"));
    EXPECT_EQ(grid(0, 1), Variant("r0c1"));
    EXPECT_EQ(grid(1, 1), Variant("r1c1"));
    EXPECT_TRUE(grid(1, 3).IsEmpty());
}

TEST(VariantArray, VarArrayOfIsIndexedFromZero)
{
    const Variant list = VarArrayOf({"a", 2, u"c"});
    EXPECT_EQ(VarArrayLowBound(list, 1), 0);
    EXPECT_EQ(VarArrayHighBound(list, 1), 2);
    EXPECT_EQ(list[0], Variant("a"));
    EXPECT_EQ(list[1], Variant(2));
    EXPECT_EQ(list[2], Variant(u"c"));
    // An empty list keeps the low bound 0, so its high bound is -1 and a loop from low to high
    // does nothing.
    EXPECT_EQ(VarArrayHighBound(VarArrayOf({}), 1), -1);
}

TEST(VariantArray, NestsToAnyDepth)
{
    Variant outer = VarArrayOf({1, VarArrayOf({"x", VarArrayOf({u"deep"})})});
    EXPECT_EQ(outer[1][1][0], Variant(u"deep"));
    // Each index step returns a reference into the nested array, so the assignment changes the
    // innermost element in place and not a temporary copy.
    outer[1][1][0] = "changed";
    EXPECT_EQ(outer[1][1][0], Variant("changed"));
}

// Copies share no nested arrays either: writes at both levels and a resize of the copy must leave
// the original alone.
TEST(VariantArray, CopyIsDeep)
{
    Variant original = VarArrayOf({"a", VarArrayOf({"inner"})});
    Variant copy = original;
    EXPECT_EQ(copy, original);
    copy[0] = "changed";
    copy[1][0] = "changed too";
    VarArrayRedim(copy, 5);
    EXPECT_EQ(original[0], Variant("a"));
    EXPECT_EQ(original[1][0], Variant("inner"));
    EXPECT_EQ(VarArrayHighBound(original, 1), 1);
    EXPECT_NE(copy, original);

    // Covers copy assignment as well, which runs different code from the copy construction above.
    Variant assigned;
    assigned = original;
    assigned[1][0] = "x";
    EXPECT_EQ(original[1][0], Variant("inner"));
}

TEST(VariantArray, SelfAssignmentKeepsTheArray)
{
    Variant list = VarArrayOf({1, 2});
    Variant& same = list;
    // Source and target are one object here, so an assignment that released the old elements
    // before copying would lose them.
    list = same;
    EXPECT_EQ(list, VarArrayOf({1, 2}));
}

TEST(VariantArray, AnElementCanTakeItsOwnArrayAsValue)
{
    Variant list = VarArrayOf({1, 2});
    // The target cell lies inside the value being assigned, so the value has to be copied before
    // the cell is overwritten. The cell ends up with the old list of 1 and 2, and no cycle arises.
    list[0] = list;
    EXPECT_EQ(list[0], VarArrayOf({1, 2}));
    EXPECT_EQ(list[1], Variant(2));
}

TEST(VariantArray, EqualityComparesBoundsAndElements)
{
    Variant fromOne = VarArrayCreate({1, 2});
    Variant fromZero = VarArrayCreate({0, 1});
    // Both arrays hold two Empty cells, so the difference in bounds alone makes them unequal.
    EXPECT_NE(fromOne, fromZero);
    EXPECT_EQ(VarArrayOf({1, "a"}), VarArrayOf({1, "a"}));
    EXPECT_NE(VarArrayOf({1, "a"}), VarArrayOf({1, "b"}));
    // Four Empty cells on either side, but one dimension against two: an equal element count is
    // not enough.
    EXPECT_NE(VarArrayCreate({0, 3}), VarArrayCreate({0, 1}, {0, 1}));
}

} // namespace
} // namespace kv
