// Bringing a local library up to date from the server's package folder: the file information
// text, the upgrader's switch, the download and unpack through the download library, and the
// failures that keep the old library.
#include "common/TempInstallation.h"
#include "common/TestZip.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "support/KVDownLoadNewFileU.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;
using kvtest::TempInstallation;

// Hashes the bytes that ReadFile returns and gives lower-case hex, the form in which the tests
// hand over the expected checksum.
std::string Sha256OfFile(const std::string& path)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(TempInstallation::ReadFile(path)),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

TEST(FileInfo, ReadsMarkFolderAndChecksumInEitherSpelling)
{
    struct Case {
        const char* name;
        std::string text;
        kv::TServerFileInfo expected;
    };
    // Each row is one rule of the parser. A tag wins over an assignment even when the assignment
    // stands first, and an opened tag without its end gives an empty value instead of falling back
    // to the assignment. The folder is what remains of the path up to its last slash or drive
    // colon, so "/a/b" gives "/a/" and "C:WKOR52S.so" gives "C:".
    const Case cases[] = {
        {"tags",
         "<File><Name>wkor52s.so</Name><Modify>20250301102233</Modify><Size>48</Size>"
         "<Path>/srv/erp/S_PKG/WKOR52S.so</Path><SHA256>ab12</SHA256></File>",
         {"20250301102233", "/srv/erp/S_PKG/", "ab12"}},
        {"assignments", "Modify = '20250301102233' Path = '/srv/erp/S_PKG/WKOR52S.so' SHA256 = 'cd34'",
         {"20250301102233", "/srv/erp/S_PKG/", "cd34"}},
        {"tags before assignments", "Modify = '1' <Modify>2</Modify>", {"2", "", ""}},
        {"assignment without its closing quote", "Modify = '20250301102233", {"", "", ""}},
        {"tag without its closing tag", "<Modify>20250301102233 Modify = '1'", {"", "", ""}},
        {"path without a folder", "<Path>WKOR52S.so</Path>", {"", "", ""}},
        {"path with a drive", "<Path>C:WKOR52S.so</Path>", {"", "C:", ""}},
        {"no checksum from an older server", "<Modify>1</Modify><Path>/a/b</Path>", {"1", "/a/", ""}},
        {"empty text", "", {"", "", ""}},
    };
    for (const Case& c : cases) {
        // The three fields are checked with EXPECT and the row's name, so one wrong field hides
        // neither the other two nor the later rows.
        const kv::TServerFileInfo info = kv::ParseFileInfo(c.text);
        EXPECT_EQ(info.ModifyMark, c.expected.ModifyMark) << c.name;
        EXPECT_EQ(info.ServerFolder, c.expected.ServerFolder) << c.name;
        EXPECT_EQ(info.PackageSha256, c.expected.PackageSha256) << c.name;
    }
}

// An installation with its log folder, a temporary folder of its own, the server's package
// folder and a work folder holding the local library.
class UpdateFile : public ::testing::Test {
protected:
    // Builds the state in which an update is due: the switch is on and an old library stands with
    // a known time. Tests then change just what they are about.
    UpdateFile()
    {
        installation.WriteTessaroKey(installation.Root() + "/client/");
        fs::create_directories(Temp());
        installation.SetEnv("TMPDIR", Temp());
        SetUpgrader("\"GoAhead\"=\"1\"");
        TempInstallation::WriteFile(Local(), "old library");
        // The time is set after the content, because writing the file would move its modification
        // time to now.
        SetModified(Local(), Changed());
    }
    // The hook set by AnswerBoxes captures this fixture, while Application outlives it, so the
    // hook must go before the fixture does.
    ~UpdateFile() override { kv::Application->SetModalHook(nullptr); }

