#pragma once
// The 生活隐私 page of the personal card sheet: home region and address,
// family, birthday (solar and lunar) with star sign and zodiac animal, up to
// five anniversaries, identity, marital status, blood type, ethnic group.
#include "data/PrivacyFields.h"
#include "edit/EditContext.h"
#include "edit/EditPage.h"

#include <array>

class CRegionBoxes;
class CReportListCtrl;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CPersEditPrivacyDlg : public CEditPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 154;
    static constexpr int kCountryId = 1074, kProvinceId = 1075, kCityId = 1077,
                         kBirthplaceId = 1045, kHomePhoneId = 1040, kPostcodeId = 1157,
                         kAddressId = 1041, kFamilyId = 1236, kSolarYearId = 1042,
                         kSolarMonthId = 1043, kSolarDayId = 1044, kLunarYearId = 1046,
                         kLunarMonthId = 1047, kLunarDayId = 1048, kPickBirthdayId = 1305,
                         kStarSignId = 1081, kZodiacId = 1083, kAnniversariesId = 1333,
                         kAddId = 1329, kDeleteId = 1330, kModifyId = 1331, kViewId = 1332,
                         kIdNumberId = 1036, kMaritalId = 1326, kBloodId = 1327, kEthnicId = 1328,
                         kOtherId = 1156;

    CPersEditPrivacyDlg(const EditContext& context, QWidget* parent = nullptr);
    void StoreControls() override;
    void OnModeSet() override;

    void OnAddAnniversary();
    void OnDeleteAnniversary();
    void OnModifyAnniversary();
    void OnViewAnniversary();
    void OnDblClkAnniversaryList();
    void OnPickBirthday();

protected:
    void OnInitPage() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void lockByMode();
    void onChangeSolarMonthDay();
    void onChangeLunarYear();
    void checkDatePart(QLineEdit* edit);
    int findAnniversary(const std::string& date, int except) const;
    void setAnniversaryRow(int row, const std::string& date, const std::string& type,
                           const std::string& note);

    const EditContext& m_context;
    QComboBox* m_country = nullptr;
    QComboBox* m_province = nullptr;
    QComboBox* m_city = nullptr;
    CRegionBoxes* m_regions = nullptr;
    QPlainTextEdit* m_birthplace = nullptr;
    QLineEdit* m_homePhone = nullptr;
    QLineEdit* m_postcode = nullptr;
    QPlainTextEdit* m_address = nullptr;
    QPlainTextEdit* m_family = nullptr;
    std::array<QLineEdit*, 6> m_dateParts{};
    // The date boxes as the card's birthday filled them: while they still
    // read so, the stored text is kept as it was (a character before the
    // date, "01" for a month, a month 13 the boxes cannot show).
    BirthdayParts m_shownBirthday;
    QPushButton* m_pickBirthday = nullptr;
    QComboBox* m_starSign = nullptr;
    QComboBox* m_zodiac = nullptr;
    CReportListCtrl* m_anniversaries = nullptr;
    std::array<QPushButton*, 4> m_anniversaryButtons{};
    QLineEdit* m_idNumber = nullptr;
    QComboBox* m_marital = nullptr;
    QComboBox* m_blood = nullptr;
    QComboBox* m_ethnic = nullptr;
    QPlainTextEdit* m_other = nullptr;
};
