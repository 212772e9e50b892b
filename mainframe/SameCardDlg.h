#pragma once
// The criteria of the duplicate search: which fields must agree for two
// cards to count as the same card.
#include <QDialog>

class QCheckBox;
class QGroupBox;

class CSameCardDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 306;
    enum Control {
        kMobile = 1323,
        kEmail = 1324,
        kIM = 1325,
        kCompany = 1326,
        kHomePhone = 1327,
        kIdCard = 1328,
        kGroup = 1358,
        kName = 1359,
    };

    explicit CSameCardDlg(QWidget* parent = nullptr);
    int DoModal();

    // 1 personal cards, 11 company cards; set before showing.
    int m_nMode = 0;
    // 1 when ticked.
    int m_bHomePhone = 0, m_bIdCard = 0, m_bIM = 0, m_bEmail = 0, m_bMobile = 0, m_bName = 0,
        m_bCompany = 0;

private:
    void setUp();
    void onOk();

    QGroupBox* m_group;
    QCheckBox* m_boxes[7];
};
