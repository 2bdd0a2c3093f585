// The table report's files read back with tools of their own: pdftotext and
// pdfinfo for the PDF, QImage for the JPEG pages, Qt's XML reader for the
// spreadsheet and libzip for the word-processing document.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QXmlStreamReader>

#include "core/Reports/ReportColumns.h"
#include "gui/QtPlatform/ReportDocxExport.h"
#include "gui/QtPlatform/ReportExportError.h"
#include "gui/QtPlatform/ReportFileExport.h"
#include "gui/QtPlatform/ReportXmlExport.h"
#include "gui/Reports/TableReportDocument.h"
#include "platform/Regional.h"
#include "tests/gui/Painters/PainterFixture.h"
#include "tests/gui/Reports/ReportTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipContents.h"

namespace {

const QDateTime ExportNow(QDate(2026, 3, 4), QTime(5, 6, 7));

class ReportExport : public testing::Test {
protected:
    explicit ReportExport(int stations = 4) : world_(stations) { PinPlotFonts(); }

    TReportDocument Document(const QImage& logo = QImage()) const
    {
        return TableReportDocument(DataSetup(), world_.logs, world_.settings, logo);
    }

    TReportWorld world_;
};

class LongReportExport : public ReportExport {
protected:
    LongReportExport() : ReportExport(120) {}
};

// The rows of the table as Qt's XML reader finds them: per row the Data
// texts, a number marked with a leading '#'.
std::vector<std::vector<std::string>> SpreadsheetRows(const QByteArray& xml)
{
    std::vector<std::vector<std::string>> rows;
    QXmlStreamReader reader(xml);
    QString type;
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Row")) rows.emplace_back();
        if (reader.isStartElement() && reader.name() == QLatin1String("Cell")) rows.back().emplace_back();
        if (reader.isStartElement() && reader.name() == QLatin1String("Data")) {
            type = reader.attributes().value(QLatin1String("ss:Type")).toString();
            const std::string text = reader.readElementText().toStdString();
            rows.back().back() = (type == QLatin1String("Number") ? "#" : "") + text;
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return rows;
}

// The table rows of a WordprocessingML part: per row the texts of its
// cells, and whether the row repeats as a heading.
struct TDocxRow {
    std::vector<std::string> cells;
    bool heading = false;
};

std::vector<TDocxRow> DocxRows(const std::string& xml)
{
    std::vector<TDocxRow> rows;
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    bool inCell = false;  // texts outside the tables are not rows
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (reader.isEndElement() && reader.qualifiedName() == QLatin1String("w:tc")) inCell = false;
        if (!reader.isStartElement()) continue;
        if (reader.qualifiedName() == QLatin1String("w:tr")) rows.emplace_back();
        if (reader.qualifiedName() == QLatin1String("w:tblHeader")) rows.back().heading = true;
        if (reader.qualifiedName() == QLatin1String("w:tc")) {
            rows.back().cells.emplace_back();
            inCell = true;
        }
        if (inCell && reader.qualifiedName() == QLatin1String("w:t"))
            rows.back().cells.back() += reader.readElementText().toStdString();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return rows;
}

// Every column of the Data mode: 15 titles in 65-pixel columns.
class AllColumnsReportExport : public ReportExport {
protected:
    TReportDocument Document() const
    {
        TReportSetup setup = DataSetup();
        SurveyColumnTitles(setup.displayedTitles);
        return TableReportDocument(setup, world_.logs, world_.settings, QImage());
    }
};

// A word of a PDF page as pdftotext places it, in points from the top left.
struct TPdfWord {
    std::string text;
    QRectF box;
};

std::vector<TPdfWord> PdfWords(const std::string& path, int page)
{
    const std::string page1 = std::to_string(page);
    const std::string html = CommandOutput("pdftotext -bbox -f " + page1 + " -l " + page1 + " '" + path + "' -");
    std::vector<TPdfWord> words;
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const double x0 = std::stod(m[1]), y0 = std::stod(m[2]), x1 = std::stod(m[3]), y1 = std::stod(m[4]);
        words.push_back({m[5], QRectF(QPointF(x0, y0), QPointF(x1, y1))});
    }
    return words;
}

// The words of a title, split at blanks.
std::vector<std::string> Words(const QString& title)
{
    std::vector<std::string> words;
    for (const QString& word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts)) words.push_back(word.toStdString());
    return words;
}

}  // namespace

