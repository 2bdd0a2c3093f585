#pragma once
// The report's preview window: the laid-out pages in a print preview with
// print, page set-up, zoom, page navigation, a find over the pages' texts
// and the exports (PDF, XML spreadsheet, JPEG, word-processing document).
// File names are asked and failures shown through the installed user
// dialogs (platform/UiServices.h); a failed export names its file.
#include <string>

#include <QDialog>

#include "gui/QtPlatform/ReportLayout.h"

class QLabel;
class QLineEdit;
class QPrinter;
class QPrintPreviewWidget;

class TReportPreview : public QDialog {
    Q_OBJECT
public:
    enum class EExport { Pdf, Xml, Jpeg, Docx };

    TReportPreview(TReportDocument document, QWidget* parent = nullptr);
    ~TReportPreview() override;

    const TReportLayout& Layout() const { return layout_; }
    int CurrentPage() const;
    int PageCount() const { return static_cast<int>(layout_.pages.size()); }
    double Zoom() const;

    // Asks for the file name, then writes it; a failure is shown with the
    // file's name. True when a file was written.
    bool ExportAs(EExport kind);
    // Writes the export to `path`; throws EReportExportError.
    void ExportTo(EExport kind, const std::string& path) const;
    // The first page from the current one on (wrapping round) holding a
    // text that contains `text`, letter case aside, shown; false when none.
    bool Find(const QString& text);
    void GoToPage(int page);
    // Prints every page on the printer as it is set up.
    void PrintOn(QPrinter* printer);
    // The same for the print dialog's choice: printing to a file replaces
    // that file as an export does (the survey-file lock taken, its mode
    // kept); a failure is shown with the file's name. True when printed.
    bool PrintTo(QPrinter& printer);

protected:
    // Smaller screens: the window as large as the screen's free area, on it.
    void showEvent(QShowEvent* event) override;

private:
    void Print();
    void PageSetup();
    void UpdatePageLabel();

    TReportDocument document_;
    TReportLayout layout_;
    QPrinter* printer_;
    QPrintPreviewWidget* view_;
    QLabel* pageLabel_;
    QLineEdit* findEdit_;
};
