#pragma once
// The advanced find dialog: a keyword, the field range it is looked for in
// (which gives the keyword test's scope) and whether all cards or only the
// cards shown are searched.
#include <QDialog>
#include <string>
#include <vector>

class CAutoCompleteCombo;
class QComboBox;
class QRadioButton;

class CAdvancedFindDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 313;
    enum Control { kKeyword = 1368, kAllCards = 1369, kCurrentCards = 1370, kFieldRange = 1371 };

    explicit CAdvancedFindDlg(QWidget* parent = nullptr);
    int DoModal();

    // In: 1 company cards, anything else personal cards; the keyword offered
    // first; the search history.
    int m_nMode = 0;
    std::string m_strDefaultKeyword;
    std::vector<std::string> m_history;
    // Out, after OK.
    int m_nScope = 0;
    int m_nCurrentCards = 0;
    std::string m_strKeyword;

    // The scope of a field range on a card kind; -1 for a range it lacks.
    static int scopeOf(const std::string& fieldRange, bool company);

private:
    void fill();
    void onOk();

    CAutoCompleteCombo* m_keyword;
    QComboBox* m_range;
    QRadioButton* m_all;
    QRadioButton* m_current;
};
