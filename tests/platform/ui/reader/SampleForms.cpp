/*
 * Handlers, and Loaded on each widget, append lines to one shared list that tests read back to see
 * what ran and in which order.
 */
#include "SampleForms.h"

namespace kvreader {

std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

bool TGlyph::ReadBinaryProperty(const std::string& name, const std::vector<uint8_t>& data)
{
    // False tells the caller that no such binary property exists here.
    if (name != "Data")
        return false;
    Data = data;
    return true;
}

void TWidget::Loaded()
{
    // Taken before the inherited Loaded, which may clear the flag.
    const bool loading = ComponentState().testFlag(kv::csLoading);
    kv::TComponent::Loaded();
    Log().push_back("Loaded " + Name() + (loading ? " while loading" : ""));
}

void TSampleBaseForm::btnOkClick(kv::TObject* Sender)
{
    Log().push_back("btnOkClick " + static_cast<kv::TComponent*>(Sender)->Name());
}

void TSampleChildForm::edNameClick(kv::TObject* Sender)
{
    Log().push_back("edNameClick " + static_cast<kv::TComponent*>(Sender)->Name());
}

} // namespace kvreader
