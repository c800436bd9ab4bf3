/*
 * Keeps one table of lookup definitions and turns an entry of it, plus what a caller sends, into a
 * SELECT with bound values. A caller first picks an entry with FindCatalogueEntry and passes it to
 * the other functions. LookupStatement and KeyStatement then collect their conditions in a
 * TConditions, which stores each placeholder's value as its text is added, so both stay in the
 * same order. RestrictionOf prepares the restriction that both statements take, and AnswerValue
 * converts the columns of the rows that come back.
 */
#include "erp/manager/Catalogue.h"

#include "erp/db/Decimal.h"
#include "erp/manager/Requests.h"
#include "platform/os/StrUtils.h"

namespace kv::erp {

namespace {

using K = TValueKind;

const std::vector<TCatalogueEntry>& Entries()
{
    // Built on the first call and not changed afterwards, so references to its entries stay valid
    // until the program ends.
    static const std::vector<TCatalogueEntry> entries = [] {
        std::vector<TCatalogueEntry> list;

        const TCatalogueEntry items{
            "INVMB", "01", true, {"品号查询", "Find items"}, "INVMB",
            {{{"INVMB.MB001"}, {"品号", "Item"}, 12},
             {{"INVMB.MB002"}, {"品名", "Description"}, 24},
             {{"INVMB.MB003"}, {"规格", "Model"}, 24},
             {{"INVMB.MB004"}, {"单位", "Unit"}, 6},
             {{"INVMB.MB005"}, {"属性", "Attribute"}, 6},
             {{"INVMB.MB006"}, {"分类一", "Category 1"}, 10}},
            {{"INVMB.MB005 = ?", 0, 0}},
            "", "INVMB.MB001",
            {"INVMB.MB001"},
            {{"INVMB.MB002"}, {"INVMB.MB003"}, {"INVMB.MB004"}, {"INVMB.MB005"}, {"INVMB.MB006"},
             {"INVMB.MB007"}, {"INVMB.MB008"}, {"INVMB.MB009"}, {"INVMB.MB010", K::Integer}, {"INVMB.MB011"},
             {"INVMB.MB012"}},
            nullptr, nullptr};
        // The one filter names argument 0 twice: the same text switches the condition on and is
        // bound to it.
        list.push_back(items);

        // The dates come twice, as the caller binds them to "(? = '0' OR TA003 >= ?)".
        const TCatalogueEntry workOrders{
            "MOCTA", "66", true, {"工单查询", "Find work orders"},
            "MOCTA LEFT JOIN INVMB ON INVMB.MB001 = MOCTA.TA006",
            {{{"MOCTA.TA001"}, {"单别", "Type"}, 6},
             {{"MOCTA.TA002"}, {"单号", "Number"}, 13},
             {{"MOCTA.TA003"}, {"开单日期", "Opened"}, 10},
             {{"MOCTA.TA006"}, {"品号", "Item"}, 12},
             {{"COALESCE(INVMB.MB002, '')"}, {"品名", "Description"}, 24},
             {{"MOCTA.TA009", K::Amount}, {"预计产量", "Planned qty"}, 10},
             {{"MOCTA.TA011"}, {"状态", "Status"}, 5}},
            {{"MOCTA.TA001 = ?", 0, 0}, {"MOCTA.TA003 >= ?", 1, 2}, {"MOCTA.TA003 <= ?", 3, 4}},
            "MOCTA.TA011 <> '9'", "MOCTA.TA001, MOCTA.TA002",
            {"MOCTA.TA001", "MOCTA.TA002"},
            {{"MOCTA.TA003"}, {"MOCTA.TA006"}, {"COALESCE(INVMB.MB002, '')"}, {"MOCTA.TA009", K::Amount},
             {"MOCTA.TA011"}},
            "MOCTA.TA008", nullptr};
        // The LEFT JOIN keeps work orders whose item is not in INVMB, and COALESCE gives them an
        // empty description instead of NULL. This is the only entry with a restricted column, so a
        // data restriction has no effect on the others.
        list.push_back(workOrders);

        const TCatalogueEntry users{
            "KVCMA", "04", false, {"用户查询", "Find users"}, "KVCMA",
            {{{"KVCMA.MA001"}, {"用户代号", "User"}, 10},
             {{"KVCMA.MA002"}, {"姓名", "Name"}, 12},
             {{"KVCMA.MA003"}, {"手机号码", "Mobile"}, 13},
             {{"KVCMA.MA004"}, {"邮箱地址", "Mail"}, 22},
             {{"KVCMA.MA005"}, {"部门", "Department"}, 8}},
            {{"KVCMA.MA005 = ?", 0, 0}},
            "KVCMA.MA009 = 'Y'", "KVCMA.MA001",
            {"KVCMA.MA001"},
            {{"KVCMA.MA002"}, {"KVCMA.MA003"}, {"KVCMA.MA004"}, {"KVCMA.MA005"}},
            nullptr, nullptr};
        // The condition on MA009 belongs to the lookup alone. KeyStatement does not apply it, so a
        // key still finds a user whom the window leaves out.
        list.push_back(users);

        const TCatalogueEntry texts{
            "CMSMS", "01", true, {"页脚及签核查询", "Find footer and sign-off texts"}, "CMSMS",
            {{{"CMSMS.MS002"}, {"编号", "Number"}, 8},
             {{"CMSMS.MS003"}, {"说明", "Description"}, 20},
             {{"CMSMS.MS004"}, {"第一行", "Line 1"}, 24},
             {{"CMSMS.MS005"}, {"第二行", "Line 2"}, 24},
             {{"CMSMS.MS006"}, {"第三行", "Line 3"}, 24}},
            {{"CMSMS.MS001 = ?", 0, 0}},
            "", "CMSMS.MS001, CMSMS.MS002",
            {"CMSMS.MS001", "CMSMS.MS002"},
            {{"CMSMS.MS003"}, {"CMSMS.MS004"}, {"CMSMS.MS005"}, {"CMSMS.MS006"}},
            nullptr, nullptr};
        // MS001 is the first key column but is not shown, so a row picked in the window does not
        // tell it. A leading key of one value finds all texts with that MS001.
        list.push_back(texts);

        // A number that matches no text gives empty texts.
        const TCatalogueEntry programTexts{
            "CMSMT", "01", true, {"程序页脚及签核查询", "Find program footers and sign-offs"},
            "CMSMT LEFT JOIN CMSMS FT ON FT.MS001 = '1' AND FT.MS002 = CMSMT.MT002"
            " LEFT JOIN CMSMS ST ON ST.MS001 = '2' AND ST.MS002 = CMSMT.MT004",
            {{{"CMSMT.MT001"}, {"程序代号", "Program"}, 10},
             {{"CMSMT.MT002"}, {"页脚编号", "Footer"}, 8},
             {{"CMSMT.MT004"}, {"签核编号", "Sign-off"}, 8}},
            {},
            "", "CMSMT.MT001",
            {"CMSMT.MT001"},
            {{"CMSMT.MT002"}, {"CMSMT.MT003"}, {"COALESCE(FT.MS003, '')"}, {"COALESCE(FT.MS004, '')"},
             {"COALESCE(FT.MS005, '')"}, {"COALESCE(FT.MS006, '')"}, {"CMSMT.MT004"}, {"CMSMT.MT005"},
             {"COALESCE(ST.MS003, '')"}, {"COALESCE(ST.MS004, '')"}, {"COALESCE(ST.MS005, '')"},
             {"COALESCE(ST.MS006, '')"}},
            nullptr, nullptr};
        // CMSMS is joined twice under different aliases, once for the number in MT002 and once for
        // the one in MT004. The fixed MS001 in each ON clause keeps the two sets of texts apart
        // even when their numbers are equal.
        list.push_back(programTexts);

        const TCatalogueEntry sites{
            "CMSMA", "02", false, {"网页报表网站查询", "Find web report sites"}, "CMSMA",
            {{{"CMSMA.MA001"}, {"网站代号", "Site"}, 10},
             {{"CMSMA.MA002"}, {"网址", "Address"}, 30},
             {{"CMSMA.MA003"}, {"说明", "Description"}, 20}},
            {},
            "", "CMSMA.MA001",
            {"CMSMA.MA001"},
            {{"CMSMA.MA002"}, {"CMSMA.MA003"}, {"CMSMA.MA001"}},
            nullptr, "CASE WHEN CMSMA.MA004 = 'Y' THEN 0 ELSE 1 END, CMSMA.MA001"};
        // With an empty key, rows whose MA004 is 'Y' sort first and MA001 decides among equals;
        // without such a row the lowest MA001 comes first. The row repeats the key column so that
        // the answer to an empty key tells which site was found.
        list.push_back(sites);

        TCatalogueEntry programs{
            "ADMMB", "01", false, {"程序查询", "Find programs"}, "ADMMB",
            {{{"ADMMB.MB001"}, {"程序代号", "Program"}, 10},
             {{"ADMMB.MB002"}, {"程序名称", "Name"}, 24},
             {{"ADMMB.MB009"}, {"英文名称", "English name"}, 24},
             {{"ADMMB.MB003"}, {"子系统", "Subsystem"}, 6}},
            {},
            "", "ADMMB.MB001",
            {"ADMMB.MB001"},
            {{"ADMMB.MB002"}, {"ADMMB.MB003"}, {"ADMMB.MB004"}, {"ADMMB.MB005"}, {"ADMMB.MB006"},
             {"ADMMB.MB007"}, {"ADMMB.MB008"}, {"ADMMB.MB009"}},
            nullptr, nullptr};
        list.push_back(programs);
        // The list holds copies, so changing Kind here leaves the entry already added under "01"
        // as it was.
        programs.Kind = "11";
        list.push_back(programs);

        const TCatalogueEntry plans{
            "GENES", "01", false, {"条件方案查询", "Find saved plans"}, "GENES",
            {{{"GENES.NCONDITION"}, {"方案名称", "Plan"}, 22},
             {{"GENES.CREATE_DATE"}, {"创建时间", "Created"}, 10}},
            {{"GENES.CREATOR = ?", 0, 0}, {"GENES.PROGRAMME = ?", 1, 1}},
            "", "GENES.NCONDITION",
            {"GENES.NCONDITION", "GENES.CREATOR", "GENES.PROGRAMME"},
            {{"GENES.CREATE_DATE"}},
            nullptr, nullptr};
        // The two filters are independent: argument 0 limits the creator and argument 1 the
        // programme, and either may be left out.
        list.push_back(plans);
        return list;
    }();
    return entries;
}

// The size test must come first, as callers may pass fewer arguments than the filters name. Only
// the exact text "0" counts as off; "00" switches the condition on.
bool Switches(const std::vector<std::string>& arguments, int index)
{
    return index < static_cast<int>(arguments.size()) && !arguments[static_cast<std::size_t>(index)].empty()
           && arguments[static_cast<std::size_t>(index)] != "0";
}

// The conditions of a statement, joined by AND, with their bound values.
class TConditions {
public:
    void Add(const std::string& condition) { conditions_.push_back(condition); }
    // The condition must hold exactly one "?", because exactly one value is stored with it.
    void Add(const std::string& condition, const std::string& value)
    {
        conditions_.push_back(condition);
        values_.push_back(erpdb::SqlText(value));
    }
    // "<column> IN (?, ?, ...)" for the values.
    void AddIn(const std::string& column, const std::vector<std::string>& values)
    {
        // The values must not be empty, since "IN ()" is not valid in PostgreSQL; AddRestriction
        // sees to that. Two values for MOCTA.TA008 give "MOCTA.TA008 IN (?, ?)".
        std::string condition = column + " IN (";
        for (std::size_t i = 0; i < values.size(); ++i) {
            condition += i == 0 ? "?" : ", ?";
            values_.push_back(erpdb::SqlText(values[i]));
        }
        conditions_.push_back(condition + ")");
    }
    void AddRestriction(const TCatalogueEntry& entry, const TDataRestriction& restriction)
    {
        if (entry.RestrictedCentre && restriction.Restricts())
            AddIn(entry.RestrictedCentre, restriction.Values);
    }

