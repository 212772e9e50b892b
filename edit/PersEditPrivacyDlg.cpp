/*
 * Edits the private-life fields of a personal card: region, birthplace, home phone, address and
 * postcode, family, a six-part solar and lunar birthday with its star sign and zodiac, a list of
 * anniversaries, ID number, marital status, blood type, ethnic group and other notes. The
 * constructor builds the widgets, OnInitPage fills the choice lists and loads the page's fields
 * into them, and StoreControls writes every field back. Birthday boxes are range-checked when
 * focus leaves them, and user edits to the solar month or day or the lunar year re-derive the star
 * sign or zodiac. Anniversaries live as rows of a report list and are added, changed, viewed or
 * deleted through CAnniversaryDlg, which refuses a duplicate date.
 */
#include "edit/PersEditPrivacyDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/PersCard.h"
#include "data/PrivacyFields.h"
#include "data/ValueList.h"
#include "edit/AnniversaryDlg.h"
#include "edit/EditCommon.h"
#include "edit/LunarCalendarCtrl.h"
#include "edit/NamecardControls.h"
#include "edit/RegionBoxes.h"
#include "lists/AutoCompleteCombo.h"
#include "lists/ReportListCtrl.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Indexes both m_dateParts and kDateParts, so the solar parts come first and the lunar ones start
// at 3; the birthday layout, the BirthdayParts arrays in OnInitPage and StoreControls, and
// OnPickBirthday all rely on this order.
enum DatePart { SolarYear, SolarMonth, SolarDay, LunarYear, LunarMonth, LunarDay };

// One rule per birthday box: its resource id, the edit's maximum length, the inclusive range
// low..high that checkDatePart accepts, the tooltip, and the message shown when a typed value
// falls outside that range.
struct DatePartRule {
    int id, maxLength, low, high;
    const char* tip;
    const char* message;
};
// Ordered as DatePart. The checks are per box only: a lunar day accepts 1-30 and a solar day 1-31
// whatever the month, so 2 and 31 pass both checks.
const DatePartRule kDateParts[6] = {
    {CPersEditPrivacyDlg::kSolarYearId, 4, 1901, 2050, "公历年",
     "公历生日中[年]输入错误(1901-2050), 请修改"},
    {CPersEditPrivacyDlg::kSolarMonthId, 2, 1, 12, "公历月",
     "公历生日中[月]输入错误(1-12), 请修改"},
    {CPersEditPrivacyDlg::kSolarDayId, 2, 1, 31, "公历日", "公历生日中[日]输入错误(1-31), 请修改"},
    {CPersEditPrivacyDlg::kLunarYearId, 4, 1901, 2050, "农历年",
     "农历生日中[年]输入错误(1901-2050), 请修改"},
    {CPersEditPrivacyDlg::kLunarMonthId, 2, 1, 12, "农历月",
     "农历生日中[月]输入错误(1-12), 请修改"},
    {CPersEditPrivacyDlg::kLunarDayId, 2, 1, 30, "农历日", "农历生日中[日]输入错误(1-30), 请修改"},
};

// Column ids given to AddColumn, also used as the column index in GetItemText and SetItemText;
// only kColDate, kColType and kColNote carry anniversary data.
enum AnniversaryColumn { kColHidden, kColDate, kColType, kColNote, kColFiller };

// A drop-down box with its resource id and tooltip, using the shared combo key handling and a list
// that opens below the box; the caller adds the items.
QComboBox* dropDown(QWidget* parent, int id, const char* tip) {
    auto* box = new QComboBox(parent);
    setResourceId(box, id);
    box->setToolTip(toQString(tip));
    takeDesktopComboKeys(box);
    dropListBelow(box);
    return box;
}

// Gives -1 for empty text, so callers can treat any value below 1 as not entered; atoi stops at
// the first non-digit, so "07" gives 7 and non-numeric text gives 0.
int number(const std::string& text) {
    return text.empty() ? -1 : std::atoi(text.c_str());
}

} // namespace