TEST_F(AllColumnsReportExport, PdfTitlesStayWholeInsideTheirCells)
{
    const TReportDocument doc = Document();
    ASSERT_EQ(doc.table.titles.size(), 15u);
    const TReportLayout layout = LayoutReport(doc, Now);
    const std::string path = world_.dir / "all-columns.pdf";
    ExportReportPdf(layout, QStringLiteral("Survey Report"), path);
    KeepArtefact(path, "report-all-columns.pdf");
    // The page drawn by another program, for a person to look at.
    const std::string png = world_.dir / "all-columns";
    ASSERT_EQ(std::system(("pdftoppm -r 96 -png -f 1 -l 1 -singlefile '" + path + "' '" + png + "'").c_str()), 0);
    KeepArtefact(png + ".png", "report-all-columns-pdf-page1.png");
    // The same page as the JPEG export draws it, kept as PNG to look at.
    const std::vector<std::string> jpeg = ExportReportJpeg(layout, world_.dir / "all-columns.jpg");
    ASSERT_FALSE(jpeg.empty());
    SaveArtefact(QImage(QString::fromStdString(jpeg[0])), "report-all-columns-jpeg-page1");

    // Points on the PDF page per report pixel: Letter is 792 points or 1056 pixels wide.
    const double scale = 792.0 / layout.pageSize.width();
    const std::vector<TPdfWord> words = PdfWords(path, 1);
    int cells = 0;
    for (const TPlacedItem& item : layout.pages[0].items) {
        if (item.tableRow != -1) continue;
        ++cells;
        const QString& title = doc.table.titles[static_cast<std::size_t>(item.tableColumn)];
        SCOPED_TRACE(title.toStdString());
        const QRectF cell(item.rect.topLeft() * scale, item.rect.size() * scale);
        std::vector<std::string> inCell;
        for (const TPdfWord& word : words) {
            if (!cell.contains(word.box.center())) continue;
            inCell.push_back(word.text);
            // Within the cell's frame, a little slack for the glyphs' rounding.
            EXPECT_GE(word.box.left(), cell.left() + 0.5) << word.text;
            EXPECT_LE(word.box.right(), cell.right() - 0.5) << word.text;
        }
        // Broken only between words: the cell holds the title's words, each whole.
        EXPECT_EQ(inCell, Words(title));
    }
    EXPECT_EQ(cells, 15);
}

// A spreadsheet shows a title in its column's width: the title row wraps
// between words, and each column is wide enough for its title's widest word
// (bold) and for its widest cell, in the sheet's own font, with a little
// room on either side.
TEST_F(AllColumnsReportExport, XmlColumnsHoldTheirTitleWordsAndCells)
{
    const TReportDocument doc = Document();
    const QByteArray xml = ReportXmlBytes(doc);
    QXmlStreamReader reader(xml);
    std::vector<double> widths;
    QString font;
    double size = 0;
    bool titleWraps = false;
    QString style;
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.name() == QLatin1String("Style")) style = a.value(QLatin1String("ss:ID")).toString();
        if (reader.name() == QLatin1String("Font") && style == QLatin1String("Default")) {
            font = a.value(QLatin1String("ss:FontName")).toString();
            size = a.value(QLatin1String("ss:Size")).toDouble();
        }
        if (reader.name() == QLatin1String("Alignment") && style == QLatin1String("TitleRow"))
            titleWraps = a.value(QLatin1String("ss:WrapText")) == QLatin1String("1");
        if (reader.name() == QLatin1String("Column")) widths.push_back(a.value(QLatin1String("ss:Width")).toDouble());
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_TRUE(titleWraps);
    ASSERT_EQ(font, QStringLiteral("Arial"));
    ASSERT_EQ(size, 10);
    ASSERT_EQ(widths.size(), 15u);
    // Arial measured with Liberation Sans, made to its widths; in points.
    const auto points = [](const QString& text, bool bold) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(10);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(2835);  // 72 dots per inch: pixels are points
        device.setDotsPerMeterY(2835);
        return QFontMetricsF(f, &device).horizontalAdvance(text);
    };
    for (std::size_t c = 0; c < widths.size(); ++c) {
        SCOPED_TRACE(doc.table.titles[c].toStdString());
        for (const std::string& word : Words(doc.table.titles[c]))
            EXPECT_LE(points(QString::fromStdString(word), true) + 4, widths[c]) << word;
        for (const std::vector<QString>& row : doc.table.rows)
            EXPECT_LE(points(row[c], false) + 4, widths[c]) << row[c].toStdString();
    }
    // The table is whole below the bands: the title row, then the rows.
    const auto rows = SpreadsheetRows(xml);
    std::vector<std::string> titles;
    for (const QString& title : doc.table.titles) titles.push_back(title.toStdString());
    const auto header = std::find(rows.begin(), rows.end(), titles);
    ASSERT_NE(header, rows.end());
    EXPECT_EQ(rows.end() - header - 1, static_cast<long>(doc.table.rows.size()));
}

