/*
 * Builds a caption line with a stop panel at its right end, and lets a click on the caption toggle
 * that panel. The clicks arrive through an event filter on the caption's panel and its label,
 * which calls StatusCaptionClick. Bind wraps the label in a sink through which the progress view
 * can reach it.
 */
#include "gui/MainWindowForm/Pages/StatusCaption.h"

#include <memory>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ViewFramework/ProgressView.h"
#include "gui/MainWindowForm/Pages/PageWidgets.h"
#include "gui/QtPlatform/ElidedLineLabel.h"
#include "gui/QtPlatform/GridPanel.h"
#include "gui/QtPlatform/QtLabelSink.h"

TStatusCaption::TStatusCaption(QWidget* window, QWidget* parent) : QObject(window)
{
    StatusCaptionPanel = Named(new QWidget(parent), "StatusCaptionPanel");
    auto* row = new QHBoxLayout(StatusCaptionPanel);
    row->setContentsMargins(2, 0, 0, 0);
    // A long survey or log name gives way, not the counts or the name's ends.
    ProgressCaption = Named(new qvp::TElidedLineLabel(StatusCaptionPanel), "ProgressCaption");
    ProgressCaption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(ProgressCaption, 1);
    StopActionPanel = Named(new QWidget(StatusCaptionPanel), "StopActionPanel");
    StopActionPanel->setFixedWidth(StopActionWidth);
    auto* stopFill = new QVBoxLayout(StopActionPanel);
    stopFill->setContentsMargins(0, 0, 0, 0);
    StopActionBtn = PageWidgets::Button(StopActionPanel, "StopActionBtn", "STOP ACTION");
    // Ignoring the size hint lets the button fill the panel, whatever width its text would ask
    // for.
    StopActionBtn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    stopFill->addWidget(StopActionBtn);
    row->addWidget(StopActionPanel);
    // The label covers most of the panel, so both are watched; the panel itself still gets clicks
    // on its 2 pixel left margin.
    StatusCaptionPanel->installEventFilter(this);
    ProgressCaption->installEventFilter(this);
}

void TStatusCaption::Bind(TProgressView& progress, const std::string& window)
{
    progress.AddLabel(window, std::make_shared<qvp::TQtLabelSink>(ProgressCaption));
}

// Hiding the panel gives its 90 pixels to the label, which has the row's stretch.
void TStatusCaption::StatusCaptionClick() { StopActionPanel->setVisible(!StopActionPanel->isVisible()); }

bool TStatusCaption::eventFilter(QObject* watched, QEvent* event)
{
    // Taken here, or the caption would pass it on to the panel around it,
    // which would toggle back.
    if (event->type() == QEvent::MouseButtonRelease && (watched == StatusCaptionPanel || watched == ProgressCaption)) {
        StatusCaptionClick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
