/*
 * Turns a job's notification document into recipients, and a finished run into the text they are
 * sent. ReadRecipients parses the document; CompleteRecipients then fills the gaps from KVCMA and
 * settles each Language, which selects the labels and script in ComposeNotice. PutInInbox stores a
 * composed notice in KVCIB and is the one function here that writes to the database. ComposeNotice
 * and ConditionLines both get their condition lines from Lines, which relies on ValueText to
 * recognise the shape of each value.
 */
#include "erp/jobworker/Notices.h"

#include "platform/os/StrUtils.h"
#include "platform/text/ChineseConverter.h"
#include "platform/xml/XmlDocument.h"

#include <algorithm>
#include <map>

namespace kv::jobworker {

using erpdb::SqlInt;
using erpdb::SqlText;
using erpdb::TextOf;

namespace {

// The labels of a notice, in the three interface languages.
struct TLabels {
    const char* Succeeded;
    const char* Failed;
    const char* Program;
    const char* Job;
    const char* Status;
    const char* Started;
    const char* Ended;
    const char* Conditions;
    const char* Output;
    const char* NoOutput;
    const char* Message;
    const char* Open;
    const char* Separator;
};

// Serves "CHT" too, as InLanguage converts these strings on use. The initialisers go by position
// and all have the same type, so a new label must take the same place in TLabels and in both
// tables; the compiler would not notice a swap.
const TLabels ChineseLabels = {"完成", "失败", "程序", "作业", "状态", "开始时间", "结束时间",
                               "本次运行条件", "报表输出", "（无）", "信息", "～", "："};
const TLabels EnglishLabels = {"done", "failed", "Program", "Job", "Status", "Started", "Ended",
                               "Conditions of this run", "Report output", "(none)", "Message", "~", ": "};

const ChineseConverter& Traditional()
{
    // Built on the first call and kept for later ones, so the converter is set up once.
    static const ChineseConverter converter(ChineseConversion::SimplifiedToTraditional);
    return converter;
}

std::string InLanguage(const std::string& text, const std::string& language)
{
    return language == "CHT" ? Traditional().Convert(text) : text;
}

std::string ShownTime(const std::string& stamp)
{
    // Text of any other length, "" included, is shown unchanged. In a full stamp the last six
    // digits 083005 become 08:30:05.
    if (stamp.size() != 14)
        return stamp;
    return stamp.substr(0, 4) + "/" + stamp.substr(4, 2) + "/" + stamp.substr(6, 2) + " " + stamp.substr(8, 2) + ":"
           + stamp.substr(10, 2) + ":" + stamp.substr(12, 2);
}

// The element count of a one-dimensional array, and 0 for anything else, so callers can test a
// value's shape without first asking whether it is an array.
int Count(const Variant& array)
{
    return array.IsArray() && VarArrayDimCount(array) == 1
               ? VarArrayHighBound(array, 1) - VarArrayLowBound(array, 1) + 1
               : 0;
}

// Counts from 0 whatever the array's lower bound is. There is no range check here, so callers test
// Count first.
const Variant& At(const Variant& array, int index) { return array[VarArrayLowBound(array, 1) + index]; }

bool IsScalarText(const Variant& value)
{
    return value.IsString() || value.IsNumeric() || value.IsBoolean();
}

// A value as a notice shows it; "" for a shape it does not show.
std::string ValueText(const Variant& value, const char* rangeMark)
{
    if (IsScalarText(value))
        return VarToStr(value);
    // A range is marked by "\x04" in front: {"\x04", "A01", "A09"} with the mark "~" gives "A01 ~
    // A09", and an empty bound leaves its side of the mark blank.
    if (Count(value) == 3 && VarToStr(At(value, 0)) == "\x04")
        return VarToStr(At(value, 1)) + " " + rangeMark + " " + VarToStr(At(value, 2));
    // A list is marked by "\x05", and its items are plain codes or arrays that start with the
    // code: {"\x05", "A", {"B", "Name"}} gives "A, B".
    if (Count(value) >= 1 && VarToStr(At(value, 0)) == "\x05") {
        std::string codes;
        for (int i = 1; i < Count(value); ++i) {
            const Variant& item = At(value, i);
            const std::string code = IsScalarText(item) ? VarToStr(item) : Count(item) > 0 ? VarToStr(At(item, 0)) : "";
            codes += (codes.empty() ? "" : ", ") + code;
        }
        return codes;
    }
    // A choice is its number and its text, so {2, "Detail"} gives "Detail".
    if (Count(value) == 2 && At(value, 0).IsNumeric() && At(value, 1).IsString())
        return VarToStr(At(value, 1));
    return {};
}

// At most that many characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t count)
{
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // UTF-8 continuation bytes (10xxxxxx) are not counted, so the cut falls before a whole
        // character. With count 2, "a中b" is cut at byte 4, which keeps "a中".
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == count)
            return text.substr(0, at);
    }
    return text;
}

