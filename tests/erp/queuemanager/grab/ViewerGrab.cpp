// Pictures of the report viewer, to look at: on the installation KV_REGISTRY names (the demo's),
// stores a job of COST01 with the report server as the design flow does, writes its report with
// the server module, opens it with the queue manager and saves the viewer's pages as
//     FOLDER/viewer-report-SUFFIX.png, viewer-jobs-SUFFIX.png, viewer-design-SUFFIX.png
// Usage: kvviewer-grab FOLDER SUFFIX
#include "support/SvrController.h"
#include "platform/ole/ComObj.h"
#include "platform/os/DateTime.h"
#include "platform/os/Library.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "support/TessaroINI.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <iostream>
#include <memory>

using namespace kv;

namespace {

// An array with the bounds and contents given: 15 values from 1 give the indexes 1 to 15. The
// plain VarArrayOf has no say over the lower bound, which the job's arrays need to be 1.
Variant Slots(int low, const std::vector<Variant>& values)
{
    Variant array = VarArrayCreate({low, low + static_cast<int>(values.size()) - 1});
    for (std::size_t i = 0; i < values.size(); ++i)
        array[low + static_cast<int>(i)] = values[i];
    return array;
}

// A detail report of 2025 with comparison, as the module's form sends it.
Variant ConditionValues()
{
    // The order is fixed: each slot belongs to the name in the same slot of JobConditions, so the
    // 54 in slot 8 goes with ed08. The first condition limits the report to 202501 up to 202512.
    return Slots(1, {VarArrayOf({u"\x04", u"202501", u"202512"}), VarArrayOf({u"\x04", u"", u""}),
                     VarArrayOf({u"\x04", u"", u""}), VarArrayOf({u"\x04", u"", u""}), VarArrayOf({2, u"明细"}),
                     u"Y", u"N", u"54", u"Noto Sans Mono CJK SC", 10, 93,
                     VarArrayOf({u"签核", false, u"000001", u"核准：　　　　审核：　　　　制表：", u"", u""}),
                     VarArrayOf({u"页脚", true, u"000001", u"本报表仅供内部成本分析使用", u"", u""}),
                     VarArrayOf({1, u"公历 YYYYMMDD"}), u""});
}

Variant JobConditions()
{
    // Read once, so that both date slots of the environment hold the same moment.
    const Variant now = Variant::FromDate(Now());
    const Variant environment = Slots(1, {u"WKOR52", 14, 15, u"DEMO", u"COST01", u"DEMO", now, u"WKOR52S.Class1",
                                          u"F", 0, now, u"", 1, u""});
    // Has to stay at 15 entries in step with ConditionValues. Slots 9 to 11, whose values are the
    // font, its size and the width, have empty names.
    std::vector<Variant> texts;
    for (const char16_t* name : {u"sp01", u"sp02", u"sp03", u"sp04", u"cbo05", u"chk06", u"chk07", u"ed08", u"",
                                 u"", u"", u"grpSignIn", u"grpNote", u"cboDateType", u"edPrintDate"})
        texts.push_back(VarArrayOf({name, name}));
    return VarArrayOf({environment, Slots(1, texts), ConditionValues()});
}

// Runs the event loop until the window is active, for two seconds at most because some platforms
// may never activate it, and then five rounds more for layout and painting that is still queued.
void Settle(TForm& form)
{
    QElapsedTimer timer;
    timer.start();
    while (!form.Peer()->isActiveWindow() && timer.elapsed() < 2000)
        Application->ProcessMessages();
    for (int i = 0; i < 5; ++i)
        Application->ProcessMessages();
}

bool Save(TForm& form, const std::string& file)
{
    Settle(form);
    if (form.Peer()->grab().save(QString::fromStdString(file), "PNG"))
        return true;
    std::cerr << "kvviewer-grab: cannot write " << file << "\n";
    return false;
}

} // namespace

// Returns 2 for a wrong call, 1 when the report can't be made or opened or a picture can't be
// written, and 0 when all three pictures are saved.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: kvviewer-grab FOLDER SUFFIX\n";
        return 2;
    }
    // Has to come before the QApplication, which picks its platform plugin when it is constructed.
    // A platform the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application->SetUICodePage(TTessaroIniC().UICodePage());
    try {
        Variant server = CreateOleObject("ReportCounterS.dmReportCounter");
        const std::string number = OleInvoke(server, "Request1", {JobConditions(), u"GRAB"}).AsString();
        HMODULE library = LoadLibrary("WKOR52S.so");
        if (!library)
            throw Exception("WKOR52S.so cannot be loaded: " + LibraryError());
        auto getController =
            reinterpret_cast<TGetSvrController>(GetProcAddress(library, "GetSvrController"));
        // The controller's code lives in the library, which is not freed here, so it can still be
        // destroyed when Execute throws.
        std::unique_ptr<TSvrController> controller(getController());
        controller->Execute(VarArrayOf({number, "", "DEMO", "COST01", "DEMO", ConditionValues(), 1, "F", number + "0001",
                                     0, 0, TTessaroIniC().UICodePage()}));
        // Takes the controller's message for the job's status, so it has to come before the
        // controller is released.
        std::vector<Variant> status{number, controller->GetMessage(), Variant::FromDate(Now())};
        OleInvoke(server, "UpdateStatus1", status);
        controller.reset();
        Variant queue = CreateOleObject("QueueManagerC.Class1");
        // The final true asks for the design page, which is one of the three pictures.
        const Variant argument = VarArrayOf({VarArrayOf({number, number + "0001", "COST01", 0}), "COST01", true});
        if (OleInvoke(queue, "OpenReport", {argument}).AsInteger() != 0)
            throw Exception("The report of job " + number + " did not open");
    } catch (const std::exception& error) {
        std::cerr << "kvviewer-grab: " << error.what() << "\n";
        return 1;
    }
    TForm* viewer = nullptr;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->Name() == "frmReportViewer")
            viewer = Screen->Forms(i);
    auto* pages = qobject_cast<TPageControl*>(viewer->FindComponent("pgViewer"));
    const std::string prefix = std::string(argv[1]) + "/viewer-";
    bool saved = true;
    for (const auto& [sheet, picture] : {std::pair{"tsReport", "report"}, {"tsJobs", "jobs"}, {"tsDesign", "design"}}) {
        pages->SetActivePage(qobject_cast<TTabSheet*>(viewer->FindComponent(sheet)));
        // Save stands before the && so that it runs even after an earlier failure; the other way
        // round, one failed picture would skip the rest.
        saved = Save(*viewer, prefix + picture + "-" + argv[2] + ".png") && saved;
    }
    // The window has to go before the QApplication does at the end of main, since Qt widgets must
    // not outlive it.
    viewer->Free();
    return saved ? 0 : 1;
}
