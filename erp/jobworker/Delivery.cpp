/*
 * Delivers notices by mail through libcurl and short messages through an external command.
 * ReadDeliverySettings loads both setups from the server's ini file and the senders take the
 * result, so neither reads the configuration itself. A missing relay or command raises no error
 * until something is to be sent. Both senders check their input first, block until the delivery
 * has ended or timed out, and report failure by raising ENoticeError.
 */
#include "erp/jobworker/Delivery.h"

#include "platform/os/IniFile.h"
#include "platform/os/StrUtils.h"
#include "support/TessaroINI.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace kv::jobworker {

namespace {

std::string Base64(const std::string& text)
{
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

// The body in base64 lines of 76 characters, so no line of the notice reaches the relay as a
// command or a terminator.
std::string Base64Lines(const std::string& text)
{
    const std::string encoded = Base64(text);
    std::string lines;
    // 100 encoded characters become one line of 76 and one of 24; substr shortens the last piece
    // by itself. An empty body gives no line at all.
    for (std::size_t at = 0; at < encoded.size(); at += 76)
        lines += encoded.substr(at, 76) + "\r\n";
    return lines;
}

// The addresses go into the header as they are, so SendMail must have checked both with
// IsMailAddress before. The subject needs no such check: base64 leaves no line break in it that
// could start another header field.
std::string MailText(const TDeliverySettings& settings, const std::string& to, const TNotice& notice)
{
    // The C locale gives English day and month names, as mail headers require, whatever language
    // the machine is set to.
    const std::string date =
        QLocale::c().toString(QDateTime::currentDateTime(), "ddd, dd MMM yyyy HH:mm:ss t").toStdString();
    return "Date: " + date + "\r\nFrom: <" + settings.MailFrom + ">\r\nTo: <" + to + ">\r\nSubject: =?UTF-8?B?"
           + Base64(notice.Subject) + "?=\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
           + "Content-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(notice.Body);
}

struct TUpload {
    std::string Text;
    std::size_t Sent = 0;
};

// libcurl calls this repeatedly for the next piece of the mail, and Sent remembers how far it got.
// A text of 100000 bytes read through a buffer of 65536 goes out as 65536, then 34464, then 0,
// which tells libcurl that the upload is complete.
std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* data)
{
    auto* upload = static_cast<TUpload*>(data);
    const std::size_t length = std::min(size * count, upload->Text.size() - upload->Sent);
    std::memcpy(buffer, upload->Text.data() + upload->Sent, length);
    upload->Sent += length;
    return length;
}

struct TCurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct TListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Accepts 1 to 20 characters, all digits except for an optional plus sign in front. Blanks and
// hyphens are refused, so "+49 30" fails and "+4930" passes, and the gateway command never gets a
// number that looks like an option.
bool IsPhoneNumber(const std::string& number)
{
    if (number.empty() || number.size() > 20)
        return false;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        if (!(c >= '0' && c <= '9') && !(i == 0 && c == '+'))
            return false;
    }
    return number != "+";
}

} // namespace

TDeliverySettings ReadDeliverySettings()
{
    const TTessaroIniS server;
    const TIniFile ini(server.IniFileName());
    TDeliverySettings settings;
    settings.MailRelay = Trim(ini.ReadString("Mail", "Relay", ""));
    settings.MailFrom = Trim(ini.ReadString("Mail", "From", ""));
    settings.MailUser = Trim(ini.ReadString("Mail", "User", ""));
    settings.MailPassword = UnscramblePassword(Trim(ini.ReadString("Mail", "Password", "")), InstallationPasswordKey());
    // A password that cannot be unscrambled comes back as a marker text, which would otherwise be
    // sent to the relay as the password. The message names the file but not the value.
    if (settings.MailPassword == PasswordErrorMarker)
        throw ENoticeError("The mail password in " + server.IniFileName() + " is not in the scrambled form");
    settings.SmsCommand = Trim(ini.ReadString("SMS", "Command", ""));
    // A missing or non-numeric entry gives 30 seconds; 0 or a negative number is raised to 1, so
    // the waits in SendSms always have a positive limit.
    settings.SmsTimeoutSeconds = std::max(1, StrToIntDef(Trim(ini.ReadString("SMS", "TimeoutSeconds", "")), 30));
    return settings;
}