// Word processors break a word that does not fit its table cell inside the
// word: every word of every title must fit the room the document gives it,
// the cell's width less its left and right margins (0.075 inch each when
// the table sets none), in the run's font and size. "Segoe UI" is measured
// with DejaVu Sans, its wider stand-in here.
TEST_F(AllColumnsReportExport, DocxTitleWordsFitTheirCells)
{
    const TReportDocument doc = Document();
    const std::string path = world_.dir / "all-columns.docx";
    ExportReportDocx(doc, path, Now);
    KeepArtefact(path, "report-all-columns.docx");
    QXmlStreamReader reader(QByteArray::fromStdString(ZipEntryText(path, "word/document.xml")));
    const QString w = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    const auto attribute = [&](const char* name) { return reader.attributes().value(w, QLatin1String(name)).toString(); };
    double marginLeft = 108, marginRight = 108;  // twips
    bool inMargins = false, inTitleRow = false, rowsSeen = false;
    struct TCell {
        double width = 0;
        QString text, face;
        double points = 0;
        bool bold = false;
    };
    std::vector<TCell> cells;
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        const QStringView name = reader.name();
        if (reader.isEndElement() && name == QLatin1String("tblCellMar")) inMargins = false;
        if (reader.isEndElement() && name == QLatin1String("tr")) inTitleRow = false;
        if (!reader.isStartElement()) continue;
        if (name == QLatin1String("tblCellMar") && !rowsSeen) inMargins = true;
        if (inMargins && (name == QLatin1String("left") || name == QLatin1String("start")))
            marginLeft = attribute("w").toDouble();
        if (inMargins && (name == QLatin1String("right") || name == QLatin1String("end")))
            marginRight = attribute("w").toDouble();
        if (name == QLatin1String("tr")) {
            inTitleRow = !rowsSeen;
            rowsSeen = true;
        }
        if (!inTitleRow) continue;
        if (name == QLatin1String("tc")) cells.emplace_back();
        if (name == QLatin1String("tcW")) cells.back().width = attribute("w").toDouble();
        if (name == QLatin1String("rFonts")) cells.back().face = attribute("ascii");
        if (name == QLatin1String("b")) cells.back().bold = true;
        if (name == QLatin1String("sz")) cells.back().points = attribute("val").toDouble() / 2;
        if (name == QLatin1String("t")) cells.back().text += reader.readElementText();
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    ASSERT_EQ(cells.size(), 15u);
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(3780);  // 96 dots per inch: pixels are twips / 15
    device.setDotsPerMeterY(3780);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const TCell& cell = cells[c];
        SCOPED_TRACE(cell.text.toStdString());
        EXPECT_EQ(cell.text, doc.table.titles[c]);
        EXPECT_EQ(cell.face, QStringLiteral("Segoe UI"));
        EXPECT_TRUE(cell.bold);
        ASSERT_GT(cell.points, 0);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(cell.bold);
        font.setPointSizeF(cell.points);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setKerning(false);
        const QFontMetricsF metrics(font, &device);
        const double room = (cell.width - marginLeft - marginRight) / 15;
        for (const std::string& word : Words(cell.text))
            EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(word)), room) << word;
    }
}

