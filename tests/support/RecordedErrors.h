#pragma once
// Stands for the framework's error box in plain-code tests: keeps every text
// it was given, in order.
#include "platform/ErrorReport.h"

#include <string>
#include <vector>

class RecordedErrors : public IErrorReport {
public:
    void ReportError(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};