    std::string Root() const { return installation.Root(); }
    std::string Temp() const { return Root() + "/tmp"; }
    // The closing slash belongs to the value: Package() and the file information texts append a
    // file name directly.
    std::string ServerFolder() const { return Root() + "/server/S_PKG/"; }
    // The package has a lower-case name although Local() is spelled in capitals, so the update has
    // to find it under a spelling other than the local one.
    std::string Package() const { return ServerFolder() + "wkor52s.so.zip"; }
    std::string Local() const { return Root() + "/work/WKOR52S.so"; }
    static QDateTime Changed() { return QDateTime(QDate(2025, 3, 1), QTime(10, 22, 33), Qt::UTC); }
    // Gives the server's form of a time, here in UTC: Changed() becomes "20250301102233", and a
    // minute later it is "20250301102333".
    static std::string Mark(const QDateTime& utc) { return utc.toString("yyyyMMddHHmmss").toStdString(); }

    // The upgrader's key with the given value lines; no key at all for nullptr.
    void SetUpgrader(const char* lines)
    {
        const std::string path = Root() + "/registry/upgrader.reg";
        if (lines == nullptr) {
            // Removing a file that is not there is no error, so the key may already be missing.
            fs::remove(path);
            return;
        }
        TempInstallation::WriteFile(path, std::string("Windows Registry Editor Version 5.00\n\n"
                                                      "[HKEY_LOCAL_MACHINE\\Software\\QTLM\\Halbrenn]\n")
                                              + lines + "\n");
    }
    // Being a void function, this may use ASSERT and still be called from the constructor. A
    // failed ASSERT leaves only this function, not the test.
    static void SetModified(const std::string& path, const QDateTime& utc)
    {
        QFile file(QString::fromStdString(path));
        // Qt sets a file time only through an open file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(utc, QFileDevice::FileModificationTime));
    }
    // May be called twice in a test: the folder may already exist, and the second package takes
    // the place of the first under the same name.
    void PublishPackage(const std::vector<kvtest::ZipEntry>& entries)
    {
        fs::create_directories(ServerFolder());
        kvtest::WriteZip(Package(), entries);
    }
    // Offers a server copy one minute newer than the local file, so the mark alone always calls
    // for an update. The failure text ends up in the message field.
    bool Update(const std::string& checksum, bool interactive = false)
    {
        return kv::UpdateFileIfNewer(Mark(Changed().addSecs(60)), ServerFolder(), checksum, Local(), interactive,
                                     message);
    }
    std::string LogText() const
    {
        std::string text;
        // The iterator throws when the log folder is missing. Several matching files are joined in
        // no particular order, so callers search the text and do not compare it whole.
        for (const auto& entry : fs::directory_iterator(Root() + "/client/Log"))
            if (entry.path().filename().string().find("KVDownLoadNewFileU") != std::string::npos)
                text += TempInstallation::ReadFile(entry.path().string());
        return text;
    }
    std::vector<std::string> FilesBelow(const std::string& folder) const
    {
        std::vector<std::string> files;
        // Folders are listed as well as files, so an unpack folder left behind would show up.
        // Sorting makes the result independent of the directory order.
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            files.push_back(fs::relative(entry.path(), folder).string());
        std::sort(files.begin(), files.end());
        return files;
    }
    // Answers the error boxes in turn; each answer may change the world first.
    void AnswerBoxes(std::vector<std::function<int()>> answers)
    {
        kv::Application->SetModalHook([this, answers = std::move(answers)](kv::TForm& box) mutable {
            for (int i = 0; i < box.ComponentCount(); ++i)
                if (auto* label = qobject_cast<kv::TLabel*>(box.Components(i)))
                    boxes.push_back(label->Caption());
            // The number of captions collected so far picks the answer, which relies on one label
            // per box: after the first box the size is 1 and answers[0] runs. Once the answers run
            // out the box is aborted, so a retry loop cannot go on for ever.
            const std::size_t answer = boxes.size() - 1;
            return answer < answers.size() ? answers[answer]() : kv::mrAbort;
        });
    }

    TempInstallation installation;
    std::string message;
    std::vector<std::string> boxes;
};

