#pragma once
// A demo installation with the report server and the queue manager in its registry, jobs stored
// by the report server as the design flow stores them (Request1), their reports written by the
// server module WKOR52S, and the queue manager created by ProgID. The modal hook records every
// message shown and answers the export window with the file the test names.
#include "erp/db/Database.h"
#include "erp/reportserver/JobConditions.h"
#include "erp/reportserver/ReportServerFixture.h"
#include "support/SvrController.h"
#include "platform/ole/ComObj.h"
#include "platform/os/Library.h"
#include "platform/text/CodePage.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include "common/TempInstallation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

class QueueManagerTest : public ::testing::Test {
protected:
    QueueManagerTest()
    {
        serverFolder = install.Root() + "/server/";
        const std::string clientFolder = install.Root() + "/client/";
        install.WriteTessaroKey(clientFolder, serverFolder);
        TempInstallation::WriteFile(install.Root() + "/registry/classes.reg",
                                    "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\ReportCounterS.dmReportCounter\\InprocServer32]\n"
                                    "@=\"" KV_REPORT_SERVER_FILE "\"\n\n"
                                    "[HKEY_CLASSES_ROOT\\QueueManagerC.Class1\\InprocServer32]\n"
                                    "@=\"" KV_QUEUE_MANAGER_FILE "\"\n");
        TempInstallation::WriteFile(serverFolder + "TessaroS.ini", "[DBE Setting]\nMainDBType=SQLite\nMainDBName=Data\n");
        TempInstallation::WriteFile(clientFolder + "TessaroC.ini", "[CodePage]\nUICodePage=936\n");
        std::filesystem::create_directories(serverFolder + "Data");
        for (const char* file : {kv::erpdb::SystemDatabaseFile, "DEMO.sqlite"})
            std::filesystem::copy_file(DemoTemplateFolder() + "/" + file, serverFolder + "Data/" + file);
        reportServer = kv::CreateOleObject("ReportCounterS.dmReportCounter");
        queueManager = kv::CreateOleObject("QueueManagerC.Class1");
        kv::Application->SetModalHook([this](kv::TForm& form) { return Answer(form); });
    }
    ~QueueManagerTest() override
    {
        kv::Application->SetModalHook(nullptr);
        while (kv::TForm* viewer = Viewer(false))
            viewer->Free();
    }

    /// The condition values of a detail report over every month with comparison, 30 lines a
    /// page, so that it takes several pages.
    static kv::Variant ConditionValues()
    {
        return ArrayFrom(1, {
            kv::VarArrayOf({u"\x04", u"", u""}), kv::VarArrayOf({u"\x04", u"", u""}),
            kv::VarArrayOf({u"\x04", u"", u""}), kv::VarArrayOf({u"\x04", u"", u""}),
            kv::VarArrayOf({2, u"明细"}), u"Y", u"N", u"30", u"Noto Sans Mono CJK SC", 10, 93,
            kv::VarArrayOf({u"签核", false, u"000001", u"核准：　　审核：", u"", u""}),
            kv::VarArrayOf({u"页脚", true, u"000001", u"本报表仅供内部成本分析使用", u"", u""}),
            kv::VarArrayOf({1, u"公历 YYYYMMDD"}), u"20250201",
        });
    }

    /// Stores a job of the user as the design flow does; its number.
    std::string StoreJob(const std::u16string& user, const std::u16string& reportType = u"F")
    {
        TJobShape shape;
        shape.User = user;
        shape.ReportType = reportType;
        std::vector<kv::Variant> args{kv::VarArrayOf({Environment(shape), ConditionTexts(), ConditionValues()}),
                                      u"TESTPC"};
        const std::string number = kv::OleInvoke(reportServer, "Request1", args).AsString();
        EXPECT_EQ(number.size(), 8u) << number;
        return number;
    }

    /// Runs the server module for the job's first run, as the report form does.
    void RunServerModule(const std::string& number, const std::string& user, const std::string& type = "F")
    {
        kv::HMODULE library = kv::LoadLibrary(KV_SERVER_MODULE_FILE);
        ASSERT_NE(library, nullptr);
        auto getController = reinterpret_cast<kv::TGetSvrController>(
            kv::GetProcAddress(library, "GetSvrController"));
        std::unique_ptr<kv::TSvrController> controller(getController());
        controller->Execute(kv::VarArrayOf({number, "", "DEMO", user, "DEMO", ConditionValues(), 1, type,
                                         number + "0001", 0, 0, "936"}));
        controller.reset();
        kv::FreeLibrary(library);
    }

    /// A job of the user with its report written.
    std::string JobWithReport(const std::u16string& user = u"COST01", const std::u16string& reportType = u"F")
    {
        const std::string number = StoreJob(user, reportType);
        RunServerModule(number, kv::Utf16ToUtf8(user), kv::Utf16ToUtf8(reportType));
        return number;
    }

    /// OpenReport as the design flow calls it.
    int OpenReportWith(const kv::Variant& argument)
    {
        std::vector<kv::Variant> args{argument};
        return kv::OleInvoke(queueManager, "OpenReport", args).AsInteger();
    }
    int OpenReport(const std::string& number, const std::string& user = "COST01", bool design = true)
    {
        return OpenReportWith(kv::VarArrayOf({kv::VarArrayOf({number, number.substr(0, 8) + "0001", user, 0}), user, design}));
    }

    /// The report viewer window that is open; nullptr (and a failure when expected) for none.
    static kv::TForm* Viewer(bool expected = true)
    {
        for (int i = 0; i < kv::Screen->FormCount(); ++i)
            if (kv::Screen->Forms(i)->Name() == "frmReportViewer")
                return kv::Screen->Forms(i);
        EXPECT_FALSE(expected) << "no viewer is open";
        return nullptr;
    }

    std::string ReportFile(const std::string& runId, const char* extension) const
    {
        return serverFolder + "Report/" + runId + extension;
    }

    TempInstallation install;
    std::string serverFolder;
    kv::Variant reportServer;
    kv::Variant queueManager;
    /// The texts of the message dialogs shown, in order.
    std::vector<std::string> messages;
    /// The file the export window is given; "" cancels it.
    std::string exportFile;

private:
    int Answer(kv::TForm& form)
    {
        if (form.Name() == "frmReportExport") {
            if (exportFile.empty())
                return kv::mrCancel;
            qobject_cast<kv::TEdit*>(form.FindComponent("edFile"))->SetText(exportFile);
            return kv::mrOk;
        }
        if (auto* message = qobject_cast<kv::TLabel*>(form.FindComponent("Message")))
            messages.push_back(message->Caption());
        return form.FindComponent("Yes") ? kv::mrYes : kv::mrOk;
    }
};

/// A part of a window by name.
template <typename T>
T* Part(kv::TForm* form, const char* name)
{
    auto* part = qobject_cast<T*>(form->FindComponent(name));
    EXPECT_NE(part, nullptr) << "no " << name;
    return part;
}

inline void Click(kv::TForm* form, const char* name)
{
    Part<kv::TButton>(form, name)->Click();
}

} // namespace kvtest
