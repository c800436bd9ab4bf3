#pragma once
// The notices a job run sends to the recipients of its job's notification document: a message
// in each recipient's inbox (KVCIB), a mail, a short message, as the recipient's "Msg" flags
// ask (message, SMS, mail, in that order).
//
// The document is the one the options form writes: a root element holding R1, R2, ... with
// the attributes ID, Name, Mob, Mail, Type and Msg. "" and "N" name nobody. A recipient without
// a mobile number or mail address in the document is reached at the ones of the user of that
// code (KVCMA), and is written to in that user's interface language (KVCMA.MA010), else in the
// installation's.
//
// A notice names the program, the run's status and times, the conditions the run used, as
// "caption: value" lines from the job's condition texts and the values after the dynamic
// dates were applied, and where the output is. For "CHT" readers the captions are turned into
// traditional characters; for "ENG" readers they stay as the form wrote them, next to English
// labels.
#include "erp/db/Database.h"
#include "platform/ole/Variant.h"
#include "platform/os/Exception.h"

#include <string>
#include <vector>

namespace kv::jobworker {

/// A notification document that cannot be read.
class ENoticeError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "ENoticeError"; }
};

struct TRecipient {
    std::string Id;
    std::string Name;
    std::string Mobile;
    std::string Mail;
    std::string Type;
    bool ToInbox = false;
    bool BySms = false;
    bool ByMail = false;
    /// "CHS", "CHT" or "ENG".
    std::string Language;
};

/// The recipients of a notification document, in the order R1, R2, ...; none for "" and "N".
/// Raises ENoticeError for a text that is no XML, or an element without an ID.
std::vector<TRecipient> ReadRecipients(const std::string& notifyXml);

/// Fills the missing mobile numbers, mail addresses and the languages from the users table;
/// defaultLanguage for a user without one (or no user of that code).
void CompleteRecipients(erpdb::TConnection& connection, std::vector<TRecipient>& recipients,
                        const std::string& defaultLanguage);

/// "CHS" for code page "936", "CHT" for "950", "ENG" for any other.
std::string LanguageOfCodePage(const std::string& codePage);

/// What a notice says about a run.
struct TRunReport {
    std::string Program;
    std::string ProgramName;
    std::string JobNumber;
    std::string RunId;
    bool Succeeded = false;
    /// "YYYYMMDDHHMMSS".
    std::string Started;
    std::string Ended;
    std::string Message;
    /// The job's condition texts ([caption, control name] from 1) and the values the run used.
    Variant ConditionTexts;
    Variant ConditionValues;
    /// The output file; "" when the run left none.
    std::string OutputFile;
};

struct TNotice {
    std::string Subject;
    std::string Body;
};

/// The notice in a language ("CHS", "CHT", "ENG").
TNotice ComposeNotice(const TRunReport& run, const std::string& language);

/// The conditions as "caption: value" lines: a range "begin ~ end" (an empty bound open), a
/// list its codes, a choice its text, a text or number itself; values of other shapes and
/// slots without a caption are left out.
std::vector<std::string> ConditionLines(const Variant& texts, const Variant& values);

/// Puts the notice in the user's inbox, numbered after the user's last message.
void PutInInbox(erpdb::TConnection& connection, const std::string& user, const TRunReport& run,
                const TNotice& notice, const std::string& time);

} // namespace kv::jobworker
