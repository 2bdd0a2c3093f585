#pragma once
// A QListWidget as a progress-line target; it keeps the newest line in view.
// A line wider than the list goes on as many items as it needs, broken
// between words, so that nothing of it is cut off; the oldest items make
// room for it.
#include <QListWidget>
#include <QPointer>
#include <QStringList>

#include "platform/ProgressSinks.h"

namespace qvp {

class TQtListSink : public IListSink {
public:
    explicit TQtListSink(QListWidget* list);
    std::int32_t Height() const override;
    std::int32_t ItemHeight() const override;
    std::int32_t Count() const override;
    void DeleteFirst() override;
    void Append(const std::string& line) override;

    // `text` broken into pieces each at most `width` pixels wide in
    // `metrics`: between words, inside a word only when it alone is wider.
    static QStringList WrappedPieces(const QString& text, const QFontMetrics& metrics, int width);

private:
    QPointer<QListWidget> list_;
};

}  // namespace qvp