TEST_F(UpdateFile, UpgraderValueSwitchesTheCheck)
{
    struct Case {
        const char* name;
        const char* lines;
        bool enabled;
    };
    // Only the value 1, with blanks around it ignored, switches the check on. A missing value or
    // key counts as off and is not a failure.
    const Case cases[] = {
        {"exactly one", "\"GoAhead\"=\"1\"", true},
        {"one among blanks", "\"GoAhead\"=\" 1 \"", true},
        {"zero", "\"GoAhead\"=\"0\"", false},
        {"empty", "\"GoAhead\"=\"\"", false},
        {"other text", "\"GoAhead\"=\"yes\"", false},
        {"missing value", "\"Other\"=\"1\"", false},
        {"missing key", nullptr, false},
    };
    for (const Case& c : cases) {
        SetUpgrader(c.lines);
        EXPECT_EQ(kv::IsUpgradeEnabled(), c.enabled) << c.name;
    }
    // Read once after the loop: some row must have logged the read error, and the check does not
    // tell which.
    EXPECT_NE(LogText().find("Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH"), std::string::npos);
}

TEST_F(UpdateFile, SwitchedOffTheLocalFileIsUsedAsItIs)
{
    for (const char* lines : {"\"GoAhead\"=\"0\"", "\"GoAhead\"=\"\""}) {
        SetUpgrader(lines);
        // Neither the folder nor the local file exists, so success with an empty message shows
        // that nothing was looked up or fetched.
        EXPECT_TRUE(kv::UpdateFileIfNewer(Mark(Changed().addSecs(60)), "/nowhere/", "", Root() + "/work/absent.so",
                                          false, message))
            << lines;
        EXPECT_EQ(message, "");
    }
}

TEST_F(UpdateFile, CurrentFileIsKept)
{
    // The mark equals the file's own time to the second, and equal is not newer. No package is
    // published, so the empty temporary folder shows that no download took place.
    EXPECT_TRUE(kv::UpdateFileIfNewer(Mark(Changed()), ServerFolder(), "", Local(), false, message));
    EXPECT_EQ(TempInstallation::ReadFile(Local()), "old library");
    EXPECT_TRUE(fs::is_empty(Temp()));
}

TEST_F(UpdateFile, NewerServerCopyReplacesTheLocalFile)
{
    PublishPackage({{"WKOR52S.so", "new library"}});
    ASSERT_TRUE(Update(Sha256OfFile(Package()))) << message;
    EXPECT_EQ(TempInstallation::ReadFile(Local()), "new library");
    // The downloaded package stays in the temporary folder under the local spelling, while no
    // unpack folder remains. The work folder likewise holds no backup or partial file.
    EXPECT_EQ(FilesBelow(Temp()), std::vector<std::string>{"WKOR52S.so.zip"});
    EXPECT_EQ(FilesBelow(Root() + "/work"), std::vector<std::string>{"WKOR52S.so"});
}

TEST_F(UpdateFile, FileInformationDrivesTheUpdate)
{
    PublishPackage({{"WKOR52S.so", "new library"}});
    // The same update as above, but mark, folder and checksum come out of the text. The file name
    // in Path is cut off, which leaves ServerFolder() again.
    const std::string info = "<File><Name>wkor52s.so</Name><Modify>" + Mark(Changed().addSecs(60))
                             + "</Modify><Path>" + ServerFolder() + "WKOR52S.so</Path><SHA256>"
                             + Sha256OfFile(Package()) + "</SHA256></File>";
    ASSERT_TRUE(kv::UpdateFromFileInfo(info, Local(), false, message)) << message;
    EXPECT_EQ(TempInstallation::ReadFile(Local()), "new library");
}

TEST_F(UpdateFile, TamperedPackageFailsAndKeepsTheOldLibrary)
{
    PublishPackage({{"WKOR52S.so", "genuine library"}});
    // Taken before the second publish, so the checksum belongs to the genuine package while the
    // server now holds the other one.
    const std::string published = Sha256OfFile(Package());
    PublishPackage({{"WKOR52S.so", "tampered library"}});
    EXPECT_FALSE(Update(published));
    // rfind with position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(message.rfind("DownLoad new file[" + Local() + "] failed. ", 0), 0u) << message;
    EXPECT_NE(message.find("checksum"), std::string::npos) << message;
    EXPECT_EQ(TempInstallation::ReadFile(Local()), "old library");
    // A package with the wrong checksum is removed, unlike one that arrives intact and fails only
    // while unpacking, which stays.
    EXPECT_TRUE(fs::is_empty(Temp()));
    EXPECT_NE(LogText().find(message), std::string::npos);
}

