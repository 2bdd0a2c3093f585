#pragma once
// A one-line label of plain text that shows a text too wide for it with an
// ellipsis rather than cut at its edge: the longest name in double quotes
// gives way first, from its middle, so the words around it and the name's
// start and end still read; when even that is too wide, the text's end
// goes. text() stays the whole text. Whenever the line reads shorter than
// it is, or a fuller wording was given with it (SetLine), the tooltip
// holds the whole.
#include <QLabel>
#include <QString>

namespace qvp {

class TElidedLineLabel : public QLabel {
public:
    explicit TElidedLineLabel(QWidget* parent = nullptr);

    // The line and its fuller wording, empty when the line says it all.
    void SetLine(const QString& text, const QString& detail);
    // The text as it is drawn at `width` pixels.
    QString ShownText(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int TextWidth() const;
    void UpdateToolTip();

    QString detail_;
};

}  // namespace qvp
