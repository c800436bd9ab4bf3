/*
 * Gives the sample classes bodies that record what reached them, so a test can afterwards read the
 * order and the arguments of the calls.
 */
#include "Samples.h"

namespace kvtest {

void TSample::Loaded()
{
    // Sampled before the base runs, so it shows the state on entry.
    WasLoading = ComponentState().testFlag(kv::csLoading);
    kv::TComponent::Loaded();
}

void TSample::Notification(kv::TComponent* component, kv::TOperation operation)
{
    kv::TComponent::Notification(component, operation);
    if (operation == kv::opRemove && component != this)
        Notified.push_back(component);
}

void TSampleHandler::SampleClick(kv::TObject* Sender)
{
    Calls.push_back("SampleClick " + kv::ClassName(Sender));
}

void TSampleHandler::SampleKeyDown(kv::TObject*, uint16_t& Key, kv::TShiftState Shift)
{
    Calls.push_back("SampleKeyDown " + std::to_string(Key) + (Shift.testFlag(kv::ssCtrl) ? " ctrl" : ""));
    // Writing through the reference lets the caller see the key as consumed.
    Key = 0;
}

void TSampleHandler::MemberClick(kv::TObject*)
{
    Calls.push_back("MemberClick");
}

} // namespace kvtest
