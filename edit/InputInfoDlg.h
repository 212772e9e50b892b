#pragma once
// The one-line input dialog with its character rules, and the type-and-content
// dialog of the instant-messaging lists. Members hold GBK texts.
#include <QDialog>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

// The refusal of a value under a character rule (0 to 5), or an empty text when
// the value passes. The value is expected trimmed; an empty value is refused
// by every rule.
std::string checkInputRule(int mode, std::string_view label, std::string_view value);

class CInputInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CInputInfoDlg(std::string caption, QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    std::string m_strValue;
    std::string m_strLabel;
    int m_nMode = 0;
    std::string m_strCaption;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onOk();

    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
};

class CInputTypedInfoDlg : public QDialog {
    Q_OBJECT
public:
    CInputTypedInfoDlg(std::string caption, int mode = 0, QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    std::string m_strType;
    std::string m_strContent;
    std::string m_strTypeLabel;
    std::string m_strContentLabel;
    int m_nMode = 0;
    std::string m_strCaption;
    // The types mode 2 offers (the IM types list).
    std::vector<std::string> m_typeChoices;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onOk();

    QComboBox* m_typeList = nullptr;
    QComboBox* m_contentBox = nullptr;
    QLabel* m_typeLabel = nullptr;
    QLabel* m_contentLabel = nullptr;
};
