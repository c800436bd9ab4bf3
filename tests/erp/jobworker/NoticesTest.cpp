// The notices of a job run: who gets them, what they say in each language, and the mail and
// short message deliveries against a loopback SMTP sink and a gateway script that records its
// arguments.
#include "erp/jobworker/Delivery.h"
#include "erp/jobworker/Notices.h"

#include "platform/os/StrUtils.h"
#include "support/TessaroINI.h"

#include "SmtpSink.h"
#include "common/TempInstallation.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kv::jobworker {
namespace {

using kvtest::TempInstallation;

// The elements stand in the text as R2, R1, R3, so ADMIN coming first shows that the number after
// the R sets the order, not the place in the document. The element Other carries a full Msg and is
// still left out, because its name is not an R with a number.
TEST(ReadRecipients, TheDocumentsRecipientsInNumberOrder)
{
    const std::vector<TRecipient> recipients = ReadRecipients(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root>"
        "<R2 ID=\"COST01\" Name=\"成本会计\" Mail=\"c@example.com\" Type=\"1\" Msg=\"NNY\"/>"
        "<R1 ID=\"ADMIN\" Name=\"\" Type=\"5\" Msg=\"YNN\"/>"
        "<R3 ID=\"PROD01\" Mob=\"13800000003\" Msg=\"Y\"/>"
        "<Other ID=\"X\" Msg=\"YYY\"/></Root>");
    // An assertion and not an expectation, since the lines below index the vector and must not run
    // on a shorter one.
    ASSERT_EQ(recipients.size(), 3u);
    EXPECT_EQ(recipients[0].Id, "ADMIN");
    EXPECT_TRUE(recipients[0].ToInbox);
    // The places of Msg are read one by one: the first asks for the inbox message, the second for
    // the short message, the third for mail. "YNN" therefore sets ToInbox alone, and "NNY" of
    // COST01 sets ByMail alone.
    EXPECT_FALSE(recipients[0].BySms || recipients[0].ByMail);
    EXPECT_EQ(recipients[1].Mail, "c@example.com");
    EXPECT_TRUE(recipients[1].ByMail && !recipients[1].ToInbox);
    EXPECT_EQ(recipients[2].Mobile, "13800000003");
    EXPECT_TRUE(recipients[2].ToInbox) << "a one-character Msg asks for the message alone";
    EXPECT_FALSE(recipients[2].BySms || recipients[2].ByMail);
}

TEST(ReadRecipients, NobodyOrAClearFault)
{
    // An empty text and a bare "N" both mean that nobody is to be told, and neither is taken for
    // broken XML. An element that is not closed and a recipient without an ID are faults and
    // throw, so that a notice is not dropped in silence.
    EXPECT_TRUE(ReadRecipients("").empty());
    EXPECT_TRUE(ReadRecipients("N").empty());
    EXPECT_THROW(ReadRecipients("<Root><R1 ID=\"A\"></Root>"), ENoticeError);
    EXPECT_THROW(ReadRecipients("<Root><R1 Name=\"no code\" Msg=\"YNN\"/></Root>"), ENoticeError);
}

// The captions of the conditions, each paired with the name of its control. The array runs from 1
// to 6 and matches Values() index by index, so an entry added to one function needs its partner in
// the other.
Variant Texts()
{
    Variant texts = VarArrayCreate({1, 6});
    texts[1] = VarArrayOf({u"选择成本年月", u"sp01"});
    texts[2] = VarArrayOf({u"选择工单业务日期", u"sp02"});
    texts[3] = VarArrayOf({u"选择品号", u"sp03"});
    texts[4] = VarArrayOf({u"分析方式", u"cbo05"});
    texts[5] = VarArrayOf({u"对比标准成本", u"chk06"});
    texts[6] = VarArrayOf({u"签核", u"grpSignIn"});
    return texts;
}

// One value for each shape that ConditionLines has to tell apart: a begin and end pair with and
// without an end, a list of code and name pairs, a choice given as number and text, a plain
// string, and the sign-off block.
Variant Values()
{
    Variant values = VarArrayCreate({1, 6});
    values[1] = VarArrayOf({u"\x04", u"202501", u""});
    values[2] = VarArrayOf({u"\x04", u"20250112", u"20250119"});
    values[3] = VarArrayOf({u"\x05", VarArrayOf({u"3010000012", u"落地扇"}), VarArrayOf({u"3010000013", u"台扇"})});
    values[4] = VarArrayOf({2, u"明细"});
    values[5] = u"Y";
    values[6] = VarArrayOf({u"每页打印签核", true, u"000001", u"核准：", u"", u""});
    return values;
}

TEST(ConditionLines, EachShapeAsItReads)
{
    // Six entries give five lines: the sign-off block at index 6 yields none. Index 1 has an empty
    // end, so its line stops after the tilde and a space. Of the list at index 3 only the codes
    // appear, and of the choice at index 4 only the text and not the number 2.
    EXPECT_EQ(ConditionLines(Texts(), Values()),
              (std::vector<std::string>{"选择成本年月：202501 ～ ", "选择工单业务日期：20250112 ～ 20250119",
                                        "选择品号：3010000012, 3010000013", "分析方式：明细", "对比标准成本：Y"}));
}

// A successful run that the notice and mail tests share. RunId is the job number followed by a
// four-digit run number, here 00000007 and 0002, and the times are fourteen-digit stamps that the
// notice has to spell out as 2025/01/19 08:05:00.
TRunReport FinishedRun()
{
    TRunReport run;
    run.Program = "WKOR52";
    run.ProgramName = "工单成本分析表";
    run.JobNumber = "00000007";
    run.RunId = "000000070002";
    run.Succeeded = true;
    run.Started = "20250119080500";
    run.Ended = "20250119080512";
    run.ConditionTexts = Texts();
    run.ConditionValues = Values();
    run.OutputFile = "/srv/erp/Report/000000070002.txt";
    return run;
}

TEST(ComposeNotice, NamesProgramStatusTimesConditionsAndOutputInTheReadersLanguage)
{
    // The parts are looked for as substrings, so a case names only the wording that matters for
    // its language and leaves the rest of the layout free.
    struct Case {
        const char* language;
        std::vector<std::string> parts;
    };
    // CHT expects the program name and the captions turned into traditional characters, while ENG
    // keeps them as they are stored and changes only the fixed words, the colon and the tilde. The
    // output path has to come through unaltered in each of them.
    const std::vector<Case> cases = {
        {"CHS", {"WKOR52 工单成本分析表 作业 00000007 完成 (2025/01/19 08:05:12)", "状态：完成",
                 "开始时间：2025/01/19 08:05:00", "选择工单业务日期：20250112 ～ 20250119",
                 "报表输出：/srv/erp/Report/000000070002.txt"}},
        {"CHT", {"WKOR52 工單成本分析表 作業 00000007 完成", "狀態：完成", "選擇工單業務日期：20250112 ～ 20250119",
                 "報表輸出：/srv/erp/Report/000000070002.txt"}},
        {"ENG", {"WKOR52 工单成本分析表 Job 00000007 done", "Status: done", "Started: 2025/01/19 08:05:00",
                 "选择工单业务日期: 20250112 ~ 20250119", "Report output: /srv/erp/Report/000000070002.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const TNotice notice = ComposeNotice(FinishedRun(), c.language);
        // Subject and body are joined, so a part may stand in either one.
        const std::string whole = notice.Subject + "\n" + notice.Body;
        for (const std::string& part : c.parts)
            EXPECT_NE(whole.find(part), std::string::npos) << part << " in\n" << whole;
    }
    // The same run turned into a failure. The output file is cleared as well, because the notice
    // must say in words that there is none and must not leave the line empty.
    TRunReport failed = FinishedRun();
    failed.Succeeded = false;
    failed.OutputFile.clear();
    failed.Message = "Report type \"X\" is not one this report writes";
    const TNotice notice = ComposeNotice(failed, "CHS");
    EXPECT_NE(notice.Subject.find("失败"), std::string::npos);
    EXPECT_NE(notice.Body.find("信息：Report type \"X\""), std::string::npos);
    EXPECT_NE(notice.Body.find("报表输出：（无）"), std::string::npos);
}

TEST(IsMailAddress, OnlyPlainAddresses)
{
    EXPECT_TRUE(IsMailAddress("cost@example.com"));
    // Each entry breaks one rule: nothing at all, no at sign, an empty side, two at signs, a
    // space, a line break that would add a header of its own, angle brackets, and a comma that
    // would make two addresses.
    for (const char* bad : {"", "nobody", "@example.com", "a@", "a@b@c", "a b@example.com", "a@example.com\r\nBcc: x@y",
                            "<a@example.com>", "a,b@example.com"})
        EXPECT_FALSE(IsMailAddress(bad)) << bad;
}

TEST(SendMail, ReachesTheRelayWithTheRecipientAndTheNotice)
{
    kvtest::SmtpSink sink;
    TDeliverySettings settings;
    // The port of the sink is known only once it listens, so the address is asked for at run time.
    settings.MailRelay = sink.Url();
    settings.MailFrom = "erp@example.com";
    const TNotice notice = ComposeNotice(FinishedRun(), "CHS");
    SendMail(settings, "cost@example.com", notice);
    const auto mails = sink.WaitForMails(1);
    ASSERT_EQ(mails.size(), 1u);
    // The sink keeps what follows "MAIL FROM:" and "RCPT TO:" as it came, hence the angle
    // brackets.
    EXPECT_EQ(mails[0].From, "<erp@example.com>");
    EXPECT_EQ(mails[0].Recipients, std::vector<std::string>{"<cost@example.com>"});
    EXPECT_NE(mails[0].Data.find("To: <cost@example.com>"), std::string::npos);
    // Only the start of the encoded word is compared, without its closing mark. The base64 text
    // has to stand in one piece for the search to find it.
    const std::string subject = "Subject: =?UTF-8?B?" + QByteArray::fromStdString(notice.Subject).toBase64().toStdString();
    EXPECT_NE(mails[0].Data.find(subject), std::string::npos) << mails[0].Data;
    // The sink stores each received line with a plain line feed, so the empty line between headers
    // and body shows as two of them, and the encoded body begins two characters further on.
    const std::size_t body = mails[0].Data.find("\n\n");
    ASSERT_NE(body, std::string::npos);
    std::string encoded = mails[0].Data.substr(body + 2);
    encoded = StringReplace(encoded, "\n", "", rfReplaceAll);
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(encoded)).toStdString(), notice.Body);
}

TEST(SendMail, FailuresNameTheReason)
{
    TDeliverySettings settings;
    EXPECT_THROW(SendMail(settings, "cost@example.com", {}), ENoticeError) << "no relay";
    // Port 1 on the loopback address normally has no listener, so the connection is refused at
    // once and the test needs no timeout.
    settings.MailRelay = "smtp://127.0.0.1:1";
    settings.MailFrom = "erp@example.com";
    EXPECT_THROW(SendMail(settings, "a@example.com\r\nBcc: x@y", {}), ENoticeError) << "an unfit address";
    settings.MailUser = "erp";
    settings.MailPassword = "secret-word";
    // The exception is caught by hand because its text is checked as well: it has to say that the
    // mail was not sent and must not contain the password.
    try {
        SendMail(settings, "cost@example.com", {});
        FAIL() << "a relay that does not answer";
    } catch (const ENoticeError& error) {
        EXPECT_NE(std::string(error.what()).find("was not sent"), std::string::npos);
        EXPECT_EQ(std::string(error.what()).find("secret-word"), std::string::npos) << "the password is never told";
    }
}

TEST(SendMail, LogsInWithTheUserAndPasswordOfTheSettings)
{
    kvtest::SmtpSink sink;
    TDeliverySettings settings;
    settings.MailRelay = sink.Url();
    settings.MailFrom = "erp@example.com";
    settings.MailUser = "erp";
    settings.MailPassword = "secret-word";
    SendMail(settings, "cost@example.com", ComposeNotice(FinishedRun(), "ENG"));
    const auto mails = sink.WaitForMails(1);
    ASSERT_EQ(mails.size(), 1u);
    // The length is given because the text starts with a zero byte, at which a string built from
    // the bare literal would end. It counts 1 + 3 + 1 + 11 = 16 bytes: zero, user, zero, password.
    const std::string plain = std::string("\0erp\0secret-word", 16);
    EXPECT_EQ(mails[0].Login, "PLAIN " + QByteArray::fromStdString(plain).toBase64().toStdString());
}

TEST(ReadDeliverySettings, TheInstallationsMailAndGatewayWithTheScrambledPassword)
{
    TempInstallation install;
    const std::string serverFolder = install.Root() + "/server/";
    install.WriteTessaroKey(install.Root() + "/client/", serverFolder);
    // The password is scrambled with the key of the installation, so reading it back as plain text
    // shows that the reader uses the same key.
    const std::string scrambled = ScramblePassword("secret-word", InstallationPasswordKey());
    TempInstallation::WriteFile(serverFolder + "TessaroS.ini",
                                "[Mail]\nRelay=smtp://mail.example.com\nFrom=erp@example.com\nUser=erp\nPassword="
                                    + scrambled + "\n[SMS]\nCommand=/usr/local/bin/send-sms\nTimeoutSeconds=9\n");
    const TDeliverySettings settings = ReadDeliverySettings();
    EXPECT_EQ(settings.MailRelay, "smtp://mail.example.com");
    EXPECT_EQ(settings.MailFrom, "erp@example.com");
    EXPECT_EQ(settings.MailUser, "erp");
    EXPECT_EQ(settings.MailPassword, "secret-word");
    EXPECT_EQ(settings.SmsCommand, "/usr/local/bin/send-sms");
    EXPECT_EQ(settings.SmsTimeoutSeconds, 9);

    // The file is replaced and read again. A password written in the clear is refused, and the
    // error must not repeat it.
    TempInstallation::WriteFile(serverFolder + "TessaroS.ini", "[Mail]\nPassword=secret-word\n");
    try {
        ReadDeliverySettings();
        FAIL() << "a password in the clear";
    } catch (const ENoticeError& error) {
        EXPECT_NE(std::string(error.what()).find("not in the scrambled form"), std::string::npos);
        EXPECT_EQ(std::string(error.what()).find("secret-word"), std::string::npos);
    }
}

class SmsGateway : public ::testing::Test {
protected:
    SmsGateway()
    {
        // The script writes its arguments to a file beside it, and its last command decides the
        // exit code: 1 for the number 13900000000 and 0 for any other.
        script = install.Root() + "/sms.sh";
        // Each argument on a line of its own, so that the test sees how many there were.
        TempInstallation::WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
                                            "[ \"$1\" != \"13900000000\" ]\n");
        // The file has to be executable, since SendSms starts it as a program.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        settings.SmsCommand = script;
    }
    TempInstallation install;
    std::string script;
    TDeliverySettings settings;
};

