#pragma once
// Checks shared by the cost run's database tests: a digest of a table's contents, and the
// invariants every cost run result keeps.
#include "erp/db/CostRun.h"
#include "erp/db/Database.h"
#include "erp/db/Schema.h"

#include <QtCore/QCryptographicHash>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kvtest {

/// SHA-256 of a table's rows in key order, each value with its type.
inline std::string TableDigest(kv::erpdb::TConnection& connection, const kv::erpdb::TTableDef& table)
{
    std::string key;
    for (const std::string& column : table.PrimaryKey)
        key += (key.empty() ? "" : ", ") + column;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    connection.Prepare("SELECT * FROM " + table.Name + " ORDER BY " + key)
        .ForEachRow({}, [&](const kv::erpdb::TValues& row) {
            for (const QVariant& value : row) {
                hash.addData(QByteArray::number(value.typeId()));
                hash.addData(value.toString().toUtf8());
                hash.addData(QByteArrayView("\x1f", 1));
            }
            hash.addData(QByteArrayView("\x1e", 1));
        });
    return hash.result().toHex().toStdString();
}

/// Every table's digest, by name.
inline std::map<std::string, std::string> DatabaseDigests(kv::erpdb::TConnection& connection)
{
    std::map<std::string, std::string> digests;
    for (const kv::erpdb::TTableDef& table : kv::erpdb::SchemaTables())
        digests[table.Name] = TableDigest(connection, table);
    return digests;
}

/// The invariants of the cost run over the whole of CSTTB and CSTMP:
/// - opening + input = completed + closing per element;
/// - the opening of a month is the closing of the month before (zero without a row then), so
///   no WIP appears or vanishes, and a closed work order carries none;
/// - the labour input of a centre's work orders adds up to its pool MP003 when its labour hours
///   sum to more than 0, else the pool is unabsorbed (MP007); likewise overhead, MP004, MP008.
/// Returns the number of CSTTB rows checked.
inline std::int64_t CheckCostInvariants(kv::erpdb::TConnection& connection)
{
    using namespace kv::erpdb;
    std::int64_t checked = 0;
    std::map<TOrderKey, std::pair<std::string, TCostElements>> previous; // last month and closing
    std::map<std::pair<std::string, std::string>, std::pair<std::int64_t, std::int64_t>> absorbed;
    std::map<TOrderKey, std::string> centreOf;
    std::map<std::string, bool> inHouse;
    for (const TValues& row : connection.Select("SELECT TA001, TA002, TA008 FROM MOCTA"))
        centreOf[{TextOf(row[0]), TextOf(row[1])}] = TextOf(row[2]);
    for (const TValues& row : connection.Select("SELECT MW001, MW003 FROM CSTMW"))
        inHouse[TextOf(row[0])] = TextOf(row[1]) == "1";

    connection
        .Prepare("SELECT TB001, TB002, TB003, TB007, TB008, TB009, TB010, TB011, TB012, TB013, TB014, TB015, TB016,"
                 " TB017, TB018, TB019, TB020, TB021, TB022, TB023, TB024 FROM CSTTB ORDER BY TB002, TB003, TB001")
        .ForEachRow({}, [&](const TValues& row) {
            const std::string month = TextOf(row[0]);
            const TOrderKey key{TextOf(row[1]), TextOf(row[2])};
            const auto elements = [&](int at) {
                return TCostElements{AmountOf(row[at]), AmountOf(row[at + 1]), AmountOf(row[at + 2]), AmountOf(row[at + 3])};
            };
            const TCostElements opening = elements(3), input = elements(7), output = elements(11), closing = elements(15);
            const std::string where = month + " " + key.Type + "-" + key.Number;
            EXPECT_EQ(opening + input, output + closing) << where;
            const auto last = previous.find(key);
            if (last != previous.end() && last->second.first == PreviousYearMonth(month))
                EXPECT_EQ(opening, last->second.second) << where << ": opening is not the closing before";
            else
                EXPECT_TRUE(opening.IsZero() && (last == previous.end() || last->second.second.IsZero()))
                    << where << ": WIP without a row in the month before";
            if (TextOf(row[20]) == "Y") {
                EXPECT_TRUE(closing.IsZero()) << where << ": closed with WIP";
                EXPECT_EQ(AmountOf(row[19]), 0) << where;
            }
            previous[key] = {month, closing};
            auto& sums = absorbed[{month, centreOf.at(key)}];
            sums.first += input.Labour;
            sums.second += input.Overhead;
            ++checked;
        });

    std::map<std::pair<std::string, std::string>, std::pair<std::int64_t, std::int64_t>> hours;
    for (const TValues& row : connection.Select("SELECT TA001, TA002, TA003, TA005, TA006 FROM CSTTA")) {
        auto& sums = hours[{TextOf(row[0]), centreOf.at({TextOf(row[1]), TextOf(row[2])})}];
        sums.first += AmountOf(row[3]);
        sums.second += AmountOf(row[4]);
    }
    for (const TValues& row : connection.Select("SELECT MP001, MP002, MP003, MP004, MP007, MP008 FROM CSTMP")) {
        const std::pair<std::string, std::string> pool{TextOf(row[0]), TextOf(row[1])};
        const std::string where = pool.first + " " + pool.second;
        const bool absorbs = inHouse[pool.second];
        const auto [labourHours, machineHours] = hours[pool];
        const auto [labour, overhead] = absorbed[pool];
        if (absorbs && labourHours > 0) {
            EXPECT_EQ(labour, AmountOf(row[2])) << where << ": labour pool not absorbed to the cent";
            EXPECT_EQ(AmountOf(row[4]), 0) << where;
        } else {
            EXPECT_EQ(labour, 0) << where;
            EXPECT_EQ(AmountOf(row[4]), AmountOf(row[2])) << where;
        }
        if (absorbs && machineHours > 0) {
            EXPECT_EQ(overhead, AmountOf(row[3])) << where << ": overhead pool not absorbed to the cent";
            EXPECT_EQ(AmountOf(row[5]), 0) << where;
        } else {
            EXPECT_EQ(overhead, 0) << where;
            EXPECT_EQ(AmountOf(row[5]), AmountOf(row[3])) << where;
        }
    }
    return checked;
}

} // namespace kvtest
