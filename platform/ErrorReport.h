#pragma once
// The framework's own error box: what a failed file operation or allocation
// says by itself, before the program's own message about it. Plain code
// reports through one handed in; the windows show it (res/ErrorBox.h).
#include <string>

class IErrorReport {
public:
    virtual ~IErrorReport() = default;
    // Shows text (GBK) and returns when the user has read it.
    virtual void ReportError(const std::string& text) = 0;
};