TEST_F(SmsGateway, GetsTheNumberAndTheTextAsTwoArgumentsWithoutAShell)
{
    // A shell would split this text at the semicolon and run what stands in the backquotes and in
    // $( ). The recorded file has to hold exactly two lines, the number and the unaltered text.
    const std::string text = "WKOR52 完成; rm -rf / $(reboot) `id` \"quoted\"";
    SendSms(settings, "+8613800000002", text);
    EXPECT_EQ(TempInstallation::ReadFile(script + ".args"), "+8613800000002\n" + text + "\n");
}

TEST_F(SmsGateway, RefusesWhatIsNoNumberAndReportsAFailingGateway)
{
    // Four ways to fail that all end in ENoticeError: a number with other characters in it, a
    // gateway that exits with 1, a program that does not exist, and no command in the settings.
    EXPECT_THROW(SendSms(settings, "138; reboot", "text"), ENoticeError);
    EXPECT_THROW(SendSms(settings, "13900000000", "text"), ENoticeError) << "the gateway's exit code 1";
    settings.SmsCommand = install.Root() + "/missing";
    EXPECT_THROW(SendSms(settings, "13800000002", "text"), ENoticeError);
    settings.SmsCommand.clear();
    EXPECT_THROW(SendSms(settings, "13800000002", "text"), ENoticeError);
}

} // namespace
} // namespace kv::jobworker
