/*
 * Shows a report in a dialog where it can be paged through, searched, printed and exported. The
 * constructor lays the document out once; the preview, printing, the search, the PDF and the JPEG
 * images work from that layout, while the XML and DOCX exports start from the document. Screen and
 * paper share printer_ and PrintOn. ExportAs asks for a file name, has the file written and turns
 * an EReportExportError into a message box, whereas ExportTo lets the exception through to its
 * caller.
 */
#include "gui/QtPlatform/ReportPreview.h"

#include <filesystem>
#include <vector>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

#include "gui/QtPlatform/ReportDocxExport.h"
#include "gui/QtPlatform/ReportExportError.h"
#include "gui/QtPlatform/ReportFileExport.h"
#include "gui/QtPlatform/ReportRenderer.h"
#include "gui/QtPlatform/ReportXmlExport.h"
#include "gui/QtPlatform/StdText.h"
#include "gui/QtPlatform/WindowPlacement.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"

namespace {

struct TExportKind {
    const char* title;
    const char* filter;
    const char* extension;
};

TExportKind KindOf(TReportPreview::EExport kind)
{
    switch (kind) {
    case TReportPreview::EExport::Pdf: return {"Export to PDF", "PDF File (*.pdf)|*.pdf", "pdf"};
    case TReportPreview::EExport::Xml: return {"Export to XML Spreadsheet", "XML Spreadsheet (*.xml)|*.xml", "xml"};
    case TReportPreview::EExport::Jpeg: return {"Export to JPEG", "JPEG Image (*.jpg)|*.jpg", "jpg"};
    case TReportPreview::EExport::Docx: return {"Export to Word Document", "Word Document (*.docx)|*.docx", "docx"};
    }
    return {"Export", "All Files (*.*)|*.*", ""};
}

// "x.jpg already exists. ..." or, for several, "x_2.jpg, x_3.jpg and x_4.jpg
// already exist. ...", the first few named and the rest counted.
std::string PageNamesText(const std::vector<std::string>& names)
{
    // The list must not be empty: size() - 1 would wrap round below, and back() would have nothing
    // to give.
    if (names.size() == 1) return names.front();
    constexpr std::size_t Named = 3;
    std::string text;
    // Four names are written out in full, since counting the last would read "1 more page images";
    // five give three names and "2 more page images".
    const std::size_t shown = names.size() <= Named + 1 ? names.size() - 1 : Named;
    for (std::size_t i = 0; i < shown; ++i) text += (i > 0 ? ", " : "") + names[i];
    return text + (names.size() == shown + 1 ? " and " + names.back()
                                             : " and " + std::to_string(names.size() - shown) + " more page images");
}

std::string ReplacePagesQuestion(const std::vector<std::string>& names)
{
    if (names.size() == 1) return names.front() + " already exists.\nDo you want to replace it?";
    return PageNamesText(names) + " already exist.\nDo you want to replace them?";
}

// "The report was written to /d/x.jpeg." or, for several pages, "The
// report's 3 pages were written to /d: x.jpeg, x_2.jpeg and x_3.jpeg."
std::string PagesWrittenText(const std::vector<std::string>& written)
{
    if (written.empty()) return "The report has no pages: no image was written.";
    if (written.size() == 1) return "The report was written to " + written.front() + ".";
    // The pages differ only in the number in their names and share one folder, so the folder is
    // taken from the first and given once.
    std::vector<std::string> names;
    for (const std::string& page : written) names.push_back(std::filesystem::path(page).filename().string());
    return "The report's " + std::to_string(written.size()) + " pages were written to " +
           std::filesystem::path(written.front()).parent_path().string() + ": " + PageNamesText(names) + ".";
}

}  // namespace

