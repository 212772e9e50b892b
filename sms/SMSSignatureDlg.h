#pragma once
// The choice of the personal signature ("配置个人签名"). It reads and, on OK,
// writes the three signature settings.
#include <QDialog>
#include <string>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class CPersCard;
struct CAppSettings;

class CSMSSignatureDlg : public QDialog {
    Q_OBJECT
public:
    // ownCard is the user's own personal card; regMobile the registered mobile.
    CSMSSignatureDlg(CAppSettings& settings, const CPersCard& ownCard, std::string regMobile,
                     QWidget* parent = nullptr);

    // IDOK after new settings were stored, IDCANCEL otherwise.
    int DoModal();

    int m_bAutoInsert = 0;
    std::string m_strSignature;
    int m_nKind = 1;
    std::string m_strCustom;

private:
    void chooseKind(int kind);
    void onOk();
    std::string signatureOf(int kind) const;

    CAppSettings& m_settings;
    const CPersCard& m_ownCard;
    std::string m_regMobile;
    QCheckBox* m_autoInsert = nullptr;
    QLineEdit* m_text = nullptr;
};