TEST_F(ReportExport, PdfShowsHeaderTitlesTieInAndEveryStationInDepthOrder)
{
    const std::string path = world_.dir / "report.pdf";
    ExportReportPdf(LayoutReport(Document(), ExportNow), QStringLiteral("Survey Report"), path);
    KeepArtefact(path, "report-short.pdf");
    const std::vector<std::string> pages = PdfPages(path);
    ASSERT_EQ(pages.size(), 1u);
    const std::string& text = pages[0];
    EXPECT_NE(text.find("Company: ACME"), std::string::npos) << text;
    EXPECT_NE(text.find("Rig Name: R1"), std::string::npos) << text;
    EXPECT_NE(text.find("ACME Drilling"), std::string::npos) << text;
    EXPECT_NE(text.find("Vertical Section Reference: Wellhead"), std::string::npos) << text;
    std::string missing;
    // The title row in displayed order, the tie-in row, the
    // station at depth 0 as a row of its own, then the deeper stations.
    const std::regex tieInRow(R"(\n\s*0\.00 m\s+0\.00\s+0\.00\s+Tie In Station\s*\n)");
    const std::regex zeroRow(R"(\n\s*0\.00 m\s+1\.00\s+40\.00\s+S0\s*\n)");
    std::smatch tieIn, zero;
    ASSERT_TRUE(std::regex_search(text, tieIn, tieInRow)) << text;
    ASSERT_TRUE(std::regex_search(text, zero, zeroRow)) << text;
    const std::size_t titles = text.find("Measured Depth");
    ASSERT_NE(titles, std::string::npos);
    EXPECT_TRUE(InOrder(text.substr(titles), {"Measured Depth", "Inclin", "Azimuth", "Comment"}, &missing)) << missing;
    EXPECT_LT(titles, static_cast<std::size_t>(tieIn.position(0)));
    EXPECT_LT(tieIn.position(0), zero.position(0));
    EXPECT_TRUE(InOrder(text.substr(static_cast<std::size_t>(zero.position(0))),
                        {"S0", "30.00 m", "S30", "60.00 m", "S60", "90.00 m", "S90", "1 / 1"}, &missing))
        << missing << "\n" << text;
    EXPECT_NE(text.find("04/03/2026 - 05:06:07"), std::string::npos);
}

