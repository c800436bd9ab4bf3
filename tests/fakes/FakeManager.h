#pragma once
// Doubles of the work-center manager and of the three objects it hands out: the counter, the
// validator and the lookup window. Each answers from small tables the test fills and records
// every call (FakeObject). Texts are answered as wide strings, as automation servers do.
#include "tests/fakes/FakeObject.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

/// The counter: system parameters and counters.
class FakeCounter : public FakeObject {
public:
    FakeCounter();

    /// Sets (or replaces) a system parameter. GetSysInfo(var company) answers every parameter, in
    /// the order first set, as a two-dimensional array [row, 0 = name, 1 = value], whatever the
    /// company.
    void SetSysInfo(const std::string& name, const std::string& value);
    /// What GetCounter(name, var argument, [company, database]) answers for the counter name
    /// (compared ignoring case). With argumentPart the answer serves only arguments whose first
    /// text (the argument, or its first element when it is an array) contains argumentPart; such
    /// answers are preferred to those without one. An unknown counter answers unassigned.
    void SetCounter(const std::string& name, const kv::Variant& answer, const std::string& argumentPart = {});

private:
    struct CounterAnswer {
        std::string Name;
        std::string ArgumentPart;
        kv::Variant Value;
    };
    kv::Variant SysInfoTable() const;
    kv::Variant CounterValue(const std::string& name, const kv::Variant& argument) const;

    std::vector<std::pair<std::string, std::string>> sysInfo_;
    std::vector<CounterAnswer> counters_;
};

/// The validator: CheckValue and QueryData, both (var table, var key kind, var database, var keys,
/// var result) returning whether something was found and writing it into result, and the
/// data-restriction property BaseLimited.
class FakeValidator : public FakeObject {
public:
    FakeValidator();

    /// What CheckValue finds for the table, key kind and key texts; setting the same keys again
    /// replaces the answer.
    void SetCheckValue(const std::string& table, const std::string& keyKind,
                       const std::vector<std::string>& keys, const kv::Variant& result);
    /// What QueryData finds for the table, key kind and key texts.
    void SetQueryData(const std::string& table, const std::string& keyKind,
                      const std::vector<std::string>& keys, const kv::Variant& result);

    /// The property as last written; every write is recorded as a call "BaseLimited".
    kv::Variant BaseLimited;

private:
    struct Row {
        std::string Table;
        std::string KeyKind;
        std::vector<std::string> Keys;
        kv::Variant Result;
    };
    // Looks the request up in rows; result becomes the row found, or unassigned.
    static bool Find(const std::vector<Row>& rows, std::vector<kv::Variant>& args);
    // Replaces the row of the same table, key kind and keys, or adds it.
    static void Put(std::vector<Row>& rows, Row row);

    std::vector<Row> checkRows_;
    std::vector<Row> queryRows_;
};

/// The lookup window: F2GetData, the calendar ShowInputDay and the phrase picker GetPhrase.
class FakeLookupWindow : public FakeObject {
public:
    FakeLookupWindow();

    /// What F2GetData answers for a request whose element 0 is table and element 1 keyKind;
    /// other requests answer unassigned (nothing chosen).
    void SetF2GetData(const std::string& table, const std::string& keyKind, const kv::Variant& answer);

    /// ShowInputDay's answer, a date "YYYYMMDD" or empty (nothing chosen).
    std::string InputDay;
    /// GetPhrase's answer, empty when nothing is chosen.
    std::string Phrase;

private:
    struct F2Answer {
        std::string Table;
        std::string KeyKind;
        kv::Variant Value;
    };
    std::vector<F2Answer> answers_;
};

/// The work-center manager: message texts, help, the file list of the update check and the three
/// objects it hands out.
class FakeManager : public FakeObject {
public:
    FakeManager();

    /// The text GetMessage(kind, number) answers. A message not set answers
    /// "Message <kind> <number>", so that every code still reads distinctly.
    void SetMessage(const std::string& kind, const std::string& number, const std::string& text);

    /// GetFileList's answer.
    std::string FileList;
    /// What Com_Counter, Com_Validator and Com_F2Window hand out; none answers unassigned.
    std::shared_ptr<FakeCounter> Counter;
    std::shared_ptr<FakeValidator> Validator;
    std::shared_ptr<FakeLookupWindow> LookupWindow;

private:
    std::string MessageText(const std::string& kind, const std::string& number) const;

    std::map<std::pair<std::string, std::string>, std::string> messages_; // by (kind, number)
};

} // namespace kvtest
