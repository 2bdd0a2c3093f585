/*
 * Stacks a clickable caption over a content widget. No separate open flag is kept: the content's
 * own hidden state is the state, and SetExpanded changes it together with the arrow.
 */
#include "gui/QtPlatform/CategoryPanel.h"

#include <QVBoxLayout>

TCategoryPanel::TCategoryPanel(const QString& caption, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    caption_ = new QToolButton(this);
    caption_->setText(caption);
    caption_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    caption_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    caption_->setFixedHeight(CaptionHeight);
    caption_->setAutoRaise(false);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    content_ = new QWidget(this);
    layout->addWidget(caption_);
    layout->addWidget(content_);
    QObject::connect(caption_, &QToolButton::clicked, this, [this] { SetExpanded(!IsExpanded()); });
    SetExpanded(true);
}

void TCategoryPanel::SetExpanded(bool expanded)
{
    // IsExpanded reads this same explicit flag, which holds even while the window itself is not
    // yet shown.
    content_->setHidden(!expanded);
    caption_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
}
