#pragma once
// The framework's error box: the application's title as caption, the
// warning icon, OK alone.
#include "platform/ErrorReport.h"

#include <string>

class QWidget;

class CErrorBox : public IErrorReport {
public:
    explicit CErrorBox(QWidget* parent = nullptr) : m_parent(parent) {}
    void ReportError(const std::string& text) override;

private:
    QWidget* m_parent;
};