// Passes the base class the fields this page reads and writes; m_context is kept by reference and
// must outlive the page. Widgets are built here, but no field values are loaded until OnInitPage.
CPersEditPrivacyDlg::CPersEditPrivacyDlg(const EditContext& context, QWidget* parent)
    : CEditPage("生活隐私", kDialogId,
                {PF_BIRTHDAY, PF_ZODIAC, PF_STAR_SIGN, PF_COUNTRY, PF_PROVINCE, PF_CITY,
                 PF_HOME_PHONE, PF_HOME_ADDRESS, PF_ID_NUMBER, PF_BIRTHPLACE, PF_OTHER_PRIVATE,
                 PF_HOME_POSTCODE, PF_FAMILY, PF_ANNIVERSARIES, PF_ETHNIC_GROUP, PF_MARITAL_STATUS,
                 PF_BLOOD_TYPE},
                parent),
      m_context(context) {
    // The widgets must exist before OnInitPage and OnModeSet, which use them without null checks.
    buildControls();
}

// Creates every control, lays them out in one grid and connects the signals; choice lists other
// than marital status and blood type stay empty until OnInitPage.
void CPersEditPrivacyDlg::buildControls() {
    using namespace namecard;
    m_country = dropDown(this, kCountryId, "国家/地区(通过菜单[设置]-[地区分类设置]可增删)");
    m_province =
        dropDown(this, kProvinceId, "省份/州市,包括直辖市(通过菜单[设置]-[地区分类设置]可增删)");
    m_city = dropDown(this, kCityId, "城市/区县(通过菜单[设置]-[地区分类设置]可增删)");
    // Links the country, province and city boxes to the configured regions, or to none when the
    // context has no settings.
    m_regions = new CRegionBoxes(m_context.settings ? &m_context.settings->regions : nullptr,
                                 m_country, m_province, m_city);
    m_birthplace = textEdit(this, kBirthplaceId, 512);
    m_birthplace->setToolTip(toQString("籍贯/出生地"));
    m_homePhone = lineEdit(this, kHomePhoneId, 64);
    m_homePhone->setToolTip(toQString("家庭电话"));
    m_postcode = lineEdit(this, kPostcodeId, 32);
    m_postcode->setToolTip(toQString("家庭邮编"));
    m_address = textEdit(this, kAddressId, 128);
    m_address->setToolTip(toQString("家庭地址"));
    m_family = textEdit(this, kFamilyId, 512);
    m_family->setToolTip(toQString("家庭亲属,包括配偶,父母,子女等"));
    // Builds the six birthday boxes from kDateParts; the validator admits digits only, and the
    // event filter lets checkDatePart check the value when focus leaves a box.
    for (size_t i = 0; i < m_dateParts.size(); ++i) {
        auto* e = new QLineEdit(this);
        setResourceId(e, kDateParts[i].id);
        e->setMaxLength(kDateParts[i].maxLength);
        e->setAlignment(Qt::AlignCenter);
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        // Year boxes, with a maximum length of 4, get the wider width; month and day boxes get the
        // narrower one.
        e->setMaximumWidth(kDateParts[i].maxLength == 4 ? 52 : 32);
        e->setToolTip(toQString(kDateParts[i].tip));
        e->installEventFilter(this);
        m_dateParts[i] = e;
    }
    m_pickBirthday = button(this, kPickBirthdayId, "选");
    m_pickBirthday->setToolTip(toQString("从公历/农历日历表中选择生日"));
    m_pickBirthday->setMaximumWidth(28);
    m_starSign = dropDown(this, kStarSignId, "星座");
    m_zodiac = dropDown(this, kZodiacId, "属相");
    m_anniversaries = new CReportListCtrl(this);
    setResourceId(m_anniversaries, kAnniversariesId);
    m_anniversaries->setToolTip(toQString("纪念日(最多支持5个)"));
    m_anniversaries->setSelectionMode(QAbstractItemView::SingleSelection);
    m_anniversaries->EnableColumnDrag(false).EnableHeaderMenu(false);
    // Five columns are set up: the first leads, and the three data columns are followed by a
    // filler.
    CGfxColumnManager& columns = m_anniversaries->CreateColumnManager();
    columns.AddColumn(kColHidden, "", std::nullopt, 0, 0, 0x180);
    columns.AddColumn(kColDate, "日期", std::nullopt, 0, 84, 0x20);
    columns.AddColumn(kColType, "类型", std::nullopt, 0, 56, 0x20);
    columns.AddColumn(kColNote, "说明", std::nullopt, 0, 245, 0x20);
    columns.AddColumn(kColFiller, "", std::nullopt, 0, 70, 0x20);
    const int order[] = {kColHidden, kColDate, kColType, kColNote, kColFiller};
    columns.SetColumnOrder(order);
    m_anniversaries->ApplyColumns();
    m_anniversaries->ModifyGfxStyle(0, 0x211F);
    m_anniversaries->setMinimumHeight(110);
    // The button order is add, delete, modify, view. lockByMode disables the first three by index
    // and leaves view usable.
    const char* const buttonTexts[4][2] = {
        {"+", "新增纪念日"}, {"-", "删除纪念日"}, {"改", "修改纪念日"}, {"V", "查看纪念日"}};
    const int buttonIds[4] = {kAddId, kDeleteId, kModifyId, kViewId};
    for (size_t i = 0; i < 4; ++i) {
        m_anniversaryButtons[i] = button(this, buttonIds[i], buttonTexts[i][0]);
        m_anniversaryButtons[i]->setToolTip(toQString(buttonTexts[i][1]));
        m_anniversaryButtons[i]->setMaximumWidth(28);
    }
    m_idNumber = lineEdit(this, kIdNumberId, 32);
    m_idNumber->setToolTip(toQString("身份证号码"));
    m_marital = dropDown(this, kMaritalId, "婚姻状态");
    // The empty first entry means not set; StoreControls then stores empty text.
    for (const char* s : {"", "未婚", "已婚", "离异无后", "离异有后"})
        m_marital->addItem(toQString(s));
    m_blood = dropDown(this, kBloodId, "血型");
    for (const char* s : {"", "O", "A", "B", "AB"})
        m_blood->addItem(toQString(s));
    m_ethnic = dropDown(this, kEthnicId, "民族");
    m_ethnic->setEditable(true);
    m_other = textEdit(this, kOtherId, 1024);
    m_other->setToolTip(toQString("其它隐私"));

    // Four grid columns of label, field, label, field; wide fields span columns 1 to 3, and only
    // the two field columns stretch.
    auto* grid = new QGridLayout;
    auto label = [this](const char* t) { return new QLabel(toQString(t), this); };
    int r = 0;
    auto* region = new QHBoxLayout;
    region->addWidget(m_country, 1);
    region->addWidget(m_province, 1);
    region->addWidget(m_city, 1);
    grid->addWidget(label("所在地区:"), r, 0);
    grid->addLayout(region, r++, 1, 1, 3);
    grid->addWidget(label("籍贯:"), r, 0);
    grid->addWidget(m_birthplace, r, 1);
    grid->addWidget(label("家庭电话:"), r, 2);
    grid->addWidget(m_homePhone, r++, 3);
    grid->addWidget(label("家庭地址:"), r, 0);
    grid->addWidget(m_address, r, 1);
    grid->addWidget(label("邮编:"), r, 2);
    grid->addWidget(m_postcode, r++, 3);
    grid->addWidget(label("家庭亲属:"), r, 0);
    grid->addWidget(m_family, r++, 1, 1, 3);
    auto* birthday = new QHBoxLayout;
    birthday->addWidget(label("公历"));
    // Places the "农历" label before the fourth box, and uses i % 3 for the unit label, so box 4
    // (lunar month) gets "月".
    for (size_t i = 0; i < 6; ++i) {
        if (i == 3)
            birthday->addWidget(label("农历"));
        birthday->addWidget(m_dateParts[i]);
        birthday->addWidget(label(i % 3 == 0 ? "年" : i % 3 == 1 ? "月" : "日"));
    }
    birthday->addWidget(m_pickBirthday);
    birthday->addStretch();
    grid->addWidget(label("生日:"), r, 0);
    grid->addLayout(birthday, r++, 1, 1, 3);
    grid->addWidget(label("星座:"), r, 0);
    grid->addWidget(m_starSign, r, 1);
    grid->addWidget(label("属相:"), r, 2);
    grid->addWidget(m_zodiac, r++, 3);
    auto* anniversaryButtons = new QVBoxLayout;
    for (QPushButton* b : m_anniversaryButtons)
        anniversaryButtons->addWidget(b);
    anniversaryButtons->addStretch();
    auto* anniversaries = new QHBoxLayout;
    anniversaries->addWidget(m_anniversaries, 1);
    anniversaries->addLayout(anniversaryButtons);
    grid->addWidget(label("纪念日:"), r, 0, Qt::AlignTop);
    grid->addLayout(anniversaries, r++, 1, 1, 3);
    grid->addWidget(label("身份证:"), r, 0);
    grid->addWidget(m_idNumber, r, 1);
    grid->addWidget(label("婚姻:"), r, 2);
    grid->addWidget(m_marital, r++, 3);
    grid->addWidget(label("血型:"), r, 0);
    grid->addWidget(m_blood, r, 1);
    grid->addWidget(label("民族:"), r, 2);
    grid->addWidget(m_ethnic, r++, 3);
    grid->addWidget(label("其它隐私:"), r, 0);
    grid->addWidget(m_other, r++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();

    // textEdited fires only on user typing, not on setText, so loading in OnInitPage does not
    // re-derive values, and OnPickBirthday calls the handlers itself. The solar year is not
    // connected because the star sign uses only month and day.
    connect(m_dateParts[SolarMonth], &QLineEdit::textEdited, this,
            &CPersEditPrivacyDlg::onChangeSolarMonthDay);
    connect(m_dateParts[SolarDay], &QLineEdit::textEdited, this,
            &CPersEditPrivacyDlg::onChangeSolarMonthDay);
    connect(m_dateParts[LunarYear], &QLineEdit::textEdited, this,
            &CPersEditPrivacyDlg::onChangeLunarYear);
    connect(m_pickBirthday, &QPushButton::clicked, this, &CPersEditPrivacyDlg::OnPickBirthday);
    connect(m_anniversaryButtons[0], &QPushButton::clicked, this,
            &CPersEditPrivacyDlg::OnAddAnniversary);
    connect(m_anniversaryButtons[1], &QPushButton::clicked, this,
            &CPersEditPrivacyDlg::OnDeleteAnniversary);
    connect(m_anniversaryButtons[2], &QPushButton::clicked, this,
            &CPersEditPrivacyDlg::OnModifyAnniversary);
    connect(m_anniversaryButtons[3], &QPushButton::clicked, this,
            &CPersEditPrivacyDlg::OnViewAnniversary);
    // A double click below the rows too: the press there has cleared the
    // selection, so the user is asked to select an anniversary.
    connect(m_anniversaries, &CGfxListCtrl::itemDoubleClicked, this,
            &CPersEditPrivacyDlg::OnDblClkAnniversaryList);
}

// Applies the read-only state whenever the base class sets the page's mode.
void CPersEditPrivacyDlg::OnModeSet() {
    lockByMode();
}

// Locks the page only: in edit mode it returns at once, and nothing here unlocks controls locked
// earlier.
void CPersEditPrivacyDlg::lockByMode() {
    if (isEditMode())
        return;
    for (QLineEdit* e : m_dateParts)
        e->setReadOnly(true);
    for (QLineEdit* e : {m_homePhone, m_postcode, m_idNumber})
        e->setReadOnly(true);
    for (QPlainTextEdit* e : {m_address, m_family, m_other})
        e->setReadOnly(true);
    // The birthplace is disabled, not only read-only.
    m_birthplace->setEnabled(false);
    m_pickBirthday->setEnabled(false);
    for (size_t i = 0; i < 3; ++i)
        m_anniversaryButtons[i]->setEnabled(false);
    for (QComboBox* b :
         {m_zodiac, m_starSign, m_country, m_province, m_city, m_marital, m_blood, m_ethnic})
        b->setEnabled(false);
}

// Fills the zodiac, star sign and ethnic lists and the region boxes before selecting stored
// values, because selectExactOrInsert looks values up in those lists. Each list starts with an
// empty entry, which the derive handlers fall back to.
void CPersEditPrivacyDlg::OnInitPage() {
    m_zodiac->addItem(QString());
    for (const char* z : zodiacNames())
        m_zodiac->addItem(toQString(z));
    m_starSign->addItem(QString());
    for (const char* s : starSignNames())
        m_starSign->addItem(toQString(s));
    m_ethnic->addItem(QString());
    std::vector<std::string> groups = ethnicGroups();
    sortInTextOrder(groups);
    for (const std::string& g : groups)
        m_ethnic->addItem(toQString(g));
    m_regions->fill(fillsDefaults());

    // A stored value that is not in a list is selected by inserting it, so unusual stored text is
    // not lost.
    if (!field(PF_ZODIAC).empty())
        selectExactOrInsert(m_zodiac, field(PF_ZODIAC));
    if (!field(PF_STAR_SIGN).empty())
        selectExactOrInsert(m_starSign, field(PF_STAR_SIGN));
    m_regions->select(field(PF_COUNTRY), field(PF_PROVINCE), field(PF_CITY));
    if (!field(PF_ETHNIC_GROUP).empty())
        selectExactOrInsert(m_ethnic, field(PF_ETHNIC_GROUP));
    else
        m_ethnic->setCurrentIndex(0);
    if (!field(PF_BLOOD_TYPE).empty())
        selectExactOrInsert(m_blood, field(PF_BLOOD_TYPE));
    if (!field(PF_MARITAL_STATUS).empty())
        selectExactOrInsert(m_marital, field(PF_MARITAL_STATUS));

    // Kept so StoreControls can tell whether the user changed the birthday; if nothing changed,
    // the stored PF_BIRTHDAY text is left exactly as loaded.
    m_shownBirthday = parseBirthday(field(PF_BIRTHDAY));
    const BirthdayParts& parts = m_shownBirthday;
    const std::string* texts[6] = {&parts.solarYear, &parts.solarMonth, &parts.solarDay,
                                   &parts.lunarYear, &parts.lunarMonth, &parts.lunarDay};
    for (size_t i = 0; i < 6; ++i)
        setTextOf(m_dateParts[i], *texts[i]);
    // The zodiac and star sign are derived only when their stored fields are empty; a stored value
    // wins even if it disagrees with the birthday.
    if (field(PF_ZODIAC).empty() && !parts.lunarYear.empty())
        selectExactOrInsert(m_zodiac, zodiacOfLunarYear(number(parts.lunarYear)));
    if (field(PF_STAR_SIGN).empty() && !parts.solarMonth.empty() && !parts.solarDay.empty())
        selectExactOrInsert(m_starSign,
                            starSignOf(number(parts.solarMonth), number(parts.solarDay)));

    // Each stored anniversary is appended as a row in stored order.
    for (const Anniversary& a : parseAnniversaries(field(PF_ANNIVERSARIES)))
        setAnniversaryRow(m_anniversaries->InsertRow(m_anniversaries->GetRowCount(), 0), a.date,
                          a.type, a.note);

    setTextOf(m_birthplace, field(PF_BIRTHPLACE));
    // The home phone is a list field, loaded with setListTextOf and stored with the matching
    // takeListTextOf.
    setListTextOf(m_homePhone, field(PF_HOME_PHONE));
    setTextOf(m_postcode, field(PF_HOME_POSTCODE));
    setTextOf(m_address, field(PF_HOME_ADDRESS));
    setTextOf(m_family, field(PF_FAMILY));
    setTextOf(m_idNumber, field(PF_ID_NUMBER));
    setTextOf(m_other, field(PF_OTHER_PRIVATE));
}

// Writes every owned field from its control. The birthday is recomposed only when the six boxes
// differ from m_shownBirthday, and the anniversaries are rebuilt from the rows in row order.
void CPersEditPrivacyDlg::StoreControls() {
    field(PF_ZODIAC) = textOf(m_zodiac);
    field(PF_STAR_SIGN) = textOf(m_starSign);
    field(PF_COUNTRY) = textOf(m_country);
    field(PF_PROVINCE) = textOf(m_province);
    field(PF_CITY) = textOf(m_city);
    field(PF_MARITAL_STATUS) = textOf(m_marital);
    field(PF_BLOOD_TYPE) = textOf(m_blood);
    field(PF_ETHNIC_GROUP) = textOf(m_ethnic);
    const BirthdayParts parts{textOf(m_dateParts[0]), textOf(m_dateParts[1]),
                              textOf(m_dateParts[2]), textOf(m_dateParts[3]),
                              textOf(m_dateParts[4]), textOf(m_dateParts[5])};
    // For example, if the boxes still read 1980, 5, 3 and the lunar boxes are unchanged,
    // PF_BIRTHDAY keeps its original text even if composeBirthday would format it differently.
    if (parts != m_shownBirthday)
        field(PF_BIRTHDAY) = composeBirthday(parts);
    std::vector<Anniversary> items;
    for (int row = 0; row < m_anniversaries->GetRowCount(); ++row)
        items.push_back({m_anniversaries->GetItemText(row, kColDate),
                         m_anniversaries->GetItemText(row, kColType),
                         m_anniversaries->GetItemText(row, kColNote)});
    field(PF_ANNIVERSARIES) = joinAnniversaries(items);
    field(PF_BIRTHPLACE) = textOf(m_birthplace);
    takeListTextOf(m_homePhone, field(PF_HOME_PHONE));
    field(PF_HOME_POSTCODE) = textOf(m_postcode);
    field(PF_HOME_ADDRESS) = textOf(m_address);
    field(PF_FAMILY) = textOf(m_family);
    field(PF_ID_NUMBER) = textOf(m_idNumber);
    field(PF_OTHER_PRIVATE) = textOf(m_other);
}

// With the month or day missing, the star sign drops to the empty first entry. Otherwise the
// derived name is looked up exactly; findText gives -1 for a name not in the list, and std::max
// maps that to entry 0. No range check is made here, so an out-of-range month such as 13 still
// goes to starSignOf.
void CPersEditPrivacyDlg::onChangeSolarMonthDay() {
    const int month = number(textOf(m_dateParts[SolarMonth])),
              day = number(textOf(m_dateParts[SolarDay]));
    if (month < 1 || day < 1) {
        m_starSign->setCurrentIndex(0);
        return;
    }
    m_starSign->setCurrentIndex(
        std::max(0, m_starSign->findText(toQString(starSignOf(month, day)),
                                         Qt::MatchExactly | Qt::MatchCaseSensitive)));
}

// Years below 1901 (including empty text, which gives -1) clear the zodiac. 1901 matches the lower
// bound of the lunar year rule, but no upper bound is applied here.
void CPersEditPrivacyDlg::onChangeLunarYear() {
    const int year = number(textOf(m_dateParts[LunarYear]));
    if (year < 1901) {
        m_zodiac->setCurrentIndex(0);
        return;
    }
    m_zodiac->setCurrentIndex(
        std::max(0, m_zodiac->findText(toQString(zodiacOfLunarYear(year)),
                                       Qt::MatchExactly | Qt::MatchCaseSensitive)));
}

// Only the birthday boxes install this filter, so any QLineEdit seen here is one of them. The
// event is always passed on to the base class, so the check never blocks the focus change.
bool CPersEditPrivacyDlg::eventFilter(QObject* watched, QEvent* event) {
    if (leavesTheBox(event))
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            checkDatePart(edit);
    return CEditPage::eventFilter(watched, event);
}

// Finds the box's rule by matching it against m_dateParts. Empty text is accepted. For example,
// "2051" in the solar year box exceeds 2050, so the year message is shown, but the text is kept
// and saved as typed.
void CPersEditPrivacyDlg::checkDatePart(QLineEdit* edit) {
    for (size_t i = 0; i < 6; ++i) {
        if (m_dateParts[i] != edit)
            continue;
        const std::string text = textOf(edit);
        if (text.empty())
            return;
        const int value = number(text);
        // The value stays as typed: the page saves it all the same.
        if (value < kDateParts[i].low || value > kDateParts[i].high)
            showMessageBox(kDateParts[i].message, m_context.appTitle, msgbox::Icon::None,
                           msgbox::Buttons::Ok, 0, this);
        return;
    }
}

// A cancelled calendar changes nothing. On OK all six boxes are overwritten, even ones the user
// had left empty.
void CPersEditPrivacyDlg::OnPickBirthday() {
    CCalendarDlg calendar(this);
    if (calendar.DoModal() != QDialog::Accepted)
        return;
    const int values[6] = {calendar.m_solarYear, calendar.m_solarMonth, calendar.m_solarDay,
                           calendar.m_lunarYear, calendar.m_lunarMonth, calendar.m_lunarDay};
    for (size_t i = 0; i < 6; ++i)
        m_dateParts[i]->setText(QString::number(values[i]));
    // setText does not emit textEdited, so the zodiac and star sign are re-derived here by hand.
    onChangeLunarYear();
    onChangeSolarMonthDay();
}

// Fills the three data columns of an existing row; the caller inserts or chooses the row.
void CPersEditPrivacyDlg::setAnniversaryRow(int row, const std::string& date,
                                            const std::string& type, const std::string& note) {
    m_anniversaries->SetItemText(row, kColDate, date);
    m_anniversaries->SetItemText(row, kColType, type);
    m_anniversaries->SetItemText(row, kColNote, note);
}

// Returns the first row other than except whose date equals date, comparing GBK text without case,
// or -1 if there is none; pass -1 as except to check every row.
int CPersEditPrivacyDlg::findAnniversary(const std::string& date, int except) const {
    for (int row = 0; row < m_anniversaries->GetRowCount(); ++row)
        if (row != except && gbk::equalsNoCase(m_anniversaries->GetItemText(row, kColDate), date))
            return row;
    return -1;
}

// The kMaxAnniversaries limit is checked before the dialog opens. The dialog opens in mode 0, and
// a date already in the list is rejected after the dialog closes, so the entry just made is
// discarded.
void CPersEditPrivacyDlg::OnAddAnniversary() {
    if (m_anniversaries->GetRowCount() >= kMaxAnniversaries) {
        showMessageBox("本版本只允许5个纪念日,请先删除无用的纪念日后再增加.", "提示",
                       msgbox::Icon::None, msgbox::Buttons::Ok, 0, this);
        return;
    }
    CAnniversaryDlg dlg(this);
    dlg.m_nMode = 0;
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    if (findAnniversary(dlg.m_strDate, -1) >= 0) {
        showMessageBox("该纪念日已经存在,不能重复增加!", "提示", msgbox::Icon::Warning,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    setAnniversaryRow(m_anniversaries->InsertRow(m_anniversaries->GetRowCount(), 0), dlg.m_strDate,
                      dlg.m_strType, dlg.m_strNote);
}

// Acts on the first selected row. The confirmation shows the row's date, type and note and
// defaults to No, so only an explicit Yes deletes it.
void CPersEditPrivacyDlg::OnDeleteAnniversary() {
    const int row = m_anniversaries->FirstSelectedRow();
    if (row < 0) {
        showMessageBox("请选中需要删除的纪念日.", "提示", msgbox::Icon::None, msgbox::Buttons::Ok,
                       0, this);
        return;
    }
    const std::string question =
        "你确信要删除纪念日吗(Y/N)?\n[日期:" + m_anniversaries->GetItemText(row, kColDate) + "(" +
        m_anniversaries->GetItemText(row, kColType) +
        ")]\n[说明:" + m_anniversaries->GetItemText(row, kColNote) + "]";
    if (showMessageBox(question, "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
                       msgbox::IdNo, this) == msgbox::IdYes)
        m_anniversaries->DeleteRow(row);
}

// Opens the dialog in mode 1 with the row's values. The duplicate check skips the row itself, so
// keeping the same date passes, while moving to another row's date is refused and the edit is
// dropped.
void CPersEditPrivacyDlg::OnModifyAnniversary() {
    const int row = m_anniversaries->FirstSelectedRow();
    if (row < 0) {
        showMessageBox("请选中需要修改的纪念日.", "提示", msgbox::Icon::None, msgbox::Buttons::Ok,
                       0, this);
        return;
    }
    CAnniversaryDlg dlg(this);
    dlg.m_nMode = 1;
    dlg.m_strDate = m_anniversaries->GetItemText(row, kColDate);
    dlg.m_strType = m_anniversaries->GetItemText(row, kColType);
    dlg.m_strNote = m_anniversaries->GetItemText(row, kColNote);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    if (findAnniversary(dlg.m_strDate, row) >= 0) {
        showMessageBox("该纪念日已经存在,不能重复增加!", "提示", msgbox::Icon::Warning,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    setAnniversaryRow(row, dlg.m_strDate, dlg.m_strType, dlg.m_strNote);
}

// Opens the dialog in mode 2 with the row's values and ignores its result, so the row never
// changes here. The view button stays enabled by lockByMode.
void CPersEditPrivacyDlg::OnViewAnniversary() {
    const int row = m_anniversaries->FirstSelectedRow();
    if (row < 0) {
        showMessageBox("请选中需要查看的纪念日.", "提示", msgbox::Icon::None, msgbox::Buttons::Ok,
                       0, this);
        return;
    }
    CAnniversaryDlg dlg(this);
    dlg.m_nMode = 2;
    dlg.m_strDate = m_anniversaries->GetItemText(row, kColDate);
    dlg.m_strType = m_anniversaries->GetItemText(row, kColType);
    dlg.m_strNote = m_anniversaries->GetItemText(row, kColNote);
    dlg.DoModal();
}

// When the page's m_nMode is 2, a double click opens the modify dialog; otherwise it opens the
// view dialog. Either one reports when no row is selected.
void CPersEditPrivacyDlg::OnDblClkAnniversaryList() {
    if (m_nMode == 2)
        OnModifyAnniversary();
    else
        OnViewAnniversary();
}
