#pragma once
// Painting the photo view as the screen does: the picture a paint asks for
// is read on the view's thread, and the view paints it once it is in.
#include "panes/PhotoView.h"

#include <QPixmap>
#include <QSignalSpy>
#include <gtest/gtest.h>

// Paints the view, shown or not; when that asked for a picture, waits until
// it is read and paints again. A large picture read on a busy machine takes
// many seconds: the bound only keeps a broken read from hanging the run.
inline void paintRead(CViewPersDetailPhoto& view) {
    QSignalSpy ready(&view, &CViewPersDetailPhoto::pictureReady);
    QPixmap pixmap(view.size());
    view.render(&pixmap);
    if (!view.isReading())
        return;
    ASSERT_TRUE(ready.wait(60000)) << "the picture never came";
    view.render(&pixmap);
}
