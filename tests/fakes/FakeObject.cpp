/*
 * Requests to a double are logged, checked against a table of failure messages and only then
 * answered, so a test can see a call even when it was told to fail. Failure keys are stored in
 * lower case and the log is searched ignoring case, so tests may spell names freely. Property
 * reads consult the failure table but leave no log entry.
 */
#include "tests/fakes/FakeObject.h"

#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"

namespace kvtest {

FakeObject::FakeObject(std::string source) : DispatchObject(std::move(source)) {}

std::vector<FakeCall> FakeObject::CallsOf(const std::string& name) const
{
    std::vector<FakeCall> found;
    for (const FakeCall& call : calls_)
        if (kv::SameText(call.Name, name))
            found.push_back(call);
    return found;
}

void FakeObject::Fail(const std::string& name, const std::string& message)
{
    if (message.empty())
        failures_.erase(kv::LowerCase(name));
    else
        failures_[kv::LowerCase(name)] = message;
}

void FakeObject::RecordedProperty(const std::string& name, kv::Variant& field)
{
    // Both closures keep a reference to field and the raw this pointer, so the field must live as
    // long as the registration.
    AddProperty(
        name,
        [this, name, &field] {
            RaiseIfFailing(name);
            return field;
        },
        [this, name, &field](const kv::Variant& value) {
            // The order matters: a failing write is logged, then raises before field is assigned,
            // so the old value stays.
            calls_.push_back(FakeCall{name, {value}});
            RaiseIfFailing(name);
            field = value;
        });
}

void FakeObject::Received(const std::string& name, const std::vector<kv::Variant>& args, int argCount)
{
    // The vector is copied before the operation's function runs, so results written back into the
    // arguments do not reach the log.
    calls_.push_back(FakeCall{name, args});
    // A negative argCount accepts any number of arguments.
    if (argCount >= 0 && static_cast<int>(args.size()) != argCount)
        throw kv::EOleSysError("Invalid number of parameters: " + name + " takes "
                                   + std::to_string(argCount) + ", got " + std::to_string(args.size()),
                               kv::DISP_E_BADPARAMCOUNT);
    RaiseIfFailing(name);
}

void FakeObject::RaiseIfFailing(const std::string& name) const
{
    const auto failure = failures_.find(kv::LowerCase(name));
    if (failure != failures_.end())
        throw kv::Exception(failure->second);
}

kv::Variant WideText(const std::string& utf8)
{
    return kv::Variant(kv::Utf8ToUtf16(utf8));
}

std::vector<std::string> KeyTexts(const kv::Variant& keys)
{
    if (!keys.IsArray())
        return {kv::VarToStr(keys)};
    std::vector<std::string> texts;
    // The array's own bounds are used, so an array from 1 to 3 puts keys[1] into texts[0].
    for (int i = kv::VarArrayLowBound(keys, 1); i <= kv::VarArrayHighBound(keys, 1); ++i)
        texts.push_back(kv::VarToStr(keys[i]));
    return texts;
}

} // namespace kvtest