    // The values match the placeholders only because the select list, From and the order contain
    // none of their own. A "?" added to one of those in the catalogue would shift every later
    // value.
    TStatementText Statement(const std::string& select, const TCatalogueEntry& entry, const char* order) const
    {
        TStatementText statement{"SELECT " + select + " FROM " + entry.From, values_};
        for (std::size_t i = 0; i < conditions_.size(); ++i)
            statement.Sql += (i == 0 ? " WHERE " : " AND ") + conditions_[i];
        statement.Sql += std::string(" ORDER BY ") + order;
        return statement;
    }

private:
    std::vector<std::string> conditions_;
    erpdb::TValues values_;
};

// Works for shown columns and for row columns, as the caller passes the function that gets the SQL
// text out of one. The list keeps the catalogue's order, on which readers of the result rely.
template <typename Columns, typename Expression>
std::string SelectList(const Columns& columns, Expression expression)
{
    std::string list;
    for (const auto& column : columns)
        list += (list.empty() ? "" : ", ") + std::string(expression(column));
    return list;
}

} // namespace

// The key kind must match exactly, unlike the table name. If two entries had the same table and
// kind, the first would win.
const TCatalogueEntry& FindCatalogueEntry(const std::string& table, const std::string& kind)
{
    for (const TCatalogueEntry& entry : Entries())
        if (SameText(entry.Table, table) && kind == entry.Kind)
            return entry;
    throw EBadRequest("The lookup catalogue has no table \"" + table + "\" with key kind \"" + kind + "\"");
}

TStatementText LookupStatement(const TCatalogueEntry& entry, const std::vector<std::string>& arguments,
                               const TDataRestriction& restriction)
{
    TConditions conditions;
    // LookupCondition is dereferenced without a null test, so an entry without a condition must
    // hold "" here, whereas RestrictedCentre and EmptyKeyOrder use nullptr.
    if (*entry.LookupCondition)
        conditions.Add(entry.LookupCondition);
    // For work orders the arguments "", "20240101", "20240101", "0", "0" add only "MOCTA.TA003 >=
    // ?" with argument 2 bound: argument 0 is empty and argument 3 is "0". A filter that is
    // switched on but whose value argument is missing is skipped.
    for (const TArgumentFilter& filter : entry.Filters)
        if (Switches(arguments, filter.SwitchArgument) && filter.ValueArgument < static_cast<int>(arguments.size()))
            conditions.Add(filter.Condition, arguments[static_cast<std::size_t>(filter.ValueArgument)]);
    conditions.AddRestriction(entry, restriction);
    return conditions.Statement(
        SelectList(entry.Shown, [](const TShownColumn& shown) { return shown.Column.Expression; }), entry, entry.Order);
}

bool IsEmptyKey(const TCatalogueEntry& entry, const std::vector<std::string>& key)
{
    if (!entry.EmptyKeyOrder)
        return false;
    // A key without values would pass this loop as empty; KeyStatement has refused such a key
    // before it asks.
    for (const std::string& value : key)
        if (!value.empty())
            return false;
    return true;
}

TStatementText KeyStatement(const TCatalogueEntry& entry, const std::vector<std::string>& key, TKeyMatch match,
                            const TDataRestriction& restriction)
{
    // CMSMS has two key columns, so a leading match takes one or two values and a whole match only
    // two. No values at all are refused in both cases, as the statement would otherwise select the
    // table without a key condition.
    if (key.empty() || key.size() > entry.Key.size() || (match == TKeyMatch::Whole && key.size() != entry.Key.size()))
        throw EBadRequest(std::string("The key of ") + entry.Table + " " + entry.Kind + " has "
                          + std::to_string(entry.Key.size()) + " values, not " + std::to_string(key.size()));
    const std::string select = SelectList(entry.Row, [](const TColumn& column) { return column.Expression; });
    TConditions conditions;
    const bool emptyKey = IsEmptyKey(entry, key);
    // Values are paired with the key columns by position, so the single value "1" for CMSMS gives
    // "CMSMS.MS001 = ?". An empty key adds no condition, because comparing with empty texts would
    // miss the row that it stands for.
    if (!emptyKey)
        for (std::size_t i = 0; i < key.size(); ++i)
            conditions.Add(std::string(entry.Key[i]) + " = ?", key[i]);
    // The restriction holds for keys too, so a work order outside the user's work centres is not
    // found even when its number is known.
    conditions.AddRestriction(entry, restriction);
    return conditions.Statement(select, entry, emptyKey ? entry.EmptyKeyOrder : entry.Order);
}

TDataRestriction RestrictionOf(const TCatalogueEntry& entry, const std::string& baseLimited)
{
    // For an entry without a restricted column the text is not parsed, so even a malformed one
    // raises nothing.
    return entry.RestrictedCentre ? ParseDataRestriction(baseLimited) : TDataRestriction();
}

Variant AnswerValue(const QVariant& value, TValueKind kind)
{
    switch (kind) {
    case TValueKind::Amount:
        // The amount counts hundredths and a currency ten-thousandths, hence the factor: 12.34 is
        // 1234 and becomes 123400.
        return Variant(Currency::FromScaled(erpdb::AmountOf(value) * 100));
    case TValueKind::Integer:
        return Variant(static_cast<int>(erpdb::IntOf(value)));
    case TValueKind::Text:
        // Text leaves the switch for the return below, where NULL becomes an empty string.
        break;
    }
    return Variant(value.isNull() ? std::u16string() : value.toString().toStdU16String());
}

} // namespace kv::erp