bool IsMailAddress(const std::string& address)
{
    const std::size_t at = address.find('@');
    // For "a@" the sign is at 1 and the size is 2, so nothing follows it and the address is
    // refused; "@b" and "a@b@c" fail as well.
    if (at == std::string::npos || at == 0 || at + 1 >= address.size() || address.find('@', at + 1) != std::string::npos)
        return false;
    for (const char c : address) {
        // Without the cast, bytes above 127 would be negative where char is signed and would count
        // as control characters. Line breaks fall under the first test, so an address cannot add
        // lines to the mail's header.
        if (static_cast<unsigned char>(c) <= ' ' || c == 127 || std::strchr(",<>\"()[];:\\", c) != nullptr)
            return false;
    }
    return true;
}

void SendMail(const TDeliverySettings& settings, const std::string& to, const TNotice& notice)
{
    if (settings.MailRelay.empty())
        throw ENoticeError("No mail relay is set up ([Mail] Relay)");
    if (!IsMailAddress(settings.MailFrom))
        throw ENoticeError("The sender \"" + settings.MailFrom + "\" is no mail address ([Mail] From)");
    if (!IsMailAddress(to))
        throw ENoticeError("\"" + to + "\" is no mail address");
    const std::unique_ptr<CURL, TCurlFree> curl(curl_easy_init());
    if (!curl)
        throw ENoticeError("The mail library cannot be started");
    // libcurl keeps only pointers to this list and to the upload below, so both must live until
    // curl_easy_perform has returned.
    const std::unique_ptr<curl_slist, TListFree> recipients(curl_slist_append(nullptr, ("<" + to + ">").c_str()));
    TUpload upload{MailText(settings, to, notice)};
    const std::string from = "<" + settings.MailFrom + ">";
    curl_easy_setopt(curl.get(), CURLOPT_URL, settings.MailRelay.c_str());
    // Any other scheme in the configured relay, such as http or file, makes the transfer fail.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 120L);
    // Without a user no login is set, and a configured password is ignored.
    if (!settings.MailUser.empty()) {
        curl_easy_setopt(curl.get(), CURLOPT_USERNAME, settings.MailUser.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, settings.MailPassword.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    }
    const CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK)
        throw ENoticeError("The mail to " + to + " was not sent through " + settings.MailRelay + ": "
                           + curl_easy_strerror(result));
}

void SendSms(const TDeliverySettings& settings, const std::string& number, const std::string& text)
{
    if (settings.SmsCommand.empty())
        throw ENoticeError("No short message gateway is set up ([SMS] Command)");
    if (!IsPhoneNumber(number))
        throw ENoticeError("\"" + number + "\" is no phone number");
    QProcess gateway;
    // Puts the command's error output into the same stream as its normal output, so readAll below
    // returns both for the error message.
    gateway.setProcessChannelMode(QProcess::MergedChannels);
    gateway.start(QString::fromStdString(settings.SmsCommand),
                  QStringList{QString::fromStdString(number), QString::fromStdString(text)});
    // Starting and ending have separate limits: with 30 seconds set, a call can take up to about
    // 60.
    if (!gateway.waitForStarted(settings.SmsTimeoutSeconds * 1000))
        throw ENoticeError("The short message gateway " + settings.SmsCommand + " cannot be started: "
                           + gateway.errorString().toStdString());
    if (!gateway.waitForFinished(settings.SmsTimeoutSeconds * 1000)) {
        gateway.kill();
        // Gives the killed process up to a second to end before the QProcess object is destroyed.
        gateway.waitForFinished(1000);
        throw ENoticeError("The short message gateway did not end within " + std::to_string(settings.SmsTimeoutSeconds)
                           + " seconds");
    }
    // An exit code means something only after a normal end, so a crash is tested for separately.
    if (gateway.exitStatus() != QProcess::NormalExit || gateway.exitCode() != 0)
        throw ENoticeError("The short message gateway failed with exit code " + std::to_string(gateway.exitCode())
                           + ": " + Trim(gateway.readAll().toStdString()));
}

} // namespace kv::jobworker
