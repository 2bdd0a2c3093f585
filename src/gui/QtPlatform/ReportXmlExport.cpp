/*
 * Turns a report document into spreadsheet XML in memory and then hands the finished bytes to the
 * file writer. The styles are written first, because rows refer to them by ID. Then come the
 * column widths, the band texts as single-cell rows, the title row and the table's rows. Every
 * cell passes through one function, which decides between number and text. The column widths are
 * measured with the same font the styles name, so the two have to change together.
 */
#include "gui/QtPlatform/ReportXmlExport.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>
#include <QXmlStreamWriter>

#include "gui/QtPlatform/ReportExportError.h"
#include "gui/QtPlatform/ReportLayout.h"
#include "platform/Regional.h"

namespace {

const QString SpreadsheetNs = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");

// The text as a number with '.', or an empty text when it is no number.
QString NumberText(const QString& text)
{
    QString plain = text.trimmed();
    const QChar separator = QLatin1Char(qvp::DecimalSeparator());
    // With ',' as the regional separator "1,5" becomes "1.5", while "1.5" stays text, since '.' is
    // not the decimal sign there.
    if (separator != QLatin1Char('.')) {
        if (plain.contains(QLatin1Char('.'))) return {};
        plain.replace(separator, QLatin1Char('.'));
    }
    // Digits are needed on both sides of the point, so ".5", "5.", "1e3" and numbers with group
    // separators stay text.
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]+)?$"));
    return number.match(plain).hasMatch() ? plain : QString();
}

// Cells are written in this font, so the columns can be measured for it.
const TReportFont SheetFont{QStringLiteral("Arial"), 10, false, false, 0, 0};
// Points a spreadsheet takes on both sides of a cell's text, and some room.
constexpr double ColumnSlack = 8;

