/*
 * Places report text on a grid of equal cells and fits whole pages to paper. ReportFont and
 * CellSize give the cell for a device, PageExtent the room the document needs in such cells, and
 * PaintLines draws characters by cell for the screen as well as for paper. On paper
 * ChooseOrientation has to run first, because PaintPages scales to the sheet already set on the
 * device; ExportPdf does both in that order. Sizes are in the pixels of the device measured, so a
 * cell from one device must not be used on another.
 */
#include "erp/queuemanager/ReportPainting.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <algorithm>

namespace kv::queuemanager {

namespace {

// The report's lines sit this far inside the printable area.
constexpr double SheetMarginMillimetres = 10;
const QColor HighlightColor(255, 236, 140);

// The byte count of a UTF-8 character, told from its first byte: 0x41 gives 1, 0xE5 gives 3. A
// stray continuation byte counts as 1, so a loop stepping by this result still advances.
std::size_t SequenceLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

QPageLayout SheetLayout(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation,
                       QMarginsF(SheetMarginMillimetres, SheetMarginMillimetres, SheetMarginMillimetres,
                                 SheetMarginMillimetres),
                       QPageLayout::Millimeter);
}

} // namespace

QFont ReportFont(const TReportDocument& document, int zoom)
{
    QFont font(QString::fromStdString(document.FontName));
    // A 10 point font at 150 percent becomes 15 points. Qt accepts only sizes above zero, hence
    // the lower bound on the zoom.
    font.setPointSizeF(document.FontSize * std::max(zoom, 1) / 100.0);
    // When the named font is not installed, the hint steers Qt towards a fixed-width substitute.
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

TCellSize CellSize(const QFont& font, QPaintDevice* device)
{
    // Measuring against the device matters: the same font takes many more pixels at a printer's
    // resolution than on the screen. The digit 0 sets the column width.
    const QFontMetricsF metrics(font, device);
    return {metrics.horizontalAdvance(QLatin1Char('0')), metrics.lineSpacing()};
}

QSizeF PageExtent(const TReportDocument& document, const TCellSize& cell)
{
    // Starts from the nominal page and grows with the content: at 66 lines per page, a page of 70
    // lines makes the extent 70 lines high. There is one extent for the whole document, so its
    // pages share one scale.
    std::size_t lines = static_cast<std::size_t>(document.PageLines);
    int columns = document.Width;
    for (const auto& page : document.Pages) {
        lines = std::max(lines, page.size());
        for (const std::string& line : page)
            columns = std::max(columns, TextColumns(line));
    }
    return {columns * cell.Column, static_cast<double>(lines) * cell.Line};
}

void PaintLines(QPainter& painter, const std::vector<std::string>& lines, const QFont& font, const TCellSize& cell,
                int highlightedLine)
{
    painter.setFont(font);
    // drawText positions text by its baseline, while rows are counted from their top edge.
    const double ascent = QFontMetricsF(font, painter.device()).ascent();
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const double top = static_cast<double>(row) * cell.Line;
        const std::string& line = lines[row];
        // An empty line still gets a band one column wide, so the highlight stays visible.
        if (static_cast<int>(row) == highlightedLine)
            painter.fillRect(QRectF(0, top, std::max(1, TextColumns(line)) * cell.Column, cell.Line), HighlightColor);
        int column = 0;
        for (std::size_t at = 0; at < line.size();) {
            // Bounded by what is left of the line, so a sequence cut off at its end is not read
            // past it.
            const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(line[at])), line.size() - at);
            const std::string character = line.substr(at, length);
            at += length;
            if (character != " ")
                painter.drawText(QPointF(column * cell.Column, top + ascent), QString::fromStdString(character));
            // The next position comes from the column count and not from the glyph's drawn width,
            // so differences in width do not add up along the line. Blanks are not drawn but still
            // move the column on.
            column += TextColumns(character);
        }
    }
}

void ChooseOrientation(QPagedPaintDevice& device, const TReportDocument& document)
{
    // Portrait is set before measuring because the test below compares the extent with the
    // portrait sheet.
    device.setPageLayout(SheetLayout(QPageLayout::Portrait));
    const QFont font = ReportFont(document);
    const TCellSize cell = CellSize(font, &device);
    const QSizeF extent = PageExtent(document, cell);
    const QRectF portrait = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // Being too wide for portrait is not enough: a report higher than wide stays upright and is
    // scaled down, since turning the sheet would cost it height.
    if (extent.width() > portrait.width() && extent.width() > extent.height())
        device.setPageLayout(SheetLayout(QPageLayout::Landscape));
}

void PaintPages(QPagedPaintDevice& device, const TReportDocument& document, int from, int to)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw EReportOutputError("The report cannot be drawn: the printer or the file is not ready");
    const QFont font = ReportFont(document);
    const TCellSize cell = CellSize(font, &device);
    const QSizeF extent = PageExtent(document, cell);
    const QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // A page shrinks to the sheet, unless that would take it below half the size that fits the
    // width (an unpaged report, far longer than a sheet): then it goes on over as many sheets
    // as it needs.
    const double widthScale = std::min(1.0, area.width() / std::max(extent.width(), 1.0));
    // On an area of 1000 by 1400, an extent of 800 by 2000 gives 1 for the width and 0.7 for the
    // page: it shrinks to one sheet. At 800 by 5600 the page scale is 0.25, below half of 1, so
    // the report keeps scale 1 and runs on.
    const double pageScale = std::min(widthScale, area.height() / std::max(extent.height(), 1.0));
    const bool unpaged = pageScale < widthScale / 2;
    const double scale = unpaged ? widthScale : pageScale;
    // Whole lines per sheet at the chosen scale: 1400 pixels at 20 per line give 70. At least one,
    // or the loop below would not advance.
    const std::size_t sheetLines =
        std::max<std::size_t>(1, static_cast<std::size_t>(area.height() / (cell.Line * scale)));
    const int last = std::min(to, static_cast<int>(document.Pages.size()));
    bool firstSheet = true;
    for (int page = std::max(from, 1); page <= last; ++page) {
        const std::vector<std::string>& lines = document.Pages[static_cast<std::size_t>(page - 1)];
        const std::size_t step = unpaged ? sheetLines : std::max<std::size_t>(lines.size(), 1);
        // The test for zero lets an empty page still take its sheet. An unpaged 150 lines at 70
        // per sheet begin at 0, 70 and 140, three sheets.
        for (std::size_t begin = 0; begin == 0 || begin < lines.size(); begin += step) {
            // Beginning the painter already opened the first sheet, so a new one is asked for only
            // before the later ones.
            if (!firstSheet)
                device.newPage();
            firstSheet = false;
            // Scaling multiplies into the painter's current transform; without saving and
            // restoring, each sheet would come out smaller than the one before.
            painter.save();
            painter.scale(scale, scale);
            PaintLines(painter,
                       std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(begin),
                                                lines.begin() + static_cast<std::ptrdiff_t>(std::min(begin + step, lines.size()))),
                       font, cell);
            painter.restore();
        }
    }
}

void ExportPdf(const TReportDocument& document, const std::string& path)
{
    QPdfWriter writer(QString::fromStdString(path));
    // Set before the layout is chosen, because fonts and sheet are measured in pixels of this
    // resolution.
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("QueueManagerC"));
    ChooseOrientation(writer, document);
    // PaintPages does not know the file, so its error is replaced by one that names the path.
    try {
        PaintPages(writer, document, 1, static_cast<int>(document.Pages.size()));
    } catch (const EReportOutputError&) {
        throw EReportOutputError("The PDF file " + path + " cannot be written");
    }
}

} // namespace kv::queuemanager
