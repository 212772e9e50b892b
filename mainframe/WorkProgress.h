#pragma once
// The application's progress dialog of long work, with its two bars, as a
// command sees it. Unset, the work shows no progress.
#include <functional>
#include <string>

class QWidget;

struct WorkProgress {
    enum Bar { Upper, Lower };
    // Sets the caption and shows the dialog over the given window; the
    // windows stand still for input until hide, but keep painting.
    std::function<void(const std::string& caption, QWidget* over)> show;
    std::function<void(Bar bar, int lower, int upper)> setRange;
    std::function<void(Bar bar, int pos)> setPos;
    std::function<void()> hide;

    explicit operator bool() const { return show && setRange && setPos && hide; }
};
