#pragma once
// The building blocks of the connection status panel: grids of boxes whose
// shares are percentages, boxes whose frame shows a state colour, titled
// line lists and link bars.
#include <cstdint>
#include <string>
#include <vector>

#include <QString>

class QLabel;
class QWidget;
class TLineList;
class TLinkBar;

class TConnectionPainter {
public:
    // A grid filling `parent`, its cells along a row, or along a column in portrait.
    static QWidget* AddGrid(QWidget* parent, bool portrait);
    // Lays a finished grid out in its parent and shows it, so that its
    // controls have their sizes at once.
    static void Realise(QWidget* grid);
    // A framed box taking `percent` of the grid; returns its inner panel.
    static QWidget* AddBox(QWidget* grid, int percent);
    // A centred caption (two points larger) above a line list, in the inner panel.
    static void AddTitledList(QWidget* inner, const QString& caption, QLabel*& label, TLineList*& list);
    // A bar over the whole inner panel; its band runs across the box.
    static TLinkBar* AddLinkBar(QWidget* inner, bool portrait);
    // The frame of the box that holds `inner`.
    static void SetBoxColour(QWidget* inner, std::uint32_t colour);
    static std::uint32_t BoxColour(QWidget* inner);
    static void FillList(TLineList* list, const std::vector<std::string>& lines);
    static std::uint32_t StateColour(bool good);
};
