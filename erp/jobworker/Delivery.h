#pragma once
// Mail and short messages of the notices, as the installation's server configuration
// ("TessaroS.ini") sets them up:
//
//     [Mail]
//     Relay=smtp://mail.example.com:25   ; the SMTP relay; no mail is sent without it
//     From=erp@example.com               ; the sender's address
//     User=erp                           ; the relay's login, when it asks for one
//     Password=KV1:...                   ; its password, in the scrambled form of ScramblePassword
//     [SMS]
//     Command=/usr/local/bin/send-sms    ; the gateway command, run as: Command number text
//     TimeoutSeconds=30
//
// The gateway command gets the number and the text as two arguments of its own and is run
// without a shell, so nothing in them is read as a command. The password reaches only the mail
// library; no message or log holds it.
#include "erp/jobworker/Notices.h"

#include <string>

namespace kv::jobworker {

struct TDeliverySettings {
    std::string MailRelay;
    std::string MailFrom;
    std::string MailUser;
    std::string MailPassword;
    std::string SmsCommand;
    int SmsTimeoutSeconds = 30;
};

/// The settings of the installation's server configuration. Raises ENoticeError when the mail
/// password is not in the scrambled form.
TDeliverySettings ReadDeliverySettings();

/// Whether the text can stand as an address in a mail's header: one "@" between non-empty
/// parts, no blank, control character, comma, angle bracket or quotation mark.
bool IsMailAddress(const std::string& address);

/// Sends the notice to one address through the relay. Raises ENoticeError with the relay's
/// reason when it is not sent, and when no relay is set or an address is unfit.
void SendMail(const TDeliverySettings& settings, const std::string& to, const TNotice& notice);

/// Runs the gateway command for one number. Raises ENoticeError when no command is set, the
/// number is not a phone number, or the command fails, does not start or does not end in time.
void SendSms(const TDeliverySettings& settings, const std::string& number, const std::string& text);

} // namespace kv::jobworker
