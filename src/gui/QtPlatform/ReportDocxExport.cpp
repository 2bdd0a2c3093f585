/*
 * Writes a report as a WordprocessingML package. Part and Package wrap the XML of each member, and
 * small helpers write runs, paragraphs, tables and the logo into the stream they are handed. Some
 * helpers leave an element open for their caller to close, so the order of calls sets the nesting.
 * ExportReportDocx collects the members in an in-memory archive and touches the target path only
 * once that archive is complete. Relationship ids and member names are plain strings repeated in
 * several places and must stay equal.
 */
#include "gui/QtPlatform/ReportDocxExport.h"

#include <cmath>
#include <filesystem>

#include <QBuffer>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include "gui/QtPlatform/ReportExportError.h"
#include "gui/QtPlatform/ReportLayout.h"
#include "platform/ZipWriter.h"

namespace {

// Namespace names are identifiers that readers compare character by character. R qualifies
// attributes such as r:id inside the parts, while RelNs is for the elements of the .rels members;
// the two are not interchangeable.
const QString W = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString R = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString WP = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
const QString A = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString PIC = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
const QString RelNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString TypesNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");

// A twip is 1/1440 inch, so 15 to a report pixel means 96 report pixels to the inch; a width of
// 100 gives 1500.
int Twips(double reportPixels) { return static_cast<int>(std::lround(reportPixels * 15)); }
// Page sizes and margins come in millimetres: 210 mm gives 210 / 25.4 * 1440 = 11905.5, rounded to
// 11906.
int TwipsMm(double mm) { return static_cast<int>(std::lround(mm / 25.4 * 1440)); }
// DrawingML measures in EMU, 914400 to the inch; 9525 to a pixel keeps the same 96 pixels to the
// inch as Twips.
qint64 Emu(double reportPixels) { return std::llround(reportPixels * 9525); }

// Writes one part: the root element in the main namespace, its children by `body`.
template <class Body>
std::string Part(const QString& root, const Body& body, bool drawings = false)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    // Declared before the root starts, so the writer puts the declarations on the root and uses
    // these prefixes below it instead of inventing its own.
    xml.writeNamespace(W, QStringLiteral("w"));
    xml.writeNamespace(R, QStringLiteral("r"));
    if (drawings) {
        xml.writeNamespace(WP, QStringLiteral("wp"));
        xml.writeNamespace(A, QStringLiteral("a"));
        xml.writeNamespace(PIC, QStringLiteral("pic"));
    }
    xml.writeStartElement(W, root);
    // The body must close every element it opens, because the next end element is meant for the
    // root.
    body(xml);
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes.toStdString();
}

// Writes the common form of a setting: an element whose value sits in its w:val attribute.
void Val(QXmlStreamWriter& xml, const QString& element, const QString& value)
{
    xml.writeStartElement(W, element);
    xml.writeAttribute(W, QStringLiteral("val"), value);
    xml.writeEndElement();
}

void RunProperties(QXmlStreamWriter& xml, const TReportFont& font)
{
    xml.writeStartElement(W, QStringLiteral("rPr"));
    xml.writeStartElement(W, QStringLiteral("rFonts"));
    xml.writeAttribute(W, QStringLiteral("ascii"), font.face);
    xml.writeAttribute(W, QStringLiteral("hAnsi"), font.face);
    xml.writeEndElement();
    // w:b is either on or off, so a numeric weight counts as bold from 600 upwards, even when the
    // bold flag is not set.
    if (font.bold || font.weight >= 600) xml.writeEmptyElement(W, QStringLiteral("b"));
    if (font.italic) xml.writeEmptyElement(W, QStringLiteral("i"));
    // The size is in half-points: 10.5 points are written as 21, and 10.3 points (20.6) round to
    // 21 as well.
    Val(xml, QStringLiteral("sz"), QString::number(static_cast<int>(std::lround(font.points * 2))));
    xml.writeEndElement();
}

void TextRun(QXmlStreamWriter& xml, const QString& text, const TReportFont& font)
{
    xml.writeStartElement(W, QStringLiteral("r"));
    RunProperties(xml, font);
    xml.writeStartElement(W, QStringLiteral("t"));
    // Without this a reader may drop spaces at the ends of the text. Paragraphs cuts lines around
    // page fields, so a run such as "Page " depends on its last space.
    xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    xml.writeCharacters(text);
    xml.writeEndElement();
    xml.writeEndElement();
}

