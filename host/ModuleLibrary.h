#pragma once
// Module libraries, found by program code in the client's package folders: the program code
// "WKOR52" names the file "WKOR52C.so" (compared ignoring case), looked for in the folders of the
// client configuration's [WorkDLLPath], in their order. Only a program code of letters and
// digits is accepted, so no input can name a file outside those folders.
//
// A loaded module library stays loaded for the life of the process: it registers its classes
// with the runtime's class registry when it is loaded, and the registry keeps pointers into it.
#include "module/DLLBaseCtrller.h"
#include "platform/os/Exception.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

/// A program code that is not valid, or a module library that cannot be found or used.
class EModuleError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EModuleError"; }
};

/// Whether the text is a program code: 1 to 20 letters and digits (ASCII).
bool IsValidProgramCode(const std::string& programCode);
/// The module library's file name of a program code: "WKOR52" -> "WKOR52C.so".
std::string ModuleFileName(const std::string& programCode);

/// A loaded module library.
class TModuleLibrary {
public:
    /// Loads the module library of the program code from the first of the folders that holds
    /// it. Raises EModuleError naming the program code or the file: the code is not valid, no
    /// folder holds the file, the loader refuses it, or it has no GetController.
    static TModuleLibrary Load(const std::string& programCode, const std::vector<std::string>& folders);

    /// The library's full path.
    const std::string& Path() const { return path_; }
    /// A new controller from the library's GetController, owned by the caller. An exception
    /// the module raises goes on to the caller unchanged; a null controller raises EModuleError.
    std::unique_ptr<TDLLBaseController> NewController() const;

private:
    TModuleLibrary(std::string path, TGetController getController)
        : path_(std::move(path)), getController_(getController)
    {
    }

    std::string path_;
    TGetController getController_;
};

} // namespace kv
