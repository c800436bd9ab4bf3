#pragma once
// Drawing a report's pages: on the screen's page view, on the printer and into PDF files. Each
// character sits at its column (a double-byte character takes two), so the fixed-width layout
// keeps its columns in any font. A printed or exported report page takes one sheet, in the
// orientation its width needs, scaled down when the sheet is smaller than the page; a page far
// longer than a sheet (an unpaged report) is only fitted to the width and goes on over further
// sheets.
#include "erp/queuemanager/ReportDocument.h"

#include <QtGui/QFont>

#include <string>
#include <vector>

class QPainter;
class QPaintDevice;
class QPagedPaintDevice;

namespace kv::queuemanager {

/// The report's font at a zoom in percent.
QFont ReportFont(const TReportDocument& document, int zoom = 100);

/// A column's width and a line's height of the font on a device, in its pixels.
struct TCellSize {
    double Column = 0;
    double Line = 0;
};
TCellSize CellSize(const QFont& font, QPaintDevice* device);

/// The size a page of the document takes on the device at the font.
QSizeF PageExtent(const TReportDocument& document, const TCellSize& cell);

/// Draws the lines from the painter's origin, the highlighted line (-1 none) on a tinted band.
void PaintLines(QPainter& painter, const std::vector<std::string>& lines, const QFont& font, const TCellSize& cell,
                int highlightedLine = -1);

/// Prints the pages from `from` to `to` (from 1, inclusive) on the device, as above. The
/// device's page layout must be set; ChooseOrientation picks the one the width needs.
void PaintPages(QPagedPaintDevice& device, const TReportDocument& document, int from, int to);
/// Sets the device's sheet to A4 in the orientation the report's width needs.
void ChooseOrientation(QPagedPaintDevice& device, const TReportDocument& document);

/// Writes every page into a PDF file, the fonts embedded. Raises EReportOutputError when the
/// file cannot be written.
void ExportPdf(const TReportDocument& document, const std::string& path);

} // namespace kv::queuemanager
