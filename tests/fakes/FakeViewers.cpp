/*
 * Sets up a queue manager that answers with a preset result and a browser that stores its window
 * settings.
 */
#include "tests/fakes/FakeViewers.h"

namespace kvtest {

FakeQueueManager::FakeQueueManager() : FakeObject("QueueManagerC.Class1")
{
    Answer("OpenReport", [this](std::vector<kv::Variant>&) { return kv::Variant(OpenResult); }, 1);
}

FakeBrowser::FakeBrowser() : FakeObject("InternetExplorer.Application")
{
    // These settings can be read back and their writes are logged, whereas Navigate only leaves a
    // log entry.
    RecordedProperty("Visible", Visible);
    RecordedProperty("left", Left);
    RecordedProperty("top", Top);
    RecordedProperty("height", Height);
    RecordedProperty("width", Width);
    RecordedProperty("menubar", MenuBar);
    RecordedProperty("addressbar", AddressBar);
    RecordedProperty("toolbar", ToolBar);
    Answer("Navigate", [](std::vector<kv::Variant>&) {}, 1);
}

} // namespace kvtest