TEST_F(LongReportExport, PdfPagesCountThemselvesAndRepeatTheHeaders)
{
    const std::string path = world_.dir / "long.pdf";
    ExportReportPdf(LayoutReport(Document(), ExportNow), QStringLiteral("Survey Report"), path);
    KeepArtefact(path, "report-long.pdf");
    const std::vector<std::string> pages = PdfPages(path);
    const std::size_t n = pages.size();
    ASSERT_GT(n, 2u);
    int nextStation = 0;
    for (std::size_t p = 0; p < n; ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        EXPECT_NE(pages[p].find("Rig Name: R1"), std::string::npos);
        std::string missing;
        EXPECT_TRUE(InOrder(pages[p], {"Measured Depth", "Inclin", "Azimuth", "Comment"}, &missing)) << missing;
        EXPECT_NE(pages[p].find(std::to_string(p + 1) + " / " + std::to_string(n)), std::string::npos);
        // The title block only on the first page.
        EXPECT_EQ(pages[p].find("ACME Drilling") != std::string::npos, p == 0);
        // Every station once, in order, across the pages.
        for (std::size_t at = pages[p].find(" S"); at != std::string::npos; at = pages[p].find(" S", at + 1)) {
            const std::string expected = " S" + std::to_string(30 * nextStation);
            if (pages[p].compare(at, expected.size(), expected) == 0 &&
                !std::isdigit(static_cast<unsigned char>(pages[p][at + expected.size()])))
                ++nextStation;
        }
    }
    EXPECT_EQ(nextStation, 120);

    const std::string info = CommandOutput("pdfinfo '" + path + "'");
    EXPECT_NE(info.find("Creator:         Quovane Software"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           " + std::to_string(n)), std::string::npos) << info;
    EXPECT_NE(info.find("792 x 612 pts (letter)"), std::string::npos) << info;
    EXPECT_EQ(info.find("Encrypted:       yes"), std::string::npos) << info;
    // The program names itself and nothing else: creator and producer are
    // its own name, and no author or subject is set.
    for (const char* key : {"Creator:", "Producer:"}) {
        const std::size_t line = info.find(key);
        ASSERT_NE(line, std::string::npos) << key;
        std::string value = info.substr(line + std::string(key).size(), info.find('\n', line) - line - std::string(key).size());
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(' ') + 1);
        EXPECT_EQ(value, "Quovane Software") << key;
    }
    EXPECT_EQ(info.find("Author:"), std::string::npos) << info;
    EXPECT_EQ(info.find("Subject:"), std::string::npos) << info;
}

TEST_F(LongReportExport, JpegPagesAreLetterAt96DpiWithTheFirstRowGrey)
{
    const TReportLayout layout = LayoutReport(Document(), ExportNow);
    const std::vector<std::string> files = ExportReportJpeg(layout, world_.dir / "pages.jpg");
    ASSERT_EQ(files.size(), layout.pages.size());
    ASSERT_GT(files.size(), 1u);
    EXPECT_EQ(files[0], world_.dir / "pages.jpg");
    EXPECT_EQ(files[1], world_.dir / "pages_2.jpg");
    for (const std::string& file : files) {
        const QImage image(QString::fromStdString(file));
        ASSERT_FALSE(image.isNull()) << file;
        EXPECT_EQ(image.size(), QSize(1056, 816)) << file;
    }
    // A point inside the first data row's first cell, clear of its text.
    const auto first = std::find_if(layout.pages[0].items.begin(), layout.pages[0].items.end(),
                                    [](const TPlacedItem& i) { return i.tableRow == 0 && i.tableColumn == 0; });
    ASSERT_NE(first, layout.pages[0].items.end());
    const QImage page1(QString::fromStdString(files[0]));
    const QColor grey = page1.pixelColor(static_cast<int>(first->rect.left()) + 4, static_cast<int>(first->rect.top()) + 3);
    EXPECT_NEAR(grey.red(), 0xA9, 6);
    EXPECT_NEAR(grey.green(), 0xA9, 6);
    EXPECT_NEAR(grey.blue(), 0xA9, 6);
    // The second row is white at the same place.
    const QColor white = page1.pixelColor(static_cast<int>(first->rect.left()) + 4,
                                          static_cast<int>(first->rect.bottom()) + 3);
    EXPECT_GT(white.lightness(), 245);
    SaveArtefact(page1, "report-jpeg-page1");
}

TEST_F(ReportExport, XmlSpreadsheetHoldsTheModelWithNumbersInDots)
{
    const char before = qvp::DecimalSeparator();
    qvp::SetDecimalSeparator(',');
    const TReportDocument doc = Document();
    const QByteArray xml = ReportXmlBytes(doc);
    qvp::SetDecimalSeparator(before);

    const auto rows = SpreadsheetRows(xml);
    const std::vector<std::string> titles{"Measured Depth", "Inclin", "Azimuth", "Comment"};
    const auto header = std::find(rows.begin(), rows.end(), titles);
    ASSERT_NE(header, rows.end());
    // Above the table: the header fields and the title lines.
    EXPECT_NE(std::find(rows.begin(), header, std::vector<std::string>{"Rig Name: R1"}), header);
    EXPECT_NE(std::find(rows.begin(), header, std::vector<std::string>{"ACME Drilling"}), header);
    const std::vector<std::vector<std::string>> expected{
        {"0,00 m", "#0.00", "#0.00", "Tie In Station"},
        {"0,00 m", "#1.00", "#40.00", "S0"},
        {"30,00 m", "#1.10", "#40.20", "S30"},
        {"60,00 m", "#1.20", "#40.40", "S60"},
        {"90,00 m", "#1.30", "#40.60", "S90"},
    };
    const std::vector<std::vector<std::string>> table(header + 1, rows.end());
    EXPECT_EQ(table, expected);
    // And each equals the model's cell text with the regional separator.
    ASSERT_EQ(table.size(), doc.table.rows.size());
    EXPECT_TRUE(xml.contains("ss:StyleID=\"FirstRow\""));
    EXPECT_TRUE(xml.contains("ss:Color=\"#A9A9A9\""));
}

TEST_F(ReportExport, XmlKeepsEmptyRows)
{
    TReportDocument doc = Document();
    doc.table.rows.insert(doc.table.rows.begin() + 1, std::vector<QString>(4));
    const auto rows = SpreadsheetRows(ReportXmlBytes(doc));
    const auto header = std::find(rows.begin(), rows.end(),
                                  std::vector<std::string>{"Measured Depth", "Inclin", "Azimuth", "Comment"});
    ASSERT_NE(header, rows.end());
    ASSERT_GE(rows.end() - header, 3);
    EXPECT_EQ(*(header + 2), std::vector<std::string>(4));
    EXPECT_EQ(rows.end() - header - 1, static_cast<long>(doc.table.rows.size()));
}

TEST_F(LongReportExport, DocxTableEqualsTheModelWithARepeatingHeaderAndPageFields)
{
    QImage logo(200, 60, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    const TReportDocument doc = Document(logo);
    const std::string path = world_.dir / "report.docx";
    ExportReportDocx(doc, path, ExportNow);

    const std::vector<TDocxRow> rows = DocxRows(ZipEntryText(path, "word/document.xml"));
    ASSERT_EQ(rows.size(), doc.table.rows.size() + 1);
    EXPECT_TRUE(rows[0].heading);
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"Measured Depth", "Inclin", "Azimuth", "Comment"}));
    for (std::size_t r = 0; r < doc.table.rows.size(); ++r) {
        std::vector<std::string> model;
        for (const QString& text : doc.table.rows[r]) model.push_back(text.toStdString());
        EXPECT_EQ(rows[r + 1].cells, model) << "row " << r;
        EXPECT_FALSE(rows[r + 1].heading);
    }
    const std::string document = ZipEntryText(path, "word/document.xml");
    EXPECT_NE(document.find("w:orient=\"landscape\""), std::string::npos);
    EXPECT_NE(document.find("w:w=\"15840\""), std::string::npos);
    EXPECT_NE(document.find("w:h=\"12240\""), std::string::npos);
    EXPECT_NE(document.find("w:fill=\"A9A9A9\""), std::string::npos);

    const std::string footer = ZipEntryText(path, "word/footer1.xml");
    EXPECT_NE(footer.find("w:instr=\" NUMPAGES \""), std::string::npos) << footer;
    EXPECT_NE(footer.find("w:instr=\" PAGE \""), std::string::npos) << footer;
    EXPECT_NE(footer.find("04/03/2026 - 05:06:07"), std::string::npos) << footer;

    const std::vector<TDocxRow> header = DocxRows(ZipEntryText(path, "word/header1.xml"));
    ASSERT_EQ(header.size(), 1u);
    ASSERT_EQ(header[0].cells.size(), 2u);  // the logo and the one header column with fields
    EXPECT_EQ(header[0].cells[1], "Company: ACMERig Name: R1");
    const std::string png = ZipEntryText(path, "word/media/logo.png");
    const QImage stored = QImage::fromData(QByteArray::fromStdString(png), "PNG");
    EXPECT_EQ(stored.size(), logo.size());
    EXPECT_NE(ZipEntryText(path, "[Content_Types].xml").find("/word/document.xml"), std::string::npos);
}