// layout_ is built from document_, so document_ must be declared first in the class: members are
// initialised in that order. [DATE] and [TIME] are filled here and keep the time of construction
// in all later output made from the layout.
TReportPreview::TReportPreview(TReportDocument document, QWidget* parent)
    : QDialog(parent), document_(std::move(document)), layout_(LayoutReport(document_))
{
    setWindowTitle(QStringLiteral("Preview"));
    printer_ = new QPrinter(QPrinter::ScreenResolution);
    // Full page puts the painter's origin at the paper's corner, from which the layout counts; its
    // positions already include the margins.
    printer_->setFullPage(true);
    const QSizeF mm(layout_.pageSize.width() / 96 * 25.4, layout_.pageSize.height() / 96 * 25.4);
    // QPrinter gets the size upright and the orientation turns it: 279.4 by 215.9 mm is passed as
    // 215.9 by 279.4 with Landscape. Passed wide, it would be turned back to upright.
    const bool landscape = mm.width() > mm.height();
    printer_->setPageLayout(QPageLayout(QPageSize(landscape ? mm.transposed() : mm, QPageSize::Millimeter),
                                        landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer_->setDocName(document_.title);

    view_ = new QPrintPreviewWidget(printer_, this);
    // The widget asks for its pages through this signal, again after each updatePreview, and
    // PrintOn draws them as it does for paper.
    connect(view_, &QPrintPreviewWidget::paintRequested, this, &TReportPreview::PrintOn);
    connect(view_, &QPrintPreviewWidget::previewChanged, this, &TReportPreview::UpdatePageLabel);

    auto* tools = new QToolBar(this);
    tools->addAction(QStringLiteral("Print..."), this, &TReportPreview::Print);
    tools->addAction(QStringLiteral("Page Setup..."), this, &TReportPreview::PageSetup);
    tools->addSeparator();
    tools->addAction(QStringLiteral("PDF..."), this, [this] { ExportAs(EExport::Pdf); });
    tools->addAction(QStringLiteral("XML..."), this, [this] { ExportAs(EExport::Xml); });
    tools->addAction(QStringLiteral("JPEG..."), this, [this] { ExportAs(EExport::Jpeg); });
    tools->addAction(QStringLiteral("DOCX..."), this, [this] { ExportAs(EExport::Docx); });
    tools->addSeparator();
    // The lambdas let zoomIn and zoomOut use their default factor; connected directly, they would
    // take the action's checked flag as the factor.
    tools->addAction(QStringLiteral("Zoom In"), view_, [this] { view_->zoomIn(); });
    tools->addAction(QStringLiteral("Zoom Out"), view_, [this] { view_->zoomOut(); });
    tools->addAction(QStringLiteral("Page Width"), view_, &QPrintPreviewWidget::fitToWidth);
    tools->addAction(QStringLiteral("Whole Page"), view_, &QPrintPreviewWidget::fitInView);
    // A second row for the pages, the find and Close: in one row they pass
    // the right edge of an 800 pixels wide screen.
    auto* pages = new QToolBar(this);
    // GoToPage clamps its argument, so the arrows need no check at either end: on page 1, "<" asks
    // for page 0 and stays on 1.
    pages->addAction(QStringLiteral("|<"), this, [this] { GoToPage(1); });
    pages->addAction(QStringLiteral("<"), this, [this] { GoToPage(CurrentPage() - 1); });
    pageLabel_ = new QLabel(this);
    pages->addWidget(pageLabel_);
    pages->addAction(QStringLiteral(">"), this, [this] { GoToPage(CurrentPage() + 1); });
    pages->addAction(QStringLiteral(">|"), this, [this] { GoToPage(PageCount()); });
    pages->addSeparator();
    findEdit_ = new QLineEdit(this);
    findEdit_->setPlaceholderText(QStringLiteral("Find"));
    findEdit_->setMaximumWidth(140);
    pages->addWidget(findEdit_);
    connect(findEdit_, &QLineEdit::returnPressed, this, [this] { Find(findEdit_->text()); });
    // An empty stretching widget takes up the spare width and pushes Close to the right edge.
    auto* gap = new QWidget(this);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pages->addWidget(gap);
    pages->addAction(QStringLiteral("Close"), this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(pages);
    layout->addWidget(view_, 1);
    resize(1000, 760);
    view_->fitInView();
    UpdatePageLabel();
}

// QPrinter is no QObject, so no parent frees it as the child widgets are freed.
TReportPreview::~TReportPreview() { delete printer_; }

void TReportPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FitToScreen(*this);
}

int TReportPreview::CurrentPage() const { return view_->currentPage(); }

double TReportPreview::Zoom() const { return view_->zoomFactor(); }

void TReportPreview::GoToPage(int page)
{
    // Without pages the bounds would be 1 and 0, and std::clamp is undefined when the lower one is
    // above the upper.
    if (PageCount() == 0) return;
    view_->setCurrentPage(std::clamp(page, 1, PageCount()));
    UpdatePageLabel();
}

void TReportPreview::UpdatePageLabel()
{
    pageLabel_->setText(QStringLiteral(" %1 / %2 ").arg(view_->currentPage()).arg(PageCount()));
}

void TReportPreview::PrintOn(QPrinter* printer)
{
    // One painter serves all pages and ends the job when it goes out of scope, so a file being
    // printed to is finished when PrintOn returns. newPage comes only between pages, as the first
    // is open from the start.
    QPainter painter(printer);
    for (std::size_t p = 0; p < layout_.pages.size(); ++p) {
        if (p > 0) printer->newPage();
        RenderReportPage(painter, layout_.pages[p], printer->resolution());
    }
}

void TReportPreview::Print()
{
    // The dialog sets up printer_ itself, so its choices carry over to the preview and to later
    // prints.
    QPrintDialog dialog(printer_, this);
    if (dialog.exec() == QDialog::Accepted) PrintTo(*printer_);
}

bool TReportPreview::PrintTo(QPrinter& printer)
{
    const QString target = printer.outputFileName();
    if (target.isEmpty()) {
        PrintOn(&printer);
        return true;
    }
    // Printed to a file the dialog named: the pages are made in a folder of
    // our own, then written over that file as every export is.
    const QPrinter::OutputFormat format = printer.outputFormat();
    QTemporaryDir folder;
    QByteArray bytes;
    if (folder.isValid()) {
        // A name ending in .pdf switches QPrinter to PDF output. Name and format are both put back
        // after printing, the format last because setting the name can change it.
        printer.setOutputFileName(folder.filePath(QStringLiteral("pages.pdf")));
        PrintOn(&printer);
        printer.setOutputFileName(target);
        printer.setOutputFormat(format);
        QFile made(folder.filePath(QStringLiteral("pages.pdf")));
        if (made.open(QIODevice::ReadOnly)) bytes = made.readAll();
    }
    try {
        // A missing folder, a failed print and an unreadable file all leave the bytes empty;
        // throwing here gives them the same message box as a failed write.
        if (bytes.isEmpty()) throw EReportExportError(PathOf(target));
        WriteReportBytes(PathOf(target), bytes);
        return true;
    } catch (const EReportExportError& e) {
        if (qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs())
            dialogs->MessageBox(e.what(), "Print", qvp::mb::Ok | qvp::mb::IconError);
    }
    return false;
}

void TReportPreview::PageSetup()
{
    QPageSetupDialog dialog(printer_, this);
    // PrintOn draws again on the changed paper, but layout_ is not redone, so the page breaks stay
    // as they were.
    if (dialog.exec() == QDialog::Accepted) view_->updatePreview();
}

bool TReportPreview::Find(const QString& text)
{
    const int pages = PageCount();
    if (text.isEmpty() || pages == 0) return false;
    // The search goes round from the current page: on page 3 of 4 it tries 3, 4, 1 and 2. The
    // start is raised to at least 1, since 0 would lead to page 0 and an index out of range.
    // Fields are already filled in the texts, so a printed date can be found.
    const int start = std::max(1, CurrentPage());
    for (int i = 0; i < pages; ++i) {
        const int page = (start - 1 + i) % pages + 1;
        for (const TPlacedItem& item : layout_.pages[static_cast<std::size_t>(page - 1)].items)
            if (item.kind == TPlacedItem::Text && item.text.contains(text, Qt::CaseInsensitive)) {
                GoToPage(page);
                return true;
            }
    }
    return false;
}

void TReportPreview::ExportTo(EExport kind, const std::string& path) const
{
    switch (kind) {
    case EExport::Pdf: ExportReportPdf(layout_, document_.title, path); break;
    case EExport::Xml: ExportReportXml(document_, path); break;
    case EExport::Jpeg: ExportReportJpeg(layout_, path); break;
    case EExport::Docx: ExportReportDocx(document_, path); break;
    }
}

bool TReportPreview::ExportAs(EExport kind)
{
    qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs();
    if (!dialogs) return false;
    const TExportKind what = KindOf(kind);
    qvp::TFileDialogRequest request;
    request.Title = what.title;
    request.Filter = what.filter;
    request.DefaultExtension = what.extension;
    // Every export asks before it replaces a file. The page images are asked
    // about below under the names they are written at, which are not always
    // the dialog's ("x.png" writes "x.png.jpg"): the dialog asks nothing.
    request.Options = kind == EExport::Jpeg ? 0u : qvp::fd::OverwritePrompt;
    const std::string path = dialogs->SaveFile(request);
    if (path.empty()) return false;
    // The page images there are asked about here, in the dialog's words,
    // before any is written: all in one question.
    if (kind == EExport::Jpeg) {
        std::vector<std::string> there;
        // ExportReportJpeg takes its names from the same function, so the question covers exactly
        // the files it will write. symlink_status does not follow links, so a link to nowhere
        // counts as there; when the state cannot be read, the type is not not_found either and the
        // page is asked about too.
        for (const std::string& page : ReportJpegNames(layout_.pages.size(), path)) {
            std::error_code error;
            if (std::filesystem::symlink_status(page, error).type() != std::filesystem::file_type::not_found)
                there.push_back(std::filesystem::path(page).filename().string());
        }
        if (!there.empty() && dialogs->MessageBox(ReplacePagesQuestion(there), what.title,
                                                  qvp::mb::YesNo | qvp::mb::IconWarning) != qvp::answer::Yes)
            return false;
    }
    // Images are written one after another: if page 3 fails, the box names its file, the result is
    // false, and pages 1 and 2 are already in place.
    try {
        if (kind == EExport::Jpeg) {
            // The images' names are not always the one the dialog gave: where they went is said.
            dialogs->MessageBox(PagesWrittenText(ExportReportJpeg(layout_, path)), what.title,
                                qvp::mb::Ok | qvp::mb::IconInformation);
        } else {
            ExportTo(kind, path);
        }
        return true;
    } catch (const EReportExportError& e) {
        dialogs->MessageBox(e.what(), "Export", qvp::mb::Ok | qvp::mb::IconError);
    }
    return false;
}
