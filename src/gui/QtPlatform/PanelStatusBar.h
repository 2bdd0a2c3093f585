#pragma once
// A status bar of fixed-width panels side by side, each with a text centred
// in it. A panel may be drawn by its owner instead: the draw handler gets the
// painter, the panel's number and rectangle, and returns true when it drew.
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class TPanelStatusBar : public QWidget {
public:
    using TDrawHandler = std::function<bool(QPainter& canvas, int panel, const QRect& rect)>;

    explicit TPanelStatusBar(QWidget* parent = nullptr);

    void SetPanelWidths(const std::vector<int>& widths);
    int PanelCount() const { return static_cast<int>(texts_.size()); }
    // Repaints only when the text changes.
    void SetText(int panel, const std::string& text);
    std::string Text(int panel) const;
    // The panel's place in this widget.
    QRect PanelRect(int panel) const;
    void SetDrawHandler(TDrawHandler handler) { handler_ = std::move(handler); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<int> widths_;
    std::vector<std::string> texts_;
    TDrawHandler handler_;
};
