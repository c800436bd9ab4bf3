/*
 * Builds the layout's setting from the company's rows in ADMSP. ReadReportSetting asks
 * SystemParameter for texts and DecimalsParameter for digit counts, each with a fallback for a
 * missing row, and passes the separator it has read on to PrintDateText. ReportFontInstalled
 * stands apart and asks Qt, not the database.
 */
#include "erp/servermodule/ReportSetting.h"

#include "erp/db/Database.h"
#include "platform/os/DateTime.h"
#include "platform/os/StrUtils.h"
#include "support/LibStrs.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>

namespace kv::servermodule {

namespace {

using erpdb::SqlText;
using erpdb::TextOf;

// The name is upper-cased on both sides of the comparison, so "Sys002" also finds "SYS002". The
// fallback serves only when no row exists; a row found with an empty value gives that value.
std::string SystemParameter(erpdb::TConnection& connection, const std::string& company, const std::string& name,
                            const std::string& fallback)
{
    const erpdb::TRows rows = connection.Select("SELECT SP003 FROM ADMSP WHERE SP001 = ? AND UPPER(SP002) = ?",
                                                {SqlText(company), SqlText(UpperCase(name))});
    return rows.empty() ? fallback : TextOf(rows.front()[0]);
}

// Accepts whole numbers from 0 to 6: "3" gives 3, while "7", "-1" or "two" give the fallback.
int DecimalsParameter(erpdb::TConnection& connection, const std::string& company, const std::string& name, int fallback)
{
    int decimals = 0;
    return TryStrToInt(Trim(SystemParameter(connection, company, name, "")), decimals) && decimals >= 0 && decimals <= 6
               ? decimals
               : fallback;
}

std::string PrintDateText(const TReportConditions& conditions, const std::string& separator)
{
    const TDateTime date = conditions.PrintDate.empty() ? Date() : YMDToDate(conditions.PrintDate);
    return FormatDateByType(conditions.DateStyle, separator, date);
}

} // namespace

TReportSetting ReadReportSetting(erpdb::TConnection& connection, const std::string& company,
                                 const TReportConditions& conditions, const std::string& codePage)
{
    TReportSetting setting;
    setting.CompanyName = SystemParameter(connection, company, "KVC002", company);
    setting.DateSeparator = SystemParameter(connection, company, "Sys002", "/").substr(0, 1);
    // Needs DateSeparator, so it must stay after the line that reads it.
    setting.PrintDate = PrintDateText(conditions, setting.DateSeparator);
    setting.AmountDecimals = DecimalsParameter(connection, company, "COS002", 2);
    setting.UnitDecimals = DecimalsParameter(connection, company, "COS003", 4);
    setting.Language = LanguageOfCodePage(Trim(codePage));
    return setting;
}

bool ReportFontInstalled(const std::string& family)
{
    // The cast also gives null when no application object exists at all; QFontDatabase may not be
    // used before a QGuiApplication.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return true;
    return QFontDatabase::families().contains(QString::fromStdString(family), Qt::CaseInsensitive);
}

} // namespace kv::servermodule