std::vector<std::string> Lines(const Variant& texts, const Variant& values, const TLabels& labels,
                               const std::string& language)
{
    std::vector<std::string> lines;
    if (!texts.IsArray() || !values.IsArray())
        return lines;
    const int low = VarArrayLowBound(values, 1);
    const int high = VarArrayHighBound(values, 1);
    for (int slot = low; slot <= high; ++slot) {
        // Captions and values belong together by equal index, not by position from the start, so a
        // value slot outside the bounds of the texts has no caption and is skipped.
        if (slot < VarArrayLowBound(texts, 1) || slot > VarArrayHighBound(texts, 1))
            continue;
        const Variant& text = texts[slot];
        const std::string caption = Count(text) > 0 && IsScalarText(At(text, 0)) ? Trim(VarToStr(At(text, 0)))
                                    : IsScalarText(text)                          ? Trim(VarToStr(text))
                                                                                  : std::string();
        bool shown = true;
        std::string value;
        // A value that cannot be turned into text costs only its own line; the rest of the notice
        // is still written.
        try {
            value = ValueText(values[slot], labels.Open);
            // An empty plain value still gets its line, with nothing after the separator. An empty
            // result from an array means an unknown shape or a list without codes, and that slot
            // is dropped.
            shown = !value.empty() || IsScalarText(values[slot]);
        } catch (const std::exception&) {
            shown = false;
        }
        if (!caption.empty() && shown)
            lines.push_back(InLanguage(caption, language) + labels.Separator + value);
    }
    return lines;
}

} // namespace

std::vector<TRecipient> ReadRecipients(const std::string& notifyXml)
{
    const std::string text = Trim(notifyXml);
    if (text.empty() || text == "N")
        return {};
    XmlDocument document;
    if (!document.TryLoadText(text))
        throw ENoticeError("The notification document cannot be read: " + document.ParseError());
    // Keyed by number, so R2 comes before R10 however the document orders them; if a number occurs
    // twice, the later element wins.
    std::map<int, TRecipient> numbered;
    for (const XmlNode& element : document.DocumentElement().ChildElements()) {
        const std::string name = element.Name();
        int number = 0;
        if (name.size() < 2 || name[0] != 'R' || !TryStrToInt(name.substr(1), number) || number < 1)
            continue;
        TRecipient recipient;
        recipient.Id = Trim(element.Attribute("ID"));
        // One element without an ID rejects the whole document, so no recipients are returned from
        // it.
        if (recipient.Id.empty())
            throw ENoticeError("The recipient " + name + " of the notification document has no ID");
        recipient.Name = element.Attribute("Name");
        recipient.Mobile = Trim(element.Attribute("Mob"));
        recipient.Mail = Trim(element.Attribute("Mail"));
        recipient.Type = element.Attribute("Type");
        // The flags go by position and only a capital Y counts: "YNY" means inbox and mail but no
        // SMS. A shorter text leaves the missing channels off.
        const std::string flags = element.Attribute("Msg");
        recipient.ToInbox = flags.size() > 0 && flags[0] == 'Y';
        recipient.BySms = flags.size() > 1 && flags[1] == 'Y';
        recipient.ByMail = flags.size() > 2 && flags[2] == 'Y';
        numbered[number] = recipient;
    }
    std::vector<TRecipient> recipients;
    for (auto& [number, recipient] : numbered)
        recipients.push_back(recipient);
    return recipients;
}

