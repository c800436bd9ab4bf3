#pragma once
// Form descriptions: the text that lays out a form class's components and their properties.
//
//     object frmSample: TfrmSample            (a descendant's file says "inherited")
//       Caption = '成本分析'#13#10'第二行' + 'more'
//       Font.Height = -13
//       Font.Style = [fsBold]
//       OnShow = FormShow                     (a published method of the form)
//       object btnOk: TButton                 (owned by the form, placed in the enclosing object)
//         Items.Strings = ( 'a' 'b' )
//         Panels = < item Text = 'x' end >    (a collection)
//         Glyph.Data = { 0A0B0C }             (bytes for the object's ReadBinaryProperty)
//         FocusControl = edName               (a component of the form, by name)
//       end
//     end
//
// Strings are UTF-8 between single quotes (a doubled quote stands for one), #nnn is the Unicode
// character nnn, parts join with "+". Numbers are decimal, "$" hexadecimal or with a fraction.
// Integers have 64 bits: sixteen hexadecimal digits are the bits as they stand ($FFFFFFFFFFFFFFFF
// is -1), a number after a minus sign is taken at its value (down to -$8000000000000000), and
// one that does not fit is an error. Objects, lists and collections nest at most 64 levels
// deep, the root object being the first; a deeper description is an error.
//
// Each form class has at most one description, embedded as the Qt resource
// ":/forms/<class name>.dfm" (the class name without namespace, "TfrmBaseGene"): a .qrc with
// <qresource prefix="/forms"><file>TfrmBaseGene.dfm</file></qresource>.
// A form reads the descriptions of its class chain base class first: the first one creates the
// components ("object"), each later one changes them and adds more ("inherited" marks components
// an earlier description created).
//
// Reading marks every component read as loading, creates components through the class
// registry (owner: the root; visual parent: the enclosing object, through SetParentComponent),
// names them (which binds the root's fields), assigns properties through the class info, binds
// events to the root's published methods, resolves component references once every description
// is read, and then calls Loaded on every component read, the root first.
#include "platform/ui/Classes.h"

#include <memory>
#include <string>
#include <string_view>

namespace kv {

/// A form description that cannot be read: names the file, the line and the name at fault.
class EReadError : public Exception {
public:
    EReadError(std::string fileName, int line, std::string name, const std::string& reason);
    std::string ClassName() const override { return "EReadError"; }

    std::string FileName;
    int Line;
    std::string Name;
};

/// The resource that holds the description of a class: ":/forms/<className>.dfm".
std::string FormResourcePath(std::string_view className);

/// Reads the descriptions of root's class chain, base class first, from the resources; classes
/// without one are skipped. Returns whether any was read. Raises EReadError.
bool ReadComponentResources(TComponent* root);

/// Reads descriptions of one root, one class level at a time, and finishes them together.
class TFormReader {
public:
    explicit TFormReader(TComponent* root);
    ~TFormReader();
    TFormReader(const TFormReader&) = delete;
    TFormReader& operator=(const TFormReader&) = delete;

    /// Reads one description; fileName names it in errors. When levelClass is given, the
    /// description must be of that class. The first description read must begin with "object",
    /// later ones with "inherited".
    void Read(std::string_view text, const std::string& fileName, std::string_view levelClass = {});
    /// Resolves component references and calls Loaded on every component read.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kv
