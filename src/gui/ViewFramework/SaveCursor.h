#pragma once
// Shows a cursor (the wait cursor by default) for the lifetime of a scope,
// also when the scope is left by an exception. User-interface thread only.
#include <QCursor>

class TSaveCursor {
public:
    explicit TSaveCursor(const QCursor& cursor = QCursor(Qt::WaitCursor));
    ~TSaveCursor();
    TSaveCursor(const TSaveCursor&) = delete;
    TSaveCursor& operator=(const TSaveCursor&) = delete;
};
