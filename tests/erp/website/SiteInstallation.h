#pragma once
// A demo installation for the web report site: the report server stores and signs jobs as the
// report forms ask it to, and each job's unpaged report is laid out from the demo company into
// the installation's output folder as the server module writes it.
#include "JobConditions.h"
#include "ReportServerFixture.h"

#include "erp/common/ReportViewLink.h"
#include "erp/servermodule/CostFigures.h"
#include "erp/servermodule/ReportLayout.h"
#include "erp/website/ReportSite.h"
#include "platform/net/HttpRequest.h"
#include "platform/text/CodePage.h"

#include <memory>
#include <string>

namespace kvtest {

inline const char* const SiteLinkKey = "8f3c0e2a55d14b7f9a6e21c4d0b3f7a19c2e5d8b4a7f3e6c1d0b9a8f7e6d5c4b";

class SiteInstallation : public ReportServerTest {
protected:
    SiteInstallation()
    {
        TempInstallation::WriteFile(install.Root() + "/server/TessaroS.ini",
                                    std::string("[DBE Setting]\nMainDBType=SQLite\nMainDBName=Data\n\n[WebReport]\n"
                                                "LinkKey=")
                                        + SiteLinkKey + "\n");
        conditions.Detail = true;
        conditions.CompareWithStandard = true;
        conditions.Footer.Lines = {"本报表仅供内部成本分析使用"};
        setting.CompanyName = "示范精密电器有限公司";
        setting.PrintDate = "2025/12/31";
        setting.DateSeparator = "/";
    }

    /// A job of the user, stored as a report form's web flow stores it.
    std::string SubmitJob(const std::u16string& user = u"COST01")
    {
        TJobShape shape;
        shape.User = user;
        return Call("Request1", {JobConditions(shape), u"PC1"}).AsString();
    }

    /// The report of the conditions, computed from the demo company.
    kv::servermodule::TCostReport Report()
    {
        auto company = kv::erpdb::TConnection::OpenFolder(dataFolder, kv::erpdb::TOpenMode::ReadOnly);
        company->UseCompany("DEMO");
        return kv::servermodule::ComputeCostReport(*company, conditions, std::nullopt);
    }

    /// Writes the job's unpaged report where the server module puts it.
    void WriteOutput(const std::string& job)
    {
        TempInstallation::WriteFile(OutputPath(job),
                                    kv::servermodule::LayoutUnpaged(Report(), conditions, setting).Text());
    }
    std::string OutputPath(const std::string& job) { return install.Root() + "/server/Report/" + job + "0001.txt"; }

    /// The signature the report server gives the user for the job.
    std::string Signature(const std::string& job, const std::string& user, const std::string& culture)
    {
        return Call("SignReportView", {kv::Variant(kv::Utf8ToUtf16(job)), kv::Variant(kv::Utf8ToUtf16(user)),
                                       kv::Variant(u"DEMO"), kv::Variant(kv::Utf8ToUtf16(culture))})
            .AsString();
    }

    /// The query of the viewer address a report form builds for the job, signed as the user.
    std::string Query(const std::string& job, const std::string& user = "COST01", const std::string& culture = "zh-CHS",
                      const std::string& extra = "")
    {
        return "UserID=" + kv::PercentEncode(user) + "&CompanyID=DEMO&DbName=DEMO&Culture=" + culture
               + "&ReportID=WKOR52&ExtName=&MainTable=" + kv::erp::ReportViewMainTable("WKOR52", job, "")
               + "&IsPageBreak='N'&SendKey=20251222101500&Signature=" + Signature(job, user, culture) + extra;
    }

    /// The site's answer.
    kv::website::TSiteResponse View(const std::string& query)
    {
        const std::string folder = dataFolder;
        const kv::website::TReportSite site([folder] { return kv::erpdb::TConnection::OpenFolder(folder, kv::erpdb::TOpenMode::ReadOnly); },
                                            key, install.Root() + "/server/");
        return site.ReportView(query);
    }

    kv::servermodule::TReportConditions conditions;
    kv::servermodule::TReportSetting setting;
    const kv::erp::TReportLinkKey key{SiteLinkKey};
};

} // namespace kvtest
