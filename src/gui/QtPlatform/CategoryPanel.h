#pragma once
// One collapsible category of a window: a caption bar across the top that
// opens and closes it with a click, and the category's controls below it.
#include <QString>
#include <QToolButton>
#include <QWidget>

class TCategoryPanel : public QWidget {
public:
    static constexpr int CaptionHeight = 22;

    TCategoryPanel(const QString& caption, QWidget* parent);

    // The category's controls go here.
    QWidget* Content() const { return content_; }
    QToolButton* CaptionBar() const { return caption_; }
    bool IsExpanded() const { return !content_->isHidden(); }
    void SetExpanded(bool expanded);

private:
    QToolButton* caption_;
    QWidget* content_;
};