// Each export to a place that cannot be written: the operator's message
// with the file name, and whatever was at the path before is left alone.
TEST_F(ReportExport, FailedExportsNameTheFileAndLeaveTheOldOneAlone)
{
    const TReportDocument doc = Document();
    const TReportLayout layout = LayoutReport(doc, ExportNow);
    // A folder in the file's place cannot be replaced by a file; what it
    // holds must stay.
    const std::string existing = world_.dir / "taken";
    std::filesystem::create_directory(existing);
    std::ofstream(existing + "/keep.txt") << "kept";
    const std::string missing = world_.dir / "no folder/out.pdf";
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> exports{
        {"pdf", [&](const std::string& p) { ExportReportPdf(layout, QStringLiteral("R"), p); }},
        {"xml", [&](const std::string& p) { ExportReportXml(doc, p); }},
        {"docx", [&](const std::string& p) { ExportReportDocx(doc, p, ExportNow); }},
    };
    // Each with the reason the system gave.
    const std::vector<std::pair<std::string, std::string>> places{{"/proc/version", "No such file or directory"},
                                                                  {existing, "Is a directory"},
                                                                  {missing, "No such file or directory"}};
    for (const auto& [name, run] : exports)
        for (const auto& [path, reason] : places) {
            SCOPED_TRACE(name + " to " + path);
            try {
                run(path);
                ADD_FAILURE() << "no error";
            } catch (const EReportExportError& e) {
                EXPECT_EQ(std::string(e.what()), "Unable to write to " + path + ": " + reason + ".");
            }
        }
    EXPECT_EQ(ReadFileBytes(existing + "/keep.txt"), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(existing), std::filesystem::directory_iterator()), 1);
    EXPECT_FALSE(std::filesystem::exists(world_.dir / "no folder"));
    try {
        ExportReportJpeg(layout, missing);
        ADD_FAILURE() << "no error";
    } catch (const EReportExportError& e) {
        // A name of another extension keeps it, with ".jpg" after it.
        EXPECT_EQ(std::string(e.what()),
                  "Unable to write to " + (world_.dir / "no folder/out.pdf.jpg") + ": No such file or directory.");
    }
}

