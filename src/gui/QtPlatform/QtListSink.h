#pragma once
// A QListWidget as a progress-line target; it keeps the newest line in view.
#include <QListWidget>
#include <QPointer>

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

private:
    QPointer<QListWidget> list_;
};

}  // namespace qvp