void CompleteRecipients(erpdb::TConnection& connection, std::vector<TRecipient>& recipients,
                        const std::string& defaultLanguage)
{
    for (TRecipient& recipient : recipients) {
        const erpdb::TRows rows =
            connection.Select("SELECT MA003, MA004, MA010 FROM KVCMA WHERE MA001 = ?", {SqlText(recipient.Id)});
        std::string language;
        if (!rows.empty()) {
            // What the document gives takes precedence; the user's record only fills blanks.
            if (recipient.Mobile.empty())
                recipient.Mobile = Trim(TextOf(rows.front()[0]));
            if (recipient.Mail.empty())
                recipient.Mail = Trim(TextOf(rows.front()[1]));
            language = UpperCase(Trim(TextOf(rows.front()[2])));
        }
        // defaultLanguage is taken over unchecked, so the caller must pass one of the three codes.
        recipient.Language = language == "CHS" || language == "CHT" || language == "ENG" ? language : defaultLanguage;
    }
}

std::string LanguageOfCodePage(const std::string& codePage)
{
    if (codePage == "936")
        return "CHS";
    if (codePage == "950")
        return "CHT";
    return "ENG";
}

std::vector<std::string> ConditionLines(const Variant& texts, const Variant& values)
{
    // With "CHS" the captions stay as written, and the separator and range mark are the full-width
    // Chinese ones.
    return Lines(texts, values, ChineseLabels, "CHS");
}

TNotice ComposeNotice(const TRunReport& run, const std::string& language)
{
    const TLabels& labels = language == "ENG" ? EnglishLabels : ChineseLabels;
    // Converts for "CHT" only. For "ENG" it returns the text as it is, so a Chinese program name
    // stays Chinese beside English labels.
    const auto local = [&](const std::string& text) { return InLanguage(text, language); };
    const std::string status = local(run.Succeeded ? labels.Succeeded : labels.Failed);
    const std::string program =
        run.ProgramName.empty() ? run.Program : run.Program + " " + local(run.ProgramName);
    TNotice notice;
    notice.Subject =
        program + " " + local(labels.Job) + " " + run.JobNumber + " " + status + " (" + ShownTime(run.Ended) + ")";
    std::string body;
    // Only the label is converted here; a value must arrive in the form the reader should see.
    const auto line = [&](const char* label, const std::string& value) {
        body += local(label) + labels.Separator + value + "\n";
    };
    line(labels.Program, program);
    line(labels.Job, run.JobNumber + " / " + run.RunId);
    line(labels.Status, status);
    line(labels.Started, ShownTime(run.Started));
    line(labels.Ended, ShownTime(run.Ended));
    if (!Trim(run.Message).empty())
        line(labels.Message, run.Message);
    line(labels.Output, run.OutputFile.empty() ? local(labels.NoOutput) : run.OutputFile);
    body += local(labels.Conditions) + labels.Separator + "\n";
    for (const std::string& condition : Lines(run.ConditionTexts, run.ConditionValues, labels, language))
        body += "  " + condition + "\n";
    notice.Body = body;
    return notice;
}

void PutInInbox(erpdb::TConnection& connection, const std::string& user, const TRunReport& run,
                const TNotice& notice, const std::string& time)
{
    // Workers on other machines may number a message for the same user at the same moment.
    connection.RunInTransaction([&] {
        // Must come before the INSERT: its MAX(IB002) + 1 is unique only while no other
        // transaction can add a row for this user.
        connection.LockForWriting("KVCIB");
        // A user's first message gets number 1, since COALESCE turns the missing maximum into 0.
        // IB005 takes the run number, the part of RunId after its first eight characters
        // ("000000120003" gives "0003"); a RunId shorter than eight makes substr throw, which
        // leaves the message unwritten.
        connection.Execute(
            "INSERT INTO KVCIB (IB001, IB002, IB003, IB004, IB005, IB006, IB007, IB008) VALUES (?, "
            "(SELECT COALESCE(MAX(IB002), 0) + 1 FROM KVCIB WHERE IB001 = ?), ?, ?, ?, ?, ?, 'N')",
            {SqlText(user), SqlText(user), SqlText(time), SqlText(run.JobNumber), SqlText(run.RunId.substr(8)),
             SqlText(FirstCharacters(notice.Subject, 255)), SqlText(notice.Body)});
    });
}

} // namespace kv::jobworker