// `wrap` also centres the text both ways. An empty `fill` leaves the Interior element out, so the
// cell has no background of its own.
void Style(QXmlStreamWriter& xml, const QString& id, bool bold, const QString& fill, bool wrap = false)
{
    xml.writeStartElement(SpreadsheetNs, QStringLiteral("Style"));
    xml.writeAttribute(SpreadsheetNs, QStringLiteral("ID"), id);
    if (wrap) {
        xml.writeStartElement(SpreadsheetNs, QStringLiteral("Alignment"));
        xml.writeAttribute(SpreadsheetNs, QStringLiteral("Horizontal"), QStringLiteral("Center"));
        xml.writeAttribute(SpreadsheetNs, QStringLiteral("Vertical"), QStringLiteral("Center"));
        xml.writeAttribute(SpreadsheetNs, QStringLiteral("WrapText"), QStringLiteral("1"));
        xml.writeEndElement();
    }
    xml.writeStartElement(SpreadsheetNs, QStringLiteral("Font"));
    xml.writeAttribute(SpreadsheetNs, QStringLiteral("FontName"), SheetFont.face);
    xml.writeAttribute(SpreadsheetNs, QStringLiteral("Size"), QString::number(SheetFont.points));
    if (bold) xml.writeAttribute(SpreadsheetNs, QStringLiteral("Bold"), QStringLiteral("1"));
    xml.writeEndElement();
    if (!fill.isEmpty()) {
        xml.writeStartElement(SpreadsheetNs, QStringLiteral("Interior"));
        xml.writeAttribute(SpreadsheetNs, QStringLiteral("Color"), fill);
        xml.writeAttribute(SpreadsheetNs, QStringLiteral("Pattern"), QStringLiteral("Solid"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// An empty text still writes its Cell element: cells are placed by their order, so leaving one out
// would move the rest of the row to the left. Without a style name the cell falls back to the
// style with the ID Default.
void Cell(QXmlStreamWriter& xml, const QString& text, const QString& style)
{
    xml.writeStartElement(SpreadsheetNs, QStringLiteral("Cell"));
    if (!style.isEmpty()) xml.writeAttribute(SpreadsheetNs, QStringLiteral("StyleID"), style);
    if (!text.isEmpty()) {
        const QString number = NumberText(text);
        xml.writeStartElement(SpreadsheetNs, QStringLiteral("Data"));
        xml.writeAttribute(SpreadsheetNs, QStringLiteral("Type"),
                           number.isEmpty() ? QStringLiteral("String") : QStringLiteral("Number"));
        // A number goes out trimmed and with '.', a text exactly as it came. With ',' as separator
        // " 12,5 " is written as the number 12.5, but "12,5 m" as a string.
        xml.writeCharacters(number.isEmpty() ? text : number);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

void Row(QXmlStreamWriter& xml, const std::vector<QString>& cells, const QString& style)
{
    xml.writeStartElement(SpreadsheetNs, QStringLiteral("Row"));
    for (const QString& text : cells) Cell(xml, text, style);
    xml.writeEndElement();
}

// Each table column as wide as its widest word of the title (the title row
// wraps between words) and its widest cell (cells stay on one line).
void Columns(QXmlStreamWriter& xml, const TReportTable& table)
{
    // The title row is written in bold, which runs wider, so titles are measured with bold metrics
    // and cells with plain ones.
    TReportFont bold = SheetFont;
    bold.bold = true;
    const QFontMetricsF titleMetrics = ReportFontMetrics(bold), cellMetrics = ReportFontMetrics(SheetFont);
    // The titles set the number of columns. A row may be shorter, and cells beyond the last title
    // get no measured width. Band lines are not measured at all, so a long heading does not widen
    // the first column.
    for (std::size_t c = 0; c < table.titles.size(); ++c) {
        double widest = WidestWordWidth(table.titles[c], titleMetrics);
        for (const std::vector<QString>& row : table.rows)
            if (c < row.size()) widest = std::max(widest, cellMetrics.horizontalAdvance(row[c]));
        // Report pixels are 1/96 inch, points 1/72.
        const double points = std::ceil(widest * 72 / 96 + ColumnSlack);
        // A widest text of 120 pixels gives 120 * 72 / 96 = 90 points, and 98 with the slack.
        xml.writeStartElement(SpreadsheetNs, QStringLiteral("Column"));
        xml.writeAttribute(SpreadsheetNs, QStringLiteral("Width"), QString::number(points));
        xml.writeEndElement();
    }
}

void BandLines(QXmlStreamWriter& xml, const TReportBand& band)
{
    for (const TReportMemo& memo : band.memos) {
        // An empty memo gives no row, but an empty line inside a memo does: "A\r\n\r\nB" becomes
        // three rows, the middle one with an empty cell.
        if (memo.text.isEmpty()) continue;
        QString text = memo.text;
        // Splitting at '\n' alone would leave a '\r' at the end of each line of a text with
        // Windows line ends.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        for (const QString& line : text.split(QLatin1Char('\n'))) Row(xml, {line}, QString());
    }
}

}  // namespace

QByteArray ReportXmlBytes(const TReportDocument& document)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // This instruction lets the desktop open the .xml file with the spreadsheet program instead of
    // a general XML viewer.
    xml.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    // The namespace is declared twice, both times ahead of Workbook so that the declarations land
    // on it. Elements can use the default one, but an attribute without a prefix belongs to no
    // namespace, so attributes need "ss".
    xml.writeNamespace(SpreadsheetNs, QStringLiteral("ss"));
    xml.writeDefaultNamespace(SpreadsheetNs);
    xml.writeStartElement(SpreadsheetNs, QStringLiteral("Workbook"));
    xml.writeStartElement(SpreadsheetNs, QStringLiteral("Styles"));
    Style(xml, QStringLiteral("Default"), false, QString());
    Style(xml, QStringLiteral("TitleRow"), true, document.table.titleBackground.name().toUpper(), true);
    const QColor first = document.table.firstRowBackground;
    // An invalid QColor gives the name "#000000", so without the check a table with no first-row
    // colour would get a black row.
    Style(xml, QStringLiteral("FirstRow"), false, first.isValid() ? first.name().toUpper() : QString());
    xml.writeEndElement();

    xml.writeStartElement(SpreadsheetNs, QStringLiteral("Worksheet"));
    xml.writeAttribute(SpreadsheetNs, QStringLiteral("Name"), QStringLiteral("Report"));
    xml.writeStartElement(SpreadsheetNs, QStringLiteral("Table"));
    // The Column elements have to stand before the first Row in the Table element.
    Columns(xml, document.table);
    BandLines(xml, document.pageHeader);
    BandLines(xml, document.reportTitle);
    Row(xml, document.table.titles, QStringLiteral("TitleRow"));
    for (std::size_t r = 0; r < document.table.rows.size(); ++r)
        Row(xml, document.table.rows[r], r == 0 ? QStringLiteral("FirstRow") : QString());
    xml.writeEndElement();  // Table
    xml.writeEndElement();  // Worksheet
    xml.writeEndElement();  // Workbook
    xml.writeEndDocument();
    return bytes;
}

void ExportReportXml(const TReportDocument& document, const std::string& path)
{
    // The whole document is built before the file is touched.
    WriteReportBytes(path, ReportXmlBytes(document));
}
