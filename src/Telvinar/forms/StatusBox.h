#pragma once
// One coloured box of the status area: its detail list, its background
// panel and its arrow bar. Any of them may be absent; a missing one is
// skipped.
#include <cstdint>
#include <string>
#include <vector>

#include <QPointer>

class QListWidget;
class QWidget;

namespace Telvinar {

class TStatusBox {
public:
    // 0xBBGGRR values.
    static constexpr std::uint32_t LiveArrowColour = 0x60CF91;
    static constexpr std::uint32_t DeadArrowColour = 0x598DFC;
    static constexpr std::uint32_t LiveBackgroundColour = 0x50981A;
    static constexpr std::uint32_t DeadBackgroundColour = 0x2730D7;

    TStatusBox() = default;
    TStatusBox(QListWidget* list, QWidget* background, QWidget* arrow);

    void SetLines(const std::vector<std::string>& lines);
    void SetArrowColour(bool live);
    void SetBackgroundColour(bool live);
    void SetLiveColours(bool live);

    // Fills a panel with one colour (its own background, not its children's).
    static void PaintPanel(QWidget* panel, std::uint32_t bgr);
    static void SetListLines(QListWidget* list, const std::vector<std::string>& lines);

private:
    QPointer<QListWidget> List;
    QPointer<QWidget> Background;
    QPointer<QWidget> Arrow;
};

}  // namespace Telvinar
