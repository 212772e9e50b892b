#pragma once
// Runs a command of the frame as the user does: through its action, after
// the update handlers ran as they do when a menu opens. A command the user
// could not reach (no action, or disabled there) fails the test and is not
// run.
#include "mainframe/MainFrame.h"

#include <QAction>
#include <gtest/gtest.h>

inline bool triggerAction(CMainFrame& frame, int id) {
    QAction* action = frame.action(id);
    if (!action) {
        ADD_FAILURE() << "command " << id << " has no action";
        return false;
    }
    frame.UpdateCommandUI();
    if (!action->isEnabled()) {
        ADD_FAILURE() << "command " << id << " is disabled";
        return false;
    }
    action->trigger();
    return true;
}