// A report file an export replaces keeps its mode (0640 stays 0640), and a
// name of 255 bytes, the most a folder takes, is written by every export.
TEST_F(ReportExport, ExportsKeepTheFilesModeAndTakeTheLongestName)
{
    const TReportDocument doc = Document();
    const TReportLayout layout = LayoutReport(doc, ExportNow);
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> exports{
        {"pdf", [&](const std::string& p) { ExportReportPdf(layout, QStringLiteral("R"), p); }},
        {"xml", [&](const std::string& p) { ExportReportXml(doc, p); }},
        {"docx", [&](const std::string& p) { ExportReportDocx(doc, p, ExportNow); }},
    };
    const auto filesIn = [this] {
        return std::distance(std::filesystem::directory_iterator(world_.dir.Path()),
                             std::filesystem::directory_iterator());
    };
    const std::ptrdiff_t before = filesIn();
    for (const auto& [name, run] : exports) {
        SCOPED_TRACE(name);
        const std::string kept = world_.dir / ("kept." + name);
        WriteFileBytes(kept, "earlier");
        ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
        ASSERT_NO_THROW(run(kept));
        EXPECT_NE(ReadFileBytes(kept), "earlier");
        struct stat status {};
        ASSERT_EQ(::stat(kept.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0640u);

        const std::string longest = world_.dir / (std::string(255 - 1 - name.size(), 'r') + "." + name);
        ASSERT_EQ(std::filesystem::path(longest).filename().string().size(), 255u);
        EXPECT_NO_THROW(run(longest));
        EXPECT_GT(std::filesystem::file_size(longest), 0u);
        if (name == "docx") {
            EXPECT_TRUE(ZipEntries(longest).count("word/document.xml"));
        }
        std::filesystem::remove(longest);
    }
    // Nothing else is left beside them.
    EXPECT_EQ(filesIn(), before + static_cast<std::ptrdiff_t>(exports.size()));
}

// Data mode prints the tie-in first; QualityControl mode starts with the
// shallowest station. Every station is a row, the one at depth 0 as well.
TEST_F(ReportExport, TheTieInRowIsDataModesOnly)
{
    TReportSetup setup = DataSetup();
    setup.displayedTitles = {"Comment", "Measured Depth"};
    const auto data = TableReportRows(setup, world_.logs, world_.settings);
    setup.mode = EReportMode::QualityControl;
    const auto quality = TableReportRows(setup, world_.logs, world_.settings);
    using TRows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(data, (TRows{{"Tie In Station", "0.00 m"}, {"S0", "0.00 m"}, {"S30", "30.00 m"}, {"S60", "60.00 m"},
                           {"S90", "90.00 m"}}));
    EXPECT_EQ(quality, TRows(data.begin() + 1, data.end()));
    // Without an active survey log the table is empty.
    TSurveyLogs none;
    EXPECT_TRUE(TableReportRows(setup, none, world_.settings).empty());
}
