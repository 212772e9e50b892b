#pragma once
// What a message box shows and the answers it gives, without the box: plain
// code (a worker thread's questions, the SMS keyword check) describes its
// boxes with these and the window thread shows them (platform/qt/MessageBox.h).
#include <string>

class QWidget;

namespace msgbox {

enum class Icon { None, Information, Warning, Question, Critical };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

// The answers, numbered as the program's callers expect them.
enum Answer : int { IdOk = 1, IdCancel = 2, IdRetry = 4, IdYes = 6, IdNo = 7 };

struct Call {
    std::string text;    // GBK
    std::string caption; // GBK
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    int defaultButton = IdOk; // the answer of the default button
    bool topmost = false;     // kept above every other window
    // The window the box belongs to and stands over; none for a box of no
    // window (the start, a worker's question shown by the window thread).
    QWidget* parent = nullptr;
};

} // namespace msgbox
