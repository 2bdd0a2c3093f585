#pragma once
// A list of text lines drawn centred, one row each, in the list's own
// colours: nothing is ever highlighted and it never scrolls.
#include <string>
#include <vector>

#include <QWidget>

class TLineList : public QWidget {
public:
    explicit TLineList(QWidget* parent);
    void SetLines(const std::vector<std::string>& lines);
    // The lines shown: as many as whole rows fit, the rest dropped from the end.
    std::vector<std::string> Lines() const;
    int ItemHeight() const;
    int VisibleRows() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::string> Lines_;
};
