// The form reader on any form description. The input is a description of the root form
// (object ...: TFuzzForm, or one of its ancestors), optionally followed by a NUL byte and a
// descendant's description (inherited ...), read into a root that has a component field and a
// published handler to bind. Reading must either finish or raise EReadError, and the form
// must then free whatever was read.
#include "fuzz/FuzzSupport.h"

#include "platform/ui/Forms.h"
#include "platform/ui/FormReader.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

namespace kvfuzz {

/// A root with what descriptions bind to: the field btnOk and the handler FuzzClick.
class TFuzzForm : public kv::TForm {
    Q_OBJECT
    Q_PROPERTY(kv::TButton* btnOk MEMBER btnOk DESIGNABLE false)
public:
    explicit TFuzzForm(kv::TComponent* owner) : kv::TForm(owner) {}
    Q_INVOKABLE void FuzzClick(kv::TObject*) {}

    kv::TButton* btnOk = nullptr;
};

} // namespace kvfuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kvfuzz::StartQtApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kvfuzz::WatchedInput watched(data, size);
    const std::vector<std::string> descriptions =
        kvfuzz::Fields(std::string_view(reinterpret_cast<const char*>(data), size), 2, '\0');
    const auto form = std::make_unique<kvfuzz::TFuzzForm>(nullptr);
    try {
        kv::TFormReader reader(form.get());
        reader.Read(descriptions[0], "base.dfm");
        if (!descriptions[1].empty())
            reader.Read(descriptions[1], "descendant.dfm");
        reader.Finish();
    } catch (const kv::EReadError&) {
        // The description was refused, which is all a bad one may do.
    }
    return 0;
}

#include "FormReaderFuzz.moc"
