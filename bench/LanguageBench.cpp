// Translating a shown form from its language file: labels, buttons and check boxes, each given a
// Caption and a Hint, the file opened, parsed and applied on every run. The bare baseline parses
// the same file with libxml2 and sets the same texts on plain Qt widgets found by name. Two files
// take turns, so that every run changes every text.
#include "lang/LanguageController.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

// Components of the three kinds take turns: label, button, check box.
std::string ComponentName(int index)
{
    static const char* const prefixes[] = {"lbl", "btn", "chk"};
    return prefixes[index % 3] + std::to_string(index);
}

// The language files "A" and "B" of a form of count components, in a temporary folder.
class LanguageFiles {
public:
    explicit LanguageFiles(int count)
    {
        for (int variant = 0; variant < 2; ++variant) {
            const std::string mark = variant == 0 ? "甲" : "乙";
            std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TfrmBench Caption=\"窗体" + mark + "\">\n";
            for (int i = 0; i < count; ++i)
                xml += "  <" + ComponentName(i) + " Caption=\"标题" + mark + std::to_string(i) + "\" Hint=\"提示" + mark
                       + std::to_string(i) + "\"/>\n";
            xml += "</TfrmBench>\n";
            paths_[variant] = dir_.path().toStdString() + "/TfrmBench" + std::to_string(variant) + ".Lng";
            std::ofstream(paths_[variant], std::ios::binary) << xml;
        }
    }
    const std::string& Path(int run) const { return paths_[run % 2]; }

private:
    QTemporaryDir dir_;
    std::array<std::string, 2> paths_;
};

void LanguageFile(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const LanguageFiles files(count);
    kv::TForm* form = kv::Create<kv::TForm>(nullptr);
    form->SetName("frmBench");
    form->SetBounds(0, 0, 800, 600);
    for (int i = 0; i < count; ++i) {
        kv::TControl* control = nullptr;
        switch (i % 3) {
        case 0: control = new kv::TLabel(form); break;
        case 1: control = new kv::TButton(form); break;
        default: control = new kv::TCheckBox(form); break;
        }
        control->SetName(ComponentName(i));
        control->SetBounds((i % 6) * 130, (i / 6) * 22, 120, 20);
        control->SetParent(form);
    }
    form->Show();
    auto* controller = new kv::TLanguageController(form);
    int run = 0;
    for (auto _ : state) {
        controller->SetFileName(files.Path(run++));
        controller->SetActive(true);
        controller->Reader()->ReadComponent(form);
    }
    state.SetItemsProcessed(state.iterations() * count);
    form->Free();
}

void LanguageFile_Bare(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const LanguageFiles files(count);
    QWidget form;
    form.setGeometry(0, 0, 800, 600);
    std::unordered_map<std::string, QWidget*> byName;
    for (int i = 0; i < count; ++i) {
        QWidget* widget = nullptr;
        switch (i % 3) {
        case 0: widget = new QLabel(&form); break;
        case 1: widget = new QPushButton(&form); break;
        default: widget = new QCheckBox(&form); break;
        }
        widget->setGeometry((i % 6) * 130, (i / 6) * 22, 120, 20);
        byName.emplace(ComponentName(i), widget);
    }
    form.show();
    // Labels size themselves to their caption, measured by their font, as the form's labels do.
    const auto setCaption = [](QWidget* widget, const QString& text) {
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(text);
            const QFontMetrics metrics(label->font());
            label->resize(metrics.horizontalAdvance(text), metrics.height());
        } else
            static_cast<QAbstractButton*>(widget)->setText(text);
    };
    const auto attribute = [](xmlNodePtr node, const char* name) {
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
        xmlFree(value);
        return text;
    };
    int run = 0;
    for (auto _ : state) {
        // Read first, then parsed: the runtime's libxml2 refuses to load documents by name.
        std::ifstream file(files.Path(run++), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR);
        xmlNodePtr root = xmlDocGetRootElement(doc);
        form.setWindowTitle(attribute(root, "Caption"));
        for (xmlNodePtr node = root->children; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            const auto found = byName.find(reinterpret_cast<const char*>(node->name));
            if (found == byName.end())
                continue;
            setCaption(found->second, attribute(node, "Caption"));
            found->second->setToolTip(attribute(node, "Hint"));
        }
        xmlFreeDoc(doc);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(LanguageFile)->Arg(50)->Arg(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(LanguageFile_Bare)->Arg(50)->Arg(150)->Unit(benchmark::kMicrosecond);

} // namespace
