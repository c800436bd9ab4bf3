/*
 * Keeps one QPrinter for the current choice of printer or PDF file and answers capability and
 * text-measuring queries from it. Changing the printer index or the file name rebuilds that device
 * through select(), while a change of orientation alters it in place. Queries reach it through
 * require(), which raises when select() found no printer.
 */
#include "platform/ui/Printers.h"

#include "platform/ui/QtPeer.h"

#include <QtCore/QCoreApplication>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

#include <cmath>

namespace kv {

struct TPrinter::Device {
    QPrinter Printer{QPrinter::HighResolution};
};

TPrinter::TPrinter() : canvas_(std::make_unique<TCanvas>()) { select(); }

// Defaulted here because unique_ptr needs the complete Device to delete it. Members go in reverse
// order, so the canvas is destroyed before the device it may be bound to.
TPrinter::~TPrinter() = default;

std::vector<std::string> TPrinter::Printers() const
{
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(FromQString(name));
    return names;
}

void TPrinter::SetPrinterIndex(int index)
{
    // With two printers -1, 0 and 1 pass; the check precedes the assignment, so a refused index
    // changes nothing.
    if (index < -1 || index >= static_cast<int>(Printers().size()))
        throw EPrinter("Printer selected is not valid");
    printerIndex_ = index;
    select();
}

void TPrinter::SetOutputFileName(const std::string& fileName)
{
    outputFileName_ = fileName;
    select();
}

void TPrinter::SetOrientation(TPrinterOrientation orientation)
{
    orientation_ = orientation;
    if (device_)
        device_->Printer.setPageOrientation(orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool TPrinter::HasPrinter() const { return device_ != nullptr; }

// Makes the device of the current choice: the PDF file, the chosen printer or the default one.
void TPrinter::select()
{
    // Canvas() binds the canvas to this device's QPrinter by address, so the binding goes before
    // the device does.
    canvas_->Unbind();
    device_.reset();
    QPrinterInfo info;
    if (outputFileName_.empty()) {
        info = printerIndex_ < 0 ? QPrinterInfo::defaultPrinter()
                                 : QPrinterInfo::printerInfo(ToQString(Printers()[static_cast<std::size_t>(printerIndex_)]));
        // device_ stays null here, which is what HasPrinter() and require() test.
        if (info.isNull())
            return;
    }
    device_ = std::make_unique<Device>();
    QPrinter& printer = device_->Printer;
    if (outputFileName_.empty()) {
        printer.setPrinterName(info.printerName());
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ToQString(outputFileName_));
    }
    // A new QPrinter does not know the earlier orientation, so the stored one is applied again.
    SetOrientation(orientation_);
}

const TPrinter::Device& TPrinter::require() const
{
    if (!device_)
        throw EPrinter("There is no default printer currently selected");
    return *device_;
}

int TPrinter::GetDeviceCaps(int index) const
{
    const QPrinter& printer = require().Printer;
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    switch (index) {
    case HORZSIZE: return static_cast<int>(std::lround(printer.pageRect(QPrinter::Millimeter).width()));
    case VERTSIZE: return static_cast<int>(std::lround(printer.pageRect(QPrinter::Millimeter).height()));
    case HORZRES: return page.width();
    case VERTRES: return page.height();
    case LOGPIXELSX: return printer.logicalDpiX();
    case LOGPIXELSY: return printer.logicalDpiY();
    case PHYSICALWIDTH: return paper.width();
    case PHYSICALHEIGHT: return paper.height();
    case PHYSICALOFFSETX: return page.left() - paper.left();
    case PHYSICALOFFSETY: return page.top() - paper.top();
    default: throw EPrinter("Unknown device capability " + std::to_string(index));
    }
}

TCanvas& TPrinter::Canvas()
{
    QPrinter& printer = const_cast<Device&>(require()).Printer;
    canvas_->BindMeasureDevice(&printer);
    // Set on every call, since select() may have changed the device: at 600 dpi a 12 point font is
    // 12 * 600 / 72 = 100 pixels.
    canvas_->Font().SetPixelsPerInch(printer.logicalDpiY());
    return *canvas_;
}

namespace {

TPrinter*& printerInstance()
{
    static TPrinter* instance = nullptr;
    return instance;
}

void freePrinter()
{
    delete printerInstance();
    // Null again, so a later Printer() call would make a new instance instead of using the freed
    // one.
    printerInstance() = nullptr;
}

} // namespace

TPrinter& Printer()
{
    TPrinter*& instance = printerInstance();
    if (!instance) {
        instance = new TPrinter();
        // The printer's device belongs to the application: it goes when the application does.
        qAddPostRoutine(freePrinter);
    }
    return *instance;
}

} // namespace kv
