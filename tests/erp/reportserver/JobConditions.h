#pragma once
// Condition arrays as the work-order cost report's form sends them with Request and Request1:
// every string already wide, the environment from 1 with 14 entries, 15 condition slots from 1,
// and for a periodic job the period and dynamic-field arrays.
#include "platform/ole/Variant.h"
#include "platform/os/DateTime.h"

#include <string>
#include <vector>

namespace kvtest {

/// An array with the given low bound holding the values.
inline kv::Variant ArrayFrom(int low, const std::vector<kv::Variant>& values)
{
    kv::Variant array = kv::VarArrayCreate({low, low + static_cast<int>(values.size()) - 1});
    for (std::size_t i = 0; i < values.size(); ++i)
        array[low + static_cast<int>(i)] = values[i];
    return array;
}

struct TJobShape {
    std::u16string ReportType = u"F";
    int GenerationMode = 0;
    kv::TDateTime RunTime = kv::EncodeDate(2025, 1, 19) + kv::EncodeTime(8, 5, 0, 0);
    std::u16string NotifyXml = u"";
    int GenerateFlags = 1;
    std::u16string User = u"COST01";
};

inline kv::Variant Environment(const TJobShape& shape)
{
    return ArrayFrom(1, {u"WKOR52", 14, 15, u"DEMO", kv::Variant(shape.User), u"DEMO",
                         kv::Variant::FromDate(kv::EncodeDate(2025, 1, 19) + kv::EncodeTime(7, 59, 30, 250)),
                         u"WKOR52S.Class1", kv::Variant(shape.ReportType), shape.GenerationMode,
                         kv::Variant::FromDate(shape.RunTime), kv::Variant(shape.NotifyXml), shape.GenerateFlags, u""});
}

inline kv::Variant ConditionTexts()
{
    std::vector<kv::Variant> texts;
    for (const auto& [caption, name] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"选择成本年月", u"sp01"}, {u"选择工单业务日期", u"sp02"}, {u"选择品号", u"sp03"},
             {u"选择工单", u"sp04"}, {u"分析方式", u"cbo05"}, {u"对比标准成本", u"chk06"},
             {u"报废破坏计入", u"chk07"}, {u"每页行数", u"ed08"}, {u"字型", u""}, {u"字型大小", u""},
             {u"报表可印宽度", u""}, {u"签核", u"grpSignIn"}, {u"页脚", u"grpNote"},
             {u"日期类型", u"cboDateType"}, {u"制表日期", u"edPrintDate"}})
        texts.push_back(kv::VarArrayOf({caption, name}));
    return ArrayFrom(1, texts);
}

inline kv::Variant ConditionValues()
{
    return ArrayFrom(1, {
        kv::VarArrayOf({u"\x04", u"202501", u"202512"}),
        kv::VarArrayOf({u"\x04", u"", u""}),
        kv::VarArrayOf({u"\x05", kv::VarArrayOf({u"3010000012", u"落地扇", u"400mm 白色 220V~50Hz", u"台"})}),
        kv::VarArrayOf({u"\x04", u"MO0120250300001", u"MO0120250300017"}),
        kv::VarArrayOf({2, u"明细"}),
        u"Y",
        u"N",
        u"66",
        u"宋体",
        9,
        132,
        kv::VarArrayOf({u"每页打印签核", true, u"000001", u"核准：　　　　审核：　　　　制表：", u"", u""}),
        kv::VarArrayOf({u"每页打印页脚", false, u"000001", u"本报表仅供内部成本分析使用", u"", u""}),
        kv::VarArrayOf({1, u"公历 YYYYMMDD"}),
        u"",
    });
}

/// The condition array of a one-off job of that shape.
inline kv::Variant JobConditions(const TJobShape& shape = {})
{
    return kv::VarArrayOf({Environment(shape), ConditionTexts(), ConditionValues()});
}

/// A periodic daily job at 08:05 from 2025-01-19 whose business-date begin follows the run date
/// less seven days.
inline kv::Variant PeriodicJobConditions()
{
    TJobShape shape;
    shape.ReportType = u"f";
    shape.GenerationMode = 2;
    const kv::Variant period = kv::VarArrayOf({u"Y", u"08:05", kv::VarArrayOf({0, u"1"}), kv::VarArrayOf({u"20250119", 0})});
    std::u16string entry;
    for (const char16_t* field : {u"0", u"sp02", u"Y", u"0", u"0", u"0", u"-7", u"N", u"0", u"0", u"0", u"0", u"D", u"2"})
        entry += (entry.empty() ? u"" : u"\x03") + std::u16string(field);
    const kv::Variant dynamicFields = kv::VarArrayOf({1, entry});
    return kv::VarArrayOf({Environment(shape), ConditionTexts(), ConditionValues(), period, dynamicFields});
}

} // namespace kvtest