TEST_F(UpdateFile, PackageEscapingItsFolderFailsWithNothingWrittenOutside)
{
    // The first entry is good and the checksum is right, so the failure can come only from the
    // second entry. One bad entry fails the whole package, and the good library is not installed
    // either.
    PublishPackage({{"WKOR52S.so", "new library"}, {"../escaped.so", "outside"}});
    EXPECT_FALSE(Update(Sha256OfFile(Package())));
    EXPECT_EQ(message.rfind("Unzip new file[" + Local() + "] failed. ", 0), 0u) << message;
    EXPECT_EQ(TempInstallation::ReadFile(Local()), "old library");
    EXPECT_EQ(FilesBelow(Root() + "/work"), std::vector<std::string>{"WKOR52S.so"});
    // One level above both the work and the temporary folder is Root(). An escape from a deeper
    // unpack folder would show in the file lists instead.
    EXPECT_FALSE(fs::exists(Root() + "/escaped.so"));
    EXPECT_EQ(FilesBelow(Temp()), std::vector<std::string>{"WKOR52S.so.zip"});
}

TEST_F(UpdateFile, NetworkFileIsNeverUpdated)
{
    const std::string network = "//fileserver/share/WKOR52S.so";
    // A path with two leading slashes is refused with its own message, without the download or
    // unpack prefix.
    EXPECT_FALSE(kv::UpdateFileIfNewer(Mark(Changed()), ServerFolder(), "", network, false, message));
    EXPECT_EQ(message, "Net File can't update![" + network + "]");
}

TEST_F(UpdateFile, MissingLocalFileIsFetchedIntoItsFolder)
{
    fs::remove(Local());
    PublishPackage({{"WKOR52S.so", "new library"}});
    // The mark is empty: with no local file there is no time to compare, and the library is
    // fetched all the same.
    const std::string info = "Modify = '' Path = '" + ServerFolder() + "WKOR52S.so' SHA256 = '"
                             + Sha256OfFile(Package()) + "'";
    ASSERT_TRUE(kv::UpdateFromFileInfo(info, Local(), false, message)) << message;
    EXPECT_EQ(TempInstallation::ReadFile(Local()), "new library");
}

TEST_F(UpdateFile, InteractiveRetryRepeatsTheDownload)
{
    PublishPackage({{"WKOR52S.so", "new library"}});
    // The checksum must be read before the package is moved away, since Package() does not exist
    // after the next line.
    const std::string published = Sha256OfFile(Package());
    fs::rename(Package(), Root() + "/held.zip");
    // The first try fails for want of a package; the answer puts it back before asking for the
    // retry. A single box therefore proves that the second try really downloaded again.
    AnswerBoxes({[&] {
        fs::rename(Root() + "/held.zip", Package());
        return kv::mrRetry;
    }});
    ASSERT_TRUE(Update(published, true)) << message;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("DownLoad new file[" + Local() + "] failed. ", 0), 0u) << boxes[0];
    EXPECT_EQ(TempInstallation::ReadFile(Local()), "new library");
}

TEST_F(UpdateFile, InteractiveAbortGivesUp)
{
    // Nothing is published, so both tries fail and the checksum "00" plays no part. Retry brings
    // the second box and abort ends the loop.
    AnswerBoxes({[] { return kv::mrRetry; }, [] { return kv::mrAbort; }});
    EXPECT_FALSE(Update("00", true));
    EXPECT_EQ(boxes.size(), 2u);
    // The caller gets the text of the last box, so an aborted update reports the same failure the
    // user saw.
    EXPECT_EQ(message, boxes.back());
    EXPECT_EQ(TempInstallation::ReadFile(Local()), "old library");
}

} // namespace
