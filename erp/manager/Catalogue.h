#pragma once
// The lookup catalogue: for each table and key kind, what its lookup window shows and answers
// and what its validator answers for a key. Every table and column name of the statements the
// validator and the lookup windows run comes from here; values are always bound.
#include "erp/db/Database.h"
#include "erp/manager/DataRestriction.h"
#include "erp/manager/Language.h"
#include "platform/ole/Variant.h"

#include <QtCore/QString>

#include <string>
#include <vector>

namespace kv::erp {

/// How a column's values are answered and shown.
enum class TValueKind {
    Text,   ///< a wide string
    Amount, ///< an N2 value: currency, shown with two decimals
    Integer ///< an integer
};

/// A column of a statement: a column of the tables in From, or an expression over them.
struct TColumn {
    const char* Expression;
    TValueKind Kind = TValueKind::Text;
};

/// A column of a lookup window; the window's columns, in order, are the lookup's answer row.
struct TShownColumn {
    TColumn Column;
    TUiText Caption;
    int Width; // in characters of average width
};

/// A condition of the lookup statement that a caller's argument switches on: it applies when the
/// switching argument is given and neither "" nor "0", and binds the value argument.
struct TArgumentFilter {
    const char* Condition; // with one "?"
    int SwitchArgument;
    int ValueArgument;
};

struct TCatalogueEntry {
    const char* Table;
    const char* Kind;
    /// Whether the table is in the company database (else in the system database).
    bool CompanyTable;
    /// The lookup window's caption.
    TUiText Title;
    /// The FROM clause of both statements.
    const char* From;
    std::vector<TShownColumn> Shown;
    std::vector<TArgumentFilter> Filters;
    /// A condition every lookup applies, or "".
    const char* LookupCondition;
    /// The ORDER BY of both statements.
    const char* Order;
    /// The validator's key columns and the row it answers for a key.
    std::vector<const char*> Key;
    std::vector<TColumn> Row;
    /// The work-centre column that a "WC" data restriction limits, or nullptr.
    const char* RestrictedCentre;
    /// When set, a key of empty texts means the first row in this order.
    const char* EmptyKeyOrder;
};

/// The entry of the table (any case) and key kind. Raises EBadRequest naming both when the
/// catalogue has none.
const TCatalogueEntry& FindCatalogueEntry(const std::string& table, const std::string& kind);

/// A statement text and the values bound to its placeholders, in order.
struct TStatementText {
    std::string Sql;
    erpdb::TValues Values;
};

/// The lookup window's statement for the caller's arguments (missing ones switch nothing on)
/// under the restriction.
TStatementText LookupStatement(const TCatalogueEntry& entry, const std::vector<std::string>& arguments,
                               const TDataRestriction& restriction);
/// How much of the key a validator's key array gives.
enum class TKeyMatch {
    Whole,  ///< every key column
    Leading ///< the first one or more key columns
};

/// The validator's statement: the rows whose leading key columns equal the key's values, under
/// the restriction. With an EmptyKeyOrder and a key of empty texts, every row in that order;
/// the validator takes the first. Raises EBadRequest for a key with too many or too few values.
TStatementText KeyStatement(const TCatalogueEntry& entry, const std::vector<std::string>& key, TKeyMatch match,
                            const TDataRestriction& restriction);
/// The restriction a BaseLimited text sets on the entry's rows: none for tables it does not
/// limit, whatever the text.
TDataRestriction RestrictionOf(const TCatalogueEntry& entry, const std::string& baseLimited);
/// Whether the key is the entry's key of empty texts (see EmptyKeyOrder).
bool IsEmptyKey(const TCatalogueEntry& entry, const std::vector<std::string>& key);

/// A column value as the answer carries it (NULL as an empty value of its kind).
Variant AnswerValue(const QVariant& value, TValueKind kind);
/// A column value as a window shows it.
QString ShownText(const QVariant& value, TValueKind kind);

} // namespace kv::erp