void FieldRun(QXmlStreamWriter& xml, const QString& instruction, const TReportFont& font)
{
    xml.writeStartElement(W, QStringLiteral("fldSimple"));
    xml.writeAttribute(W, QStringLiteral("instr"), instruction);
    // The "1" is only the stored result; a word processor replaces it when it works out the field.
    TextRun(xml, QStringLiteral("1"), font);
    xml.writeEndElement();
}

QString Justification(EReportAlign align)
{
    switch (align) {
    case EReportAlign::Left: return QStringLiteral("left");
    case EReportAlign::Centre: return QStringLiteral("center");
    case EReportAlign::Right: return QStringLiteral("right");
    // WordprocessingML calls justified text "both", for both edges.
    case EReportAlign::Justify: return QStringLiteral("both");
    }
    // Reached only by a value outside the enumeration.
    return QStringLiteral("left");
}

// One paragraph per line of the text; the page fields become field runs.
void Paragraphs(QXmlStreamWriter& xml, QString text, const TReportFont& font, EReportAlign align, const QDateTime& now)
{
    // Done before the split at line feeds, which would otherwise leave a carriage return at the
    // end of each line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Date and time are fixed as text from `now`, whereas page numbers are known only after layout
    // and so stay live fields.
    text.replace(QLatin1String("[DATE]"), now.date().toString(QStringLiteral("dd/MM/yyyy")));
    text.replace(QLatin1String("[TIME]"), now.time().toString(QStringLiteral("HH:mm:ss")));
    static const QRegularExpression field(QStringLiteral("\\[(PAGE#|TOTALPAGES#)\\]"));
    // Empty pieces are kept: a blank line becomes an empty paragraph, and an empty text still
    // gives one. Table cells rely on this, since a cell must contain a paragraph.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        xml.writeStartElement(W, QStringLiteral("p"));
        xml.writeStartElement(W, QStringLiteral("pPr"));
        Val(xml, QStringLiteral("jc"), Justification(align));
        xml.writeEndElement();
        qsizetype at = 0;
        auto it = field.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // `at` is the end of the last field handled. "Page [PAGE#] of [TOTALPAGES#]" gives
            // "Page " (0 to 5), a field, " of " (12 to 16) and a field; `at` is then 29, the
            // length of the line, so no trailing run follows.
            if (m.capturedStart() > at) TextRun(xml, line.mid(at, m.capturedStart() - at), font);
            FieldRun(xml, m.captured(1) == QLatin1String("PAGE#") ? QStringLiteral(" PAGE ") : QStringLiteral(" NUMPAGES "),
                     font);
            at = m.capturedEnd();
        }
        if (at < line.size()) TextRun(xml, line.mid(at), font);
        xml.writeEndElement();
    }
}

void Shading(QXmlStreamWriter& xml, const QColor& colour)
{
    // An invalid colour, such as a default QColor(), means no shading element at all.
    if (!colour.isValid()) return;
    xml.writeStartElement(W, QStringLiteral("shd"));
    xml.writeAttribute(W, QStringLiteral("val"), QStringLiteral("clear"));
    xml.writeAttribute(W, QStringLiteral("color"), QStringLiteral("auto"));
    // name() gives "#rrggbb" and the attribute wants bare digits: "#ffe0a0" becomes "FFE0A0".
    xml.writeAttribute(W, QStringLiteral("fill"), colour.name().mid(1).toUpper());
    xml.writeEndElement();
}

