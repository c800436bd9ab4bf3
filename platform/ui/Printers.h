#pragma once
// The printer: the system's printers by name, the selected one (the default printer unless
// another is chosen, or a PDF file), its device capabilities and a canvas that measures text in
// printer units. Without any printer every query raises EPrinter at once; nothing waits for a
// print system that is not there.
#include "platform/os/Exception.h"
#include "platform/ui/Graphics.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

/// No printer, an invalid printer choice or an unknown capability.
class EPrinter : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EPrinter"; }
};

enum TPrinterOrientation { poPortrait, poLandscape };

// Device capabilities, by the platform's numbers. Sizes in millimetres, resolutions in dots per
// inch, everything else in device pixels.
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
/// The printable width and height.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
/// The whole sheet, margins included.
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
/// The distance from the sheet's edge to the printable area.
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

class TPrinter {
public:
    /// The system's default printer, if there is one.
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    /// The names of the system's printers.
    std::vector<std::string> Printers() const;
    /// The chosen entry of Printers; -1 for the default printer (and while printing to a file).
    int PrinterIndex() const { return printerIndex_; }
    /// Chooses a printer of Printers, or -1 for the default printer. Raises EPrinter "Printer
    /// selected is not valid" for any other index, keeping the choice.
    void SetPrinterIndex(int index);
    /// Prints into this PDF file instead of a printer; an empty name goes back to the printers.
    void SetOutputFileName(const std::string& fileName);
    const std::string& OutputFileName() const { return outputFileName_; }

    /// Whether a printer (or a PDF file) is selected.
    bool HasPrinter() const;
    /// A device capability (the constants above). Raises EPrinter "There is no default printer
    /// currently selected" without a printer, and for an unknown capability.
    int GetDeviceCaps(int index) const;
    /// The printable area in device pixels.
    int PageWidth() const { return GetDeviceCaps(HORZRES); }
    int PageHeight() const { return GetDeviceCaps(VERTRES); }

    TPrinterOrientation Orientation() const { return orientation_; }
    void SetOrientation(TPrinterOrientation orientation);

    /// A canvas measuring text on the printer: its font's resolution is the printer's, so a
    /// font Size in points gives printer pixels. It draws nothing. Raises EPrinter without a
    /// printer.
    TCanvas& Canvas();

private:
    struct Device;
    void select();
    const Device& require() const;

    std::unique_ptr<Device> device_;
    std::unique_ptr<TCanvas> canvas_;
    int printerIndex_ = -1;
    std::string outputFileName_;
    TPrinterOrientation orientation_ = poPortrait;
};

/// The application's printer, made on first use and freed with the application.
TPrinter& Printer();

} // namespace kv
