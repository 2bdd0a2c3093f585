/*
 * Fills the window's status bar and paints two of its panels itself. Texts are stored in the bar
 * by panel index, and the draw handler reads them back when the bar paints, so the link's colour
 * and the memory bar follow from the text alone.
 */
#include "gui/MainWindowForm/Pages/MainStatusBar.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "core/Logging/LogFile.h"
#include "core/Settings/DisplaySettings.h"
#include "gui/MainWindowForm/Pages/PageWidgets.h"
#include "gui/Presenters/QVPresenter.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/GridPanel.h"
#include "gui/QtPlatform/PanelStatusBar.h"

TMainStatusBar::TMainStatusBar(QWidget* window, QWidget* parent) : QObject(window)
{
    StatusBarPanels = Named(new TPanelStatusBar(parent), "StatusBar");
    StatusBarPanels->SetPanelWidths(StatusPanelWidths);
    // Its panels keep their widths: its texts keep the designed size.
    StatusBarPanels->setFont(PageWidgets::FaceFont(PageWidgets::DesignedFontSize));
    StatusBarPanels->SetText(0, NotConnectedText);
    // The handler captures this object, so it must outlive the bar's painting.
    StatusBarPanels->SetDrawHandler(
        [this](QPainter& canvas, int panel, const QRect& rect) { return StatusBarDrawPanel(canvas, panel, rect); });
}

void TMainStatusBar::ShowVersion(const std::string& version)
{
    StatusBarPanels->SetText(5, version);
    StatusBarPanels->SetText(0, NotConnectedText);
}

void TMainStatusBar::ShowStatus(TQVPresenter& status)
{
    StatusBarPanels->SetText(0, status.ConnectionText());
    StatusBarPanels->SetText(1, status.SerialNumberText());
    StatusBarPanels->SetText(2, status.VersionText());
    StatusBarPanels->SetText(3, status.RevisionText());
    StatusBarPanels->SetText(4, status.MemoryUsageText());
}

bool TMainStatusBar::StatusBarDrawPanel(QPainter& canvas, int panel, const QRect& rect)
{
    // Returning false leaves panels 1, 2, 3 and 5 to the bar's own drawing.
    if (panel != 0 && panel != 4) return false;
    if (log_) log_->Verbose("Status Bar Draw", PageWidgets::LogSource, __LINE__);
    const QString text = QString::fromStdString(StatusBarPanels->Text(panel));
    if (panel == 0) {
        // The first letter decides: a capital N, as in NotConnectedText, gives red and anything
        // else green, an empty text included. A text for a working link must therefore not begin
        // with N.
        canvas.fillRect(rect, text.startsWith(QLatin1Char('N')) ? QColor(255, 0, 0) : QColor(0, 128, 0));
        canvas.setPen(Qt::white);
        // Centred across, at the top, on one line.
        canvas.drawText(rect.adjusted(0, 1, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
        return true;
    }
    // True without painting: an empty memory panel counts as drawn.
    if (text.isEmpty()) return true;
    canvas.fillRect(rect, QColor(128, 128, 128));
    bool number = false;
    double percent = text.toDouble(&number);
    // Text that is no finite number is still shown, but with an empty bar.
    if (!number || !std::isfinite(percent)) percent = 0;
    const int width = rect.width();
    // At width 140 a text of "25" gives a bar of 35, and the colour is taken from the remaining
    // 105 of 140. Values below 0 or above 100 are held to the panel's edges.
    const int bar = std::clamp(static_cast<int>(std::trunc(width * percent / 100.0)), 0, width);
    canvas.fillRect(QRect(rect.left(), rect.top(), bar, rect.height()), ToQColor(RatioColour(width - bar, width)));
    canvas.setPen(Qt::white);
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text + QStringLiteral(" %"));
    canvas.setPen(Qt::black);
    canvas.setBrush(Qt::NoBrush);
    // One pixel less, as the outline is otherwise drawn just outside the rectangle.
    canvas.drawRect(rect.adjusted(0, 0, -1, -1));
    return true;
}
