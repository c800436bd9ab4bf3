#pragma once
// Shared routines of the condition form: coded messages and their formatting, the rules that
// tie a module file to its program code and help, the company's date formats, and the items of
// a required-field list.
//
// A coded message is "<kind>;<number>[;<argument>...]", for example "E;000038" or
// "E;000013;" followed by the server's reason. The kind letter chooses the dialog; a number
// that is not positive marks a message that is logged but not shown.
#include "platform/ole/Variant.h"
#include "platform/ui/Dialogs.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv {

/// The argument slots a reported message always has.
inline constexpr int MessageArgumentSlots = 10;

/// A coded message taken apart.
struct TMessageCode {
    std::string Kind;
    /// The number as it is looked up: a positive number as written, any other (zero, negative,
    /// no number) without its first character.
    std::string Number;
    /// Whether the number is positive, so that the message is shown.
    bool Shown = false;
    /// MessageArgumentSlots texts: the fields after the number, the rest empty. A code with
    /// more fields keeps the tail, separators included, in the last slot.
    std::vector<std::string> Args;
};

/// Splits a coded message at its ";" separators.
TMessageCode ParseMessageCode(std::string_view code);

/// The dialog of a message kind: "C", "D" and "W" warnings, "E" errors, "I" information, "Q"
/// confirmations, anything else custom.
TMsgDlgType MessageDialogType(std::string_view kind);
/// The buttons of a coded dialog of that kind when the caller names none: OK and Cancel for
/// "C", "Q" and "W", Yes, No and Cancel for "D", OK for the others.
TMsgDlgButtons MessageDialogButtons(std::string_view kind);

/// The format with its placeholders filled by the platform's rules for the conversions that
/// messages use: "%s" (any value with a text: texts, numbers, Booleans, dates; "%.3s" keeps
/// three characters) and "%d" (integers; "%.2d" at least two digits, zero-padded), each with an
/// optional argument index ("%1:s"), left alignment ("-") and width; "%%" is "%". Placeholders
/// take the arguments in turn. Raises EConvertError "Format '%x' invalid or incompatible with
/// argument" for any other or unfinished placeholder or an argument that does not fit, and
/// "No argument for format '%s'" when the arguments run out.
std::string FormatMessage(std::string_view format, const std::vector<Variant>& args);
/// The text a message shows when it cannot be formatted: the text, a carriage return, then each
/// argument followed by ";".
std::string UnformattedMessage(std::string_view text, const std::vector<std::string>& args);

/// Whether the module file is a library: its extension is ".so", ignoring case.
bool IsLibraryModuleFile(std::string_view path);
/// The upper-case program code of a module file: its name without folder, cut one character
/// before the extension (two when standalone), at least six characters. "WKOR52C.so" gives
/// "WKOR52"; so does the standalone program "WKOR52CX".
std::string ProgramCodeOf(std::string_view path, bool standalone);
/// Whether the form belongs to the program: characters 4 to 6 of the form's name equal
/// characters 1 to 3 of the program code, ignoring case ("frmWKOR52" and "WKOR52").
bool FormBelongsToProgram(std::string_view formName, std::string_view programCode);
/// The help number of a program, empty when the program has no help: "6" for a 4th character
/// "A", "8" for "M", then the 5th character as the type; otherwise "1" and the 4th character as
/// the type. Type "B" adds "3", "R" adds "2"; then the last two characters and "0000".
/// "WKOR52" gives "12520000".
std::string HelpNumberOf(std::string_view programCode);

// ---- Date formats ----
//
// The company's date format (system parameter "Sys001") orders year, month and day: 1 year,
// month, day; 2 month, day, year; 3 day, month, year; 4 and 5 a Republic of China year (the
// Gregorian year - 1911) of two or three digits, month, day. Fields are joined by the date
// separator ("Sys002"). Other format codes have no mask and no template.

/// The edit mask of a date: "9999", separator, "99", separator, "99", ";1; " for format 1, the
/// fields of the other formats likewise ("99/99/9999;1; " for formats 2 and 3 with "/").
std::string DateEditMask(int format, std::string_view separator);
/// What a date edit shows when blank: the mask's fields as spaces ("    /  /  " for format 1).
std::string DateBlankTemplate(int format, std::string_view separator);
/// The same for a year and month: "9999/99;1; " and "    /  " for format 1, month first for
/// formats 2 and 3.
std::string YearMonthEditMask(int format, std::string_view separator);
std::string YearMonthBlankTemplate(int format, std::string_view separator);

/// A date typed in the format as "YYYYMMDD" (the year as a plain number, month and day of two
/// digits). Empty for a blank text, one equal to the blank template (both trimmed), and for a
/// format outside 1 to 5. A text that is not three numbers cut by the separator comes back
/// trimmed, as typed, for the checks to reject.
std::string NormalizeDateText(std::string_view text, int format, std::string_view separator);
/// A year and month typed in the format as "YYYYMM". Empty for a blank text, one equal to the
/// year-month blank template, and for a format outside 1 to 5; a text whose two parts are not
/// both non-zero numbers comes back trimmed.
std::string NormalizeYearMonthText(std::string_view text, int format, std::string_view separator);

// ---- Required fields ----

/// One item of a required-field list: "name[;flag[;part]]".
struct TRequiredField {
    std::string Name;
    /// False when the flag is "N" (any case) or an integer other than -1: the field is
    /// coloured but may stay empty.
    bool Enforced = true;
    /// For a selection panel: 1 its begin edit, 2 its end edit, 3 its list, anything else all
    /// three.
    int Part = 0;
};

/// The items of a list separated by ",", blanks around names, flags and parts trimmed; items
/// without a name are left out.
std::vector<TRequiredField> ParseRequiredFields(std::string_view list);

} // namespace kv
