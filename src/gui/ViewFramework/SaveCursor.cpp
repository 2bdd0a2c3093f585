#include "gui/ViewFramework/SaveCursor.h"

#include <QGuiApplication>

// The application keeps a stack of override cursors, so the one showing
// before this guard comes back when it is popped, nested guards included.
TSaveCursor::TSaveCursor(const QCursor& cursor) { QGuiApplication::setOverrideCursor(cursor); }

TSaveCursor::~TSaveCursor() { QGuiApplication::restoreOverrideCursor(); }
