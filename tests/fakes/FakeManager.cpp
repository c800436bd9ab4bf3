/*
 * Answers the calls of code under test from values that a test has set beforehand. The
 * constructors register a handler under each automation method name, and a handler looks its
 * answer up only when it is called, so a test may still change the values after building the
 * object. The manager is the entry point: the code under test asks it for the counter, validator
 * and lookup window that the test has attached. What was not set mostly answers unassigned, while
 * a message gets a substitute text.
 */
#include "tests/fakes/FakeManager.h"

#include "platform/os/StrUtils.h"

#include <algorithm>

namespace kvtest {

// ---- counter --------------------------------------------------------------------------------

FakeCounter::FakeCounter() : FakeObject("Counter")
{
    Answer("GetSysInfo", [this](std::vector<kv::Variant>&) { return SysInfoTable(); }, 1);
    Answer("GetCounter", [this](std::vector<kv::Variant>& args) {
        return CounterValue(kv::VarToStr(args[0]), args[1]);
    }, 3);
}

void FakeCounter::SetSysInfo(const std::string& name, const std::string& value)
{
    // The name is compared with case. A known name is changed in place, which keeps its row in the
    // table where it was.
    const auto found = std::find_if(sysInfo_.begin(), sysInfo_.end(),
                                    [&](const auto& entry) { return entry.first == name; });
    if (found != sysInfo_.end())
        found->second = value;
    else
        sysInfo_.emplace_back(name, value);
}

void FakeCounter::SetCounter(const std::string& name, const kv::Variant& answer, const std::string& argumentPart)
{
    // Answers are added and never replaced. Of two that fit equally well, the one set first is
    // given.
    counters_.push_back(CounterAnswer{name, argumentPart, answer});
}

kv::Variant FakeCounter::SysInfoTable() const
{
    // Both bounds are inclusive: three parameters give rows 0 to 2 and columns 0 to 1. With none
    // set, the upper row bound is -1.
    kv::Variant table = kv::VarArrayCreate({0, static_cast<int>(sysInfo_.size()) - 1}, {0, 1});
    for (std::size_t row = 0; row < sysInfo_.size(); ++row) {
        table(static_cast<int>(row), 0) = WideText(sysInfo_[row].first);
        table(static_cast<int>(row), 1) = WideText(sysInfo_[row].second);
    }
    return table;
}

kv::Variant FakeCounter::CounterValue(const std::string& name, const kv::Variant& argument) const
{
    const std::vector<std::string> argumentTexts = KeyTexts(argument);
    const std::string firstText = argumentTexts.empty() ? std::string() : argumentTexts.front();
    // An answer for any argument is only remembered, because a more specific one may follow. With
    // one general answer and a later one for "AB", the argument "AB01" gets the later one and
    // "CD01" the general one.
    const CounterAnswer* anyArgument = nullptr;
    for (const CounterAnswer& answer : counters_) {
        if (!kv::SameText(answer.Name, name))
            continue;
        if (answer.ArgumentPart.empty())
            anyArgument = anyArgument ? anyArgument : &answer;
        else if (firstText.find(answer.ArgumentPart) != std::string::npos)
            return answer.Value;
    }
    return anyArgument ? anyArgument->Value : kv::Variant();
}

// ---- validator ------------------------------------------------------------------------------

FakeValidator::FakeValidator() : FakeObject("Validator")
{
    RecordedProperty("BaseLimited", BaseLimited);
    // Find writes the row's result into the caller's last argument, and the return value only says
    // whether there was one.
    Answer("CheckValue", [this](std::vector<kv::Variant>& args) { return kv::Variant(Find(checkRows_, args)); }, 5);
    Answer("QueryData", [this](std::vector<kv::Variant>& args) { return kv::Variant(Find(queryRows_, args)); }, 5);
}

void FakeValidator::SetCheckValue(const std::string& table, const std::string& keyKind,
                                  const std::vector<std::string>& keys, const kv::Variant& result)
{
    Put(checkRows_, Row{table, keyKind, keys, result});
}

void FakeValidator::SetQueryData(const std::string& table, const std::string& keyKind,
                                 const std::vector<std::string>& keys, const kv::Variant& result)
{
    Put(queryRows_, Row{table, keyKind, keys, result});
}

// Keeps at most one row for each table, key kind and key list, so Find can stop at its first
// match.
void FakeValidator::Put(std::vector<Row>& rows, Row row)
{
    for (Row& kept : rows)
        if (kept.Table == row.Table && kept.KeyKind == row.KeyKind && kept.Keys == row.Keys) {
            kept = std::move(row);
            // Must leave at once, as row has been moved from and would otherwise be added again,
            // emptied.
            return;
        }
    rows.push_back(std::move(row));
}

// The database in args[2] takes no part in the search. Table and key kind are compared with case,
// unlike counter names, and the keys must agree in number and order.
bool FakeValidator::Find(const std::vector<Row>& rows, std::vector<kv::Variant>& args)
{
    const std::string table = kv::VarToStr(args[0]);
    const std::string keyKind = kv::VarToStr(args[1]);
    const std::vector<std::string> keys = KeyTexts(args[3]);
    for (const Row& row : rows) {
        if (row.Table == table && row.KeyKind == keyKind && row.Keys == keys) {
            args[4] = row.Result;
            return true;
        }
    }
    // Clears what the caller passed in, so that a value from an earlier call is not taken for a
    // find.
    args[4] = kv::Variant();
    return false;
}

// ---- lookup window --------------------------------------------------------------------------

FakeLookupWindow::FakeLookupWindow() : FakeObject("LookupWindow")
{
    Answer("F2GetData", [this](std::vector<kv::Variant>& args) {
        const kv::Variant& request = args[0];
        // Elements 0 and 1 are read below, so anything but an array reaching at least to index 1
        // is answered as nothing chosen.
        if (!request.IsArray() || kv::VarArrayHighBound(request, 1) < 1)
            return kv::Variant();
        // The first answer set for a table and key kind wins, and setting the same pair again has
        // no effect.
        for (const F2Answer& answer : answers_)
            if (answer.Table == kv::VarToStr(request[0]) && answer.KeyKind == kv::VarToStr(request[1]))
                return answer.Value;
        return kv::Variant();
    }, 1);
    Answer("ShowInputDay", [this](std::vector<kv::Variant>&) { return WideText(InputDay); }, 1);
    Answer("GetPhrase", [this](std::vector<kv::Variant>&) { return WideText(Phrase); }, 3);
}

void FakeLookupWindow::SetF2GetData(const std::string& table, const std::string& keyKind, const kv::Variant& answer)
{
    answers_.push_back(F2Answer{table, keyKind, answer});
}

// ---- manager --------------------------------------------------------------------------------

FakeManager::FakeManager() : FakeObject("VarlenWorkCenter.Manager")
{
    Answer("GetMessage", [this](std::vector<kv::Variant>& args) {
        return WideText(MessageText(kv::VarToStr(args[0]), kv::VarToStr(args[1])));
    }, 2);
    Answer("CallHelp", [](std::vector<kv::Variant>&) {}, 1);
    Answer("GetFileList", [this](std::vector<kv::Variant>&) { return WideText(FileList); }, 1);
    Answer("Com_Counter", [this](std::vector<kv::Variant>&) {
        // An object not attached is answered as unassigned, not as a variant that holds an empty
        // pointer.
        return Counter ? kv::Variant(Counter) : kv::Variant();
    }, 0);
    Answer("Com_Validator", [this](std::vector<kv::Variant>&) {
        return Validator ? kv::Variant(Validator) : kv::Variant();
    }, 0);
    Answer("Com_F2Window", [this](std::vector<kv::Variant>&) {
        return LookupWindow ? kv::Variant(LookupWindow) : kv::Variant();
    }, 0);
}

void FakeManager::SetMessage(const std::string& kind, const std::string& number, const std::string& text)
{
    messages_[{kind, number}] = text;
}

std::string FakeManager::MessageText(const std::string& kind, const std::string& number) const
{
    // Uses find because the method is const and a lookup must not add an entry. Kind and number
    // have to match exactly: with nothing set, kind "A" and number "7" give "Message A 7".
    const auto found = messages_.find({kind, number});
    return found != messages_.end() ? found->second : "Message " + kind + " " + number;
}

} // namespace kvtest