// `cellMargin` twips left and right of each cell's text; a word processor's
// own default when negative.
void TableStart(QXmlStreamWriter& xml, const std::vector<int>& widths, bool borders, int cellMargin = -1)
{
    // The table properties in the order the schema gives them: borders,
    // layout, cell margins.
    xml.writeStartElement(W, QStringLiteral("tbl"));
    xml.writeStartElement(W, QStringLiteral("tblPr"));
    if (borders) {
        xml.writeStartElement(W, QStringLiteral("tblBorders"));
        // insideH and insideV are the lines between rows and between columns; the other four are
        // the outer frame.
        for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
            xml.writeStartElement(W, QString::fromLatin1(side));
            xml.writeAttribute(W, QStringLiteral("val"), QStringLiteral("single"));
            // Border widths are in eighths of a point, so 4 is half a point.
            xml.writeAttribute(W, QStringLiteral("sz"), QStringLiteral("4"));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // Fixed layout holds the columns to the given widths; with automatic layout a word processor
    // may resize them to suit their contents.
    xml.writeStartElement(W, QStringLiteral("tblLayout"));
    xml.writeAttribute(W, QStringLiteral("type"), QStringLiteral("fixed"));
    xml.writeEndElement();
    if (cellMargin >= 0) {
        xml.writeStartElement(W, QStringLiteral("tblCellMar"));
        for (const char* side : {"left", "right"}) {
            xml.writeStartElement(W, QString::fromLatin1(side));
            xml.writeAttribute(W, QStringLiteral("w"), QString::number(cellMargin));
            xml.writeAttribute(W, QStringLiteral("type"), QStringLiteral("dxa"));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // One grid column per width. The table element stays open here: the caller adds the rows and
    // then closes it.
    xml.writeStartElement(W, QStringLiteral("tblGrid"));
    for (int width : widths) {
        xml.writeStartElement(W, QStringLiteral("gridCol"));
        xml.writeAttribute(W, QStringLiteral("w"), QString::number(width));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// Leaves the cell open after its properties. The caller must write at least one paragraph and then
// close the cell.
void CellStart(QXmlStreamWriter& xml, int width, const QColor& fill)
{
    xml.writeStartElement(W, QStringLiteral("tc"));
    xml.writeStartElement(W, QStringLiteral("tcPr"));
    xml.writeStartElement(W, QStringLiteral("tcW"));
    xml.writeAttribute(W, QStringLiteral("w"), QString::number(width));
    xml.writeAttribute(W, QStringLiteral("type"), QStringLiteral("dxa"));
    xml.writeEndElement();
    Shading(xml, fill);
    xml.writeEndElement();
}

void TableRow(QXmlStreamWriter& xml, const std::vector<QString>& cells, int width, const TReportFont& font,
              const QColor& fill, bool repeat, const QDateTime& now)
{
    xml.writeStartElement(W, QStringLiteral("tr"));
    // A row marked as header is repeated at the top of each page the table runs on to.
    if (repeat) {
        xml.writeStartElement(W, QStringLiteral("trPr"));
        xml.writeEmptyElement(W, QStringLiteral("tblHeader"));
        xml.writeEndElement();
    }
    for (const QString& text : cells) {
        CellStart(xml, width, fill);
        Paragraphs(xml, text, font, EReportAlign::Centre, now);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

using TAttributes = std::initializer_list<std::pair<const char*, QString>>;

// An element with attributes in no namespace; left open for children.
void Open(QXmlStreamWriter& xml, const QString& ns, const char* name, TAttributes attributes = {})
{
    xml.writeStartElement(ns, QString::fromLatin1(name));
    for (const auto& [key, value] : attributes) xml.writeAttribute(QString::fromLatin1(key), value);
}

// Open for an element without children, closed at once.
void Leaf(QXmlStreamWriter& xml, const QString& ns, const char* name, TAttributes attributes = {})
{
    Open(xml, ns, name, attributes);
    xml.writeEndElement();
}

// The logo as an inline picture of the given size, its bytes the header's
// relationship "rIdLogo".
void Drawing(QXmlStreamWriter& xml, const QSizeF& size)
{
    // The size is written twice, as the room taken in the line and as the extent of the picture's
    // shape, so both use the same strings.
    const QString cx = QString::number(Emu(size.width())), cy = QString::number(Emu(size.height()));
    Open(xml, W, "p");
    Open(xml, W, "r");
    Open(xml, W, "drawing");
    Open(xml, WP, "inline");
    Leaf(xml, WP, "extent", {{"cx", cx}, {"cy", cy}});
    Leaf(xml, WP, "docPr", {{"id", QStringLiteral("1")}, {"name", QStringLiteral("Logo")}});
    Open(xml, A, "graphic");
    // The uri tells the reader what kind of graphic follows, here a picture.
    Open(xml, A, "graphicData", {{"uri", PIC}});
    Open(xml, PIC, "pic");
    Open(xml, PIC, "nvPicPr");
    Leaf(xml, PIC, "cNvPr", {{"id", QStringLiteral("0")}, {"name", QStringLiteral("logo.png")}});
    Leaf(xml, PIC, "cNvPicPr");
    xml.writeEndElement();  // nvPicPr
    Open(xml, PIC, "blipFill");
    Open(xml, A, "blip");
    // Open writes attributes without a namespace, so this one is added separately. It must come
    // before any child of the blip, while its start tag can still take attributes.
    xml.writeAttribute(R, QStringLiteral("embed"), QStringLiteral("rIdLogo"));
    xml.writeEndElement();
    // Stretches the image over the whole shape; proportions are kept only because the caller
    // passes a size already fitted to them.
    Open(xml, A, "stretch");
    Leaf(xml, A, "fillRect");
    xml.writeEndElement();  // stretch
    xml.writeEndElement();  // blipFill
    Open(xml, PIC, "spPr");
    Open(xml, A, "xfrm");
    Leaf(xml, A, "off", {{"x", QStringLiteral("0")}, {"y", QStringLiteral("0")}});
    Leaf(xml, A, "ext", {{"cx", cx}, {"cy", cy}});
    xml.writeEndElement();  // xfrm
    Leaf(xml, A, "prstGeom", {{"prst", QStringLiteral("rect")}});
    xml.writeEndElement();  // spPr
    // The seven still open are pic, graphicData, graphic, inline, drawing, r and p. Adding or
    // removing a wrapper above changes this count.
    for (int open = 0; open < 7; ++open) xml.writeEndElement();  // pic to p
}

// Gives the first header picture that has an image, or null when there is none; further pictures
// are not exported. The pointer refers into the document and lasts no longer than it does.
const TReportPicture* Logo(const TReportDocument& document)
{
    for (const TReportPicture& picture : document.pageHeader.pictures)
        if (!picture.image.isNull()) return &picture;
    return nullptr;
}

std::string HeaderPart(const TReportDocument& document, const QDateTime& now)
{
    const TReportPicture* logo = Logo(document);
    // Memos without text are left out here, so they take up no column in the header table.
    std::vector<const TReportMemo*> memos;
    for (const TReportMemo& memo : document.pageHeader.memos)
        if (!memo.text.isEmpty()) memos.push_back(&memo);
    return Part(
        QStringLiteral("hdr"),
        [&](QXmlStreamWriter& xml) {
            // The logo's width comes first, then the memos' in document order. The cells below are
            // written in the same sequence, with `c` stepping through the widths.
            std::vector<int> widths;
            if (logo) widths.push_back(Twips(logo->rect.width()));
            for (const TReportMemo* memo : memos) widths.push_back(Twips(memo->rect.width()));
            // With neither logo nor memo, one empty paragraph stands as the header's content
            // instead of a table without columns.
            if (widths.empty()) {
                xml.writeEmptyElement(W, QStringLiteral("p"));
                return;
            }
            // A table without borders sets the logo and the memos side by side.
            TableStart(xml, widths, false);
            xml.writeStartElement(W, QStringLiteral("tr"));
            std::size_t c = 0;
            if (logo) {
                CellStart(xml, widths[c++], QColor());
                QSizeF size = logo->image.size();
                // Fits the image into its rectangle without distortion: a 400 x 100 image in a 200
                // x 100 rectangle becomes 200 x 50.
                size.scale(logo->rect.size(), Qt::KeepAspectRatio);
                Drawing(xml, size);
                xml.writeEndElement();
            }
            for (const TReportMemo* memo : memos) {
                CellStart(xml, widths[c++], QColor());
                Paragraphs(xml, memo->text, memo->font, memo->align, now);
                xml.writeEndElement();
            }
            xml.writeEndElement();  // tr
            xml.writeEndElement();  // tbl
            xml.writeEmptyElement(W, QStringLiteral("p"));
        },
        logo != nullptr);
}

std::string FooterPart(const TReportDocument& document, const QDateTime& now)
{
    return Part(QStringLiteral("ftr"), [&](QXmlStreamWriter& xml) {
        bool any = false;
        // Unlike the header, the footer has no table: its memos follow one another as paragraphs.
        for (const TReportMemo& memo : document.pageFooter.memos) {
            if (memo.text.isEmpty()) continue;
            Paragraphs(xml, memo.text, memo.font, memo.align, now);
            any = true;
        }
        // Keeps the footer from being empty when no memo has text.
        if (!any) xml.writeEmptyElement(W, QStringLiteral("p"));
    });
}

std::string DocumentPart(const TReportDocument& document, const QDateTime& now)
{
    return Part(QStringLiteral("document"), [&](QXmlStreamWriter& xml) {
        xml.writeStartElement(W, QStringLiteral("body"));
        for (const TReportMemo& memo : document.reportTitle.memos)
            if (!memo.text.isEmpty()) Paragraphs(xml, memo.text, memo.font, memo.align, now);
        const TReportTable& table = document.table;
        // The titles decide whether there is a table and how many columns it has; without titles
        // the rows are not written either.
        if (!table.titles.empty()) {
            // The columns, cell margins and title size of the printed table,
            // so every title word fits its cell and none is broken inside.
            const int width = Twips(ReportColumnWidth(document));
            TableStart(xml, std::vector<int>(table.titles.size(), width), true, Twips(ReportCellPadding));
            TableRow(xml, table.titles, width, FittedTitleFont(document), table.titleBackground, true, now);
            // Only the first data row may have a background of its own; the others get an invalid
            // colour and so no shading.
            for (std::size_t r = 0; r < table.rows.size(); ++r)
                TableRow(xml, table.rows[r], width, table.cellFont, r == 0 ? table.firstRowBackground : QColor(), false,
                         now);
            xml.writeEndElement();
        }
        xml.writeEmptyElement(W, QStringLiteral("p"));
        // The section settings must be the last child of the body, after all content.
        xml.writeStartElement(W, QStringLiteral("sectPr"));
        // These ids must match the ones ExportReportDocx gives the header and footer in the
        // document's relationships.
        for (const auto& [kind, id] : {std::pair{"headerReference", "rIdHeader"}, std::pair{"footerReference", "rIdFooter"}}) {
            xml.writeStartElement(W, QString::fromLatin1(kind));
            xml.writeAttribute(W, QStringLiteral("type"), QStringLiteral("default"));
            xml.writeAttribute(R, QStringLiteral("id"), QString::fromLatin1(id));
            xml.writeEndElement();
        }
        xml.writeStartElement(W, QStringLiteral("pgSz"));
        // Width and height are written as the page has them. The orient attribute only names the
        // orientation and does not swap the two.
        xml.writeAttribute(W, QStringLiteral("w"), QString::number(TwipsMm(document.pageMm.width())));
        xml.writeAttribute(W, QStringLiteral("h"), QString::number(TwipsMm(document.pageMm.height())));
        if (document.landscape()) xml.writeAttribute(W, QStringLiteral("orient"), QStringLiteral("landscape"));
        xml.writeEndElement();
        // One margin serves all four sides and the distance of header and footer from the page
        // edge; 10 mm gives 567 twips.
        const QString margin = QString::number(TwipsMm(document.marginMm));
        xml.writeStartElement(W, QStringLiteral("pgMar"));
        for (const char* side : {"top", "right", "bottom", "left", "header", "footer"})
            xml.writeAttribute(W, QString::fromLatin1(side), margin);
        xml.writeAttribute(W, QStringLiteral("gutter"), QStringLiteral("0"));
        xml.writeEndElement();
        xml.writeEndElement();  // sectPr
        xml.writeEndElement();  // body
    });
}

// The counterpart of Part for the members that describe the package: their one namespace is the
// default, so elements carry no prefix.
template <class Body>
std::string Package(const QString& root, const QString& ns, const Body& body)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeDefaultNamespace(ns);
    xml.writeStartElement(ns, root);
    body(xml);
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes.toStdString();
}

// `type` comes without its common beginning, which is added here. `target` is relative to the
// folder of the part that owns the relationship: "word/document.xml" from the package root, but
// "header1.xml" from the document inside word.
void Relationship(QXmlStreamWriter& xml, const QString& id, const QString& type, const QString& target)
{
    xml.writeStartElement(RelNs, QStringLiteral("Relationship"));
    xml.writeAttribute(QStringLiteral("Id"), id);
    xml.writeAttribute(QStringLiteral("Type"), QStringLiteral("http://schemas.openxmlformats.org/") + type);
    xml.writeAttribute(QStringLiteral("Target"), target);
    xml.writeEndElement();
}

// "Default" entries are keyed by file extension and "Override" entries by the full name of one
// part, hence the variable name of the key attribute.
void ContentType(QXmlStreamWriter& xml, const char* element, const char* keyName, const QString& key, const QString& type)
{
    xml.writeStartElement(TypesNs, QString::fromLatin1(element));
    xml.writeAttribute(QString::fromLatin1(keyName), key);
    xml.writeAttribute(QStringLiteral("ContentType"), type);
    xml.writeEndElement();
}

}  // namespace

void ExportReportDocx(const TReportDocument& document, const std::string& path, const QDateTime& now)
{
    const TReportPicture* logo = Logo(document);
    const QString wml = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");
    const std::string types = Package(QStringLiteral("Types"), TypesNs, [&](QXmlStreamWriter& xml) {
        ContentType(xml, "Default", "Extension", QStringLiteral("rels"),
                    QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
        ContentType(xml, "Default", "Extension", QStringLiteral("xml"), QStringLiteral("application/xml"));
        // Declared with or without a logo; a default entry does not require a part with that
        // extension.
        ContentType(xml, "Default", "Extension", QStringLiteral("png"), QStringLiteral("image/png"));
        // The default for xml says only that a part is XML, so the document, header and footer
        // each need an override naming their role.
        ContentType(xml, "Override", "PartName", QStringLiteral("/word/document.xml"), wml + "document.main+xml");
        ContentType(xml, "Override", "PartName", QStringLiteral("/word/header1.xml"), wml + "header+xml");
        ContentType(xml, "Override", "PartName", QStringLiteral("/word/footer1.xml"), wml + "footer+xml");
    });
    const QString officeRel = QStringLiteral("officeDocument/2006/relationships/");
    const std::string rootRels = Package(QStringLiteral("Relationships"), RelNs, [&](QXmlStreamWriter& xml) {
        Relationship(xml, QStringLiteral("rId1"), officeRel + "officeDocument", QStringLiteral("word/document.xml"));
    });
    const std::string documentRels = Package(QStringLiteral("Relationships"), RelNs, [&](QXmlStreamWriter& xml) {
        Relationship(xml, QStringLiteral("rIdHeader"), officeRel + "header", QStringLiteral("header1.xml"));
        Relationship(xml, QStringLiteral("rIdFooter"), officeRel + "footer", QStringLiteral("footer1.xml"));
    });
    // Belongs to the header and not to the document, because ids are looked up in the
    // relationships of the part that uses them. Without a logo the list is written empty.
    const std::string headerRels = Package(QStringLiteral("Relationships"), RelNs, [&](QXmlStreamWriter& xml) {
        if (logo) Relationship(xml, QStringLiteral("rIdLogo"), officeRel + "image", QStringLiteral("media/logo.png"));
    });

    // The archive is made in memory and written as every report file is:
    // beside the target, renamed over it when complete, the file's mode kept.
    qvp::TZipWriter zip;
    // The chain stops at the first failure, and later parts are then not even built. Each member
    // name must agree with the content types and relationship targets above.
    bool ok = zip.CreateInMemory() && zip.AddBuffer(types, "[Content_Types].xml") &&
              zip.AddBuffer(rootRels, "_rels/.rels") &&
              zip.AddBuffer(DocumentPart(document, now), "word/document.xml") &&
              zip.AddBuffer(documentRels, "word/_rels/document.xml.rels") &&
              zip.AddBuffer(HeaderPart(document, now), "word/header1.xml") &&
              zip.AddBuffer(headerRels, "word/_rels/header1.xml.rels") &&
              zip.AddBuffer(FooterPart(document, now), "word/footer1.xml");
    // The image is encoded anew as PNG whatever its source, which matches the member's name and
    // declared type. A failed encoding fails the whole export.
    if (ok && logo) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ok = logo->image.save(&buffer, "PNG") && zip.AddBuffer(png.toStdString(), "word/media/logo.png");
    }
    std::string bytes;
    // The archive is closed into `bytes` only if every member went in.
    ok = ok && zip.CloseInto(bytes);
    // On failure the unfinished archive is dropped and the error carries the path; nothing has
    // been written there yet.
    if (!ok) {
        zip.Discard();
        throw EReportExportError(path);
    }
    WriteReportBytes(path, QByteArray::fromStdString(bytes));
}
