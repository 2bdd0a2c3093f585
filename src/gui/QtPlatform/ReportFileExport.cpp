/*
 * Turns a laid-out report into a PDF or into one JPEG per page. Both draw through
 * RenderReportPage, differing in the painter's device and dots per inch, and both build a file's
 * bytes in memory before WriteReportBytes puts them at the path. ReportJpegNames alone decides the
 * image names, so a caller can learn beforehand which files ExportReportJpeg will write.
 */
#include "gui/QtPlatform/ReportFileExport.h"

#include <cctype>
#include <filesystem>

#include <QBuffer>
#include <QImageWriter>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include "gui/QtPlatform/ReportExportError.h"
#include "gui/QtPlatform/ReportRenderer.h"

namespace {

constexpr int PdfDpi = 300;

// Qt names itself as the producer of every PDF; the program's files carry
// only its own name, so the value is overwritten in place (same length, so
// the cross-reference offsets stay right).
void NeutralProducer(QByteArray& pdf)
{
    const QByteArray key = "/Producer ";
    const qsizetype at = pdf.indexOf(key);
    if (at < 0) return;
    const qsizetype start = at + key.size();
    const qsizetype end = pdf.indexOf('\n', start);
    if (end < 0) return;
    QByteArray value = pdf.mid(start, end - start);
    // A literal string: the last ')' on the line closes it, so a bracket inside the value does not
    // end it early. The close - 1 characters between become blanks, then as much of the program's
    // name as fits goes over their start.
    if (value.startsWith('(')) {
        const qsizetype close = value.lastIndexOf(')');
        if (close < 1) return;
        QByteArray blank(close - 1, ' ');
        const QByteArray own = ReportCreator;
        blank.replace(0, std::min(blank.size(), own.size()), own.left(blank.size()));
        pdf.replace(start + 1, close - 1, blank);
    } else if (value.startsWith('<')) {
        const qsizetype close = value.indexOf('>');
        if (close < 1) return;
        // UTF-16 in hexadecimal: blanks after the byte-order mark.
        QByteArray hex = value.mid(1, close - 1);
        // Four hex digits make one UTF-16 unit. The first four, the byte-order mark, stay; the
        // name is then laid over the blanks from digit 4, a 'Q' as 0051.
        for (qsizetype i = 4; i + 3 < hex.size(); i += 4) hex.replace(i, 4, "0020");
        const QString own = QString::fromLatin1(ReportCreator);
        for (qsizetype i = 0; i < own.size() && 4 + 4 * i + 3 < hex.size(); ++i)
            hex.replace(4 + 4 * i, 4, QByteArray::number(own.at(i).unicode(), 16).rightJustified(4, '0').toUpper());
        pdf.replace(start + 1, close - 1, hex);
    }
}

}  // namespace

QByteArray ReportPdfBytes(const TReportLayout& layout, const QString& title)
{
    // The buffer writes straight into these bytes, so the painter must have ended and the block
    // closed before NeutralProducer sees a complete PDF.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QString::fromLatin1(ReportCreator));
        writer.setTitle(title);
        writer.setResolution(PdfDpi);
        // A page of 1056 by 816 pixels becomes 279.4 by 215.9 mm. Portrait keeps width and height
        // as given, where Landscape would swap them; margins are zero because the item positions
        // already include them.
        const QSizeF mm(layout.pageSize.width() / 96 * 25.4, layout.pageSize.height() / 96 * 25.4);
        writer.setPageLayout(QPageLayout(QPageSize(mm, QPageSize::Millimeter), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter(&writer);
        for (std::size_t p = 0; p < layout.pages.size(); ++p) {
            if (p > 0) writer.newPage();
            RenderReportPage(painter, layout.pages[p], PdfDpi);
        }
        painter.end();
    }
    NeutralProducer(bytes);
    return bytes;
}

void ExportReportPdf(const TReportLayout& layout, const QString& title, const std::string& path)
{
    WriteReportBytes(path, ReportPdfBytes(layout, title));
}

QImage ReportPageImage(const TReportLayout& layout, std::size_t page)
{
    // Adding 0.5 rounds to whole pixels. 3780 dots per metre is 96 to the inch, as in the layout;
    // a page past the end gives a blank white image.
    QImage image(static_cast<int>(layout.pageSize.width() + 0.5), static_cast<int>(layout.pageSize.height() + 0.5),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (page < layout.pages.size()) RenderReportPage(painter, layout.pages[page], 96);
    return image;
}

// Three pages to r.JPG give r.JPG, r_2.JPG and r_3.JPG; two to r.png give r.png.jpg and
// r.png_2.jpg.
std::vector<std::string> ReportJpegNames(std::size_t pages, const std::string& path)
{
    const std::filesystem::path target(path);
    std::string extension = target.extension().string();
    std::string lower = extension;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The name typed is kept as it stands: its own JPEG extension, in its own
    // letters, or the whole name with ".jpg" after it.
    std::string stem = (target.parent_path() / target.stem()).string();
    if (lower != ".jpg" && lower != ".jpeg") {
        stem = path;
        extension = ".jpg";
    }
    std::vector<std::string> names;
    for (std::size_t p = 0; p < pages; ++p)
        names.push_back(p == 0 ? stem + extension : stem + "_" + std::to_string(p + 1) + extension);
    return names;
}

std::vector<std::string> ExportReportJpeg(const TReportLayout& layout, const std::string& path)
{
    const std::vector<std::string> names = ReportJpegNames(layout.pages.size(), path);
    std::vector<std::string> written;
    // A page is encoded in full before its file is touched; pages finished before a failure stay
    // written.
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        const std::string& name = names[p];
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(95);
        if (!writer.write(ReportPageImage(layout, p))) throw EReportExportError(name);
        WriteReportBytes(name, bytes);
        written.push_back(name);
    }
    return written;
}
