#pragma once
// Doubles of the two components that show a finished report: the queue manager
// "QueueManagerC.Class1", whose OpenReport opens a job's report in the report viewer, and the
// browser object "InternetExplorer.Application", which takes its window settings as properties
// and navigates to an address. Both record every call (FakeObject).
#include "tests/fakes/FakeObject.h"

namespace kvtest {

class FakeQueueManager : public FakeObject {
public:
    FakeQueueManager();

    /// What OpenReport(descriptor) answers: 0 when the report opened.
    int OpenResult = 0;
};

class FakeBrowser : public FakeObject {
public:
    FakeBrowser();

    /// The window settings as last written.
    kv::Variant Visible, Left, Top, Height, Width, MenuBar, AddressBar, ToolBar;
};

} // namespace kvtest
