#pragma once
// The work-order cost analysis computed a second way, to check the server module against: one
// plain SQL aggregation over the demo data, grouped by item or by work order, with the standard
// of each month looked up by a subquery. Amounts come back in hundredths, standard costs as
// plain numbers.
#include "erp/db/Database.h"

#include <map>
#include <string>

namespace kvtest {

/// The conditions the aggregation applies; "" bounds are open.
struct TPlainConditions {
    bool Detail = false;
    bool Spoilage = false;
    std::string MonthBegin, MonthEnd;
    std::string DateBegin, DateEnd;
    std::string ItemBegin, ItemEnd;
    /// "PROD01" of the demo is restricted to work centre W04.
    std::string User = "ADMIN";
};

/// One line: an item's, or a work order's in detail mode.
struct TPlainLine {
    static constexpr int Elements = 4;
    long long Planned = 0, Completed = 0, Scrapped = 0, Destroyed = 0, Count = 0;
    long long Cost[Elements] = {};
    double Quantity = 0;
    double Standard[Elements] = {};
};

/// The lines by item code, or by "item MO01-20250300017" in detail mode.
inline std::map<std::string, TPlainLine> PlainCostLines(kv::erpdb::TConnection& db, const TPlainConditions& c)
{
    using kv::erpdb::SqlText;
    const std::string q = c.Spoilage ? "(R.TB004 + R.TB005 + R.TB006)" : "R.TB004";
    const auto standard = [&](const char* column) {
        return std::string("SUM(COALESCE((SELECT S.") + column + " FROM CSTMB S WHERE S.MB001 = R.ITEM "
               "AND S.MB002 <= R.TB001 ORDER BY S.MB002 DESC LIMIT 1), 0) * " + q + ")";
    };
    // The monthly rows of the included work orders.
    const std::string rows =
        "WITH R AS (SELECT TA.TA006 AS ITEM, TA.TA009 AS PLANNED, TB.* "
        "FROM CSTTB TB JOIN MOCTA TA ON TA.TA001 = TB.TB002 AND TA.TA002 = TB.TB003 "
        "WHERE TA.TA011 <> '9' AND (TB.TB004 <> 0 OR TB.TB005 <> 0 OR TB.TB006 <> 0 OR TB.TB015 <> 0 "
        "OR TB.TB016 <> 0 OR TB.TB017 <> 0 OR TB.TB018 <> 0) "
        "AND (? = '' OR TB.TB001 >= ?) AND (? = '' OR TB.TB001 <= ?) "
        "AND (? = '' OR TA.TA003 >= ?) AND (? = '' OR TA.TA003 <= ?) "
        "AND (? = '' OR TA.TA006 >= ?) AND (? = '' OR TA.TA006 <= ?) "
        "AND (NOT EXISTS (SELECT 1 FROM KVCMA U WHERE U.MA001 = ? AND U.MA008 = 'WC') "
        "     OR TA.TA008 IN (SELECT MD003 FROM ADMMD WHERE MD001 = ?))) ";
    const std::string group = c.Detail ? "ITEM || ' ' || TB002 || '-' || TB003" : "ITEM";
    const std::string sums =
        rows + "SELECT " + group + ", ROUND(SUM(R.TB004) * 100), ROUND(SUM(R.TB005) * 100), "
        "ROUND(SUM(R.TB006) * 100), ROUND(SUM(R.TB015) * 100), ROUND(SUM(R.TB016) * 100), "
        "ROUND(SUM(R.TB017) * 100), ROUND(SUM(R.TB018) * 100), SUM(" + q + "), " + standard("MB003") + ", "
        + standard("MB004") + ", " + standard("MB005") + ", " + standard("MB006")
        + ", COUNT(DISTINCT TB002 || '-' || TB003) FROM R GROUP BY " + group;
    const std::string planned = rows + "SELECT " + group + ", ROUND(SUM(PLANNED) * 100) FROM "
                                "(SELECT DISTINCT ITEM, TB002, TB003, PLANNED FROM R) AS ORDERS GROUP BY " + group;
    kv::erpdb::TValues values;
    for (const std::string* bound : {&c.MonthBegin, &c.MonthEnd, &c.DateBegin, &c.DateEnd, &c.ItemBegin, &c.ItemEnd}) {
        values.push_back(SqlText(*bound));
        values.push_back(SqlText(*bound));
    }
    values.push_back(SqlText(c.User));
    values.push_back(SqlText(c.User));

    std::map<std::string, TPlainLine> lines;
    for (const kv::erpdb::TValues& row : db.Select(sums, values)) {
        TPlainLine& line = lines[kv::erpdb::TextOf(row[0])];
        line.Completed = row[1].toLongLong();
        line.Scrapped = row[2].toLongLong();
        line.Destroyed = row[3].toLongLong();
        for (int e = 0; e < TPlainLine::Elements; ++e) {
            line.Cost[e] = row[4 + e].toLongLong();
            line.Standard[e] = row[9 + e].toDouble();
        }
        line.Quantity = row[8].toDouble();
        line.Count = row[13].toLongLong();
    }
    for (const kv::erpdb::TValues& row : db.Select(planned, values))
        lines[kv::erpdb::TextOf(row[0])].Planned = row[1].toLongLong();
    return lines;
}

} // namespace kvtest
