#pragma once
// The wait cursor the list control shows over the whole application while it
// copies or sorts many rows.
#include <QApplication>

// The wait cursor over the whole application while the object lives.
struct CWaitCursor {
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
