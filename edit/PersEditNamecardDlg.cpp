/*
 * The name-card page of a personal card. Its controls are built once in the constructor.
 * OnInitPage copies the card's fields into them, seeds the department, position and title boxes
 * from every card of list 0, and locks the controls outside edit mode. StoreControls writes
 * everything back and, for a newly chosen photo, copies its bytes into the photo folder.
 * refreshEdits and updateFieldsFromEdits move only the plain edits between fields and controls, so
 * handlers call updateFieldsFromEdits, change fields, then call refreshEdits. A stored photo is
 * read in the background, with stale results dropped by request number; a newly chosen one is read
 * under a progress dialog.
 */
#include "edit/PersEditNamecardDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "data/DataHelpers.h"
#include "data/ValueList.h"
#include "edit/CardAccess.h"
#include "edit/CardFieldIds.h"
#include "edit/CardImportSheet.h"
#include "edit/EditCommon.h"
#include "edit/EditResource.h"
#include "edit/NamecardCommon.h"
#include "edit/NamecardControls.h"
#include "edit/PhotoFiles.h"
#include "edit/PreviewFileDialog.h"
#include "edit/ValueListEditor.h"
#include "lists/AutoCompleteCombo.h"
#include "platform/PrivateFiles.h"
#include "platform/RegularFile.h"
#include "platform/qt/BackgroundTask.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/PictureFile.h"
#include "platform/qt/PictureReader.h"
#include "platform/qt/ResourceId.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fs = std::filesystem;
using namespace namecard;

namespace {

// Messages for the mobile list editor, laid out like kEmailTexts and kImTexts.
const ValueListTexts kMobileTexts = {"增加移动电话",
                                     "修改移动电话",
                                     "移动电话",
                                     2,
                                     ListRows::Numbers,
                                     "该手机号已经存在,不能重复增加!",
                                     "该[手机号]已经存在,不能重复增加!",
                                     "请选中需要删除的手机号!",
                                     "请选中需要修改的手机号!",
                                     "请选中需要下移的手机号!"};

// "复制单位名片信息": the company card's fields this card takes.
const CardCopyRule kCopyFromCompany[] = {
    {PF_CARD_ADDRESS, UF_ADDRESS, CopyHow::Replace},
    {PF_CARD_POSTCODE, UF_POSTCODE, CopyHow::Replace},
    {PF_FAX, UF_FAX, CopyHow::Replace},
    {PF_PHONE, UF_PHONE, CopyHow::Replace},
    {PF_WEBSITE, UF_WEBSITE, CopyHow::Replace},
    {PF_EMAIL, UF_EMAIL, CopyHow::MergeList},
    {PF_MOBILE, UF_MOBILE, CopyHow::MergeNumbers},
    {PF_IM, UF_IM, CopyHow::MergeList},
};

// Draws the page's photo in the frame of the photo group.
class CPhotoView : public QWidget {
public:
    // Holds a reference to the page's image rather than a copy, so the page changes m_photo and
    // calls update. The view must not outlive that image.
    CPhotoView(QWidget* parent, const QImage& photo) : QWidget(parent), m_photo(photo) {
        setMinimumSize(100, 120);
    }

protected:
    // A null image, whether there is no photo or it could not be read, leaves the frame blank.
    // Otherwise fitPictureRect decides where the image is drawn inside the widget.
    void paintEvent(QPaintEvent*) override {
        if (m_photo.isNull())
            return;
        QPainter painter(this);
        painter.drawImage(fitPictureRect(rect(), m_photo.size()), m_photo);
    }

private:
    const QImage& m_photo;
};

} // namespace

// Every control exists once the constructor returns; what the controls hold is set only in
// OnInitPage.
CPersEditNamecardDlg::CPersEditNamecardDlg(const EditContext& context, QWidget* parent)
    : CEditPage("名片信息", IDD_PERS_NAMECARD,
                {PF_NAME, PF_COMPANY, PF_DEPARTMENT, PF_POSITION, PF_CARD_ADDRESS, PF_CARD_POSTCODE,
                 PF_PHONE, PF_FAX, PF_MOBILE, PF_EMAIL, PF_WEBSITE, PF_SEX, PF_TITLE, PF_PHOTO,
                 PF_ALIAS, PF_OTHER_TITLES, PF_IM},
                parent),
      m_context(context) {
    buildControls();
}

CPersEditNamecardDlg::~CPersEditNamecardDlg() {
    // Reset in the destructor body, while m_photo and m_photoView, which the reader's callbacks
    // touch, still exist.
    m_photoReader.reset();
}

void CPersEditNamecardDlg::buildControls() {
    // Two grids side by side with equal stretch. The left one holds name, company and titles with
    // the photo group below them; the right one holds phones, the lists, the website and the card
    // address.
    auto* columns = new QHBoxLayout(this);
    auto* left = new QGridLayout;
    auto* right = new QGridLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    m_name = lineEdit(this, IDC_PN_NAME, 128);
    m_name->installEventFilter(this);
    m_alias = lineEdit(this, IDC_PN_ALIAS, 256);
    m_sex = new QComboBox(this);
    setResourceId(m_sex, IDC_PN_SEX);
    m_sex->addItems({QString(), toQString("男"), toQString("女")});
    takeDesktopComboKeys(m_sex);
    m_company = lineEdit(this, IDC_PN_COMPANY, 256);
    auto* companyPick = button(this, IDC_PN_COMPANY_PICK, "选");
    auto* copyCompany = button(this, IDC_PN_COPY_COMPANY, "复制单位名片信息");
    m_department = makeSortedCombo(this, IDC_PN_DEPARTMENT, kDepartmentItems);
    m_position = makeSortedCombo(this, IDC_PN_POSITION, kPositionItems);
    m_title = makeSortedCombo(this, IDC_PN_TITLE, kTitleItems);
    m_otherTitles = textEdit(this, IDC_PN_OTHER_TITLES, 256);
    auto* titlesPick = button(this, IDC_PN_OTHER_TITLES_PICK, "选");

    int row = 0;
    left->addWidget(label(this, "姓名"), row, 0);
    left->addWidget(m_name, row, 1);
    // The sex box carries its caption, as every other box on the page does.
    auto* sexRow = new QHBoxLayout;
    auto* sexCaption = label(this, "性别");
    sexCaption->setBuddy(m_sex);
    sexRow->addWidget(sexCaption);
    sexRow->addWidget(m_sex);
    // row advances only with the last widget of a row, so the sex box shares the name's row, in
    // column 2.
    left->addLayout(sexRow, row++, 2);
    left->addWidget(label(this, "别名"), row, 0);
    left->addWidget(m_alias, row++, 1, 1, 2);
    left->addWidget(label(this, "单位"), row, 0);
    left->addWidget(m_company, row, 1);
    left->addWidget(companyPick, row++, 2);
    // The copy button gets its own row under the company, spanning columns 1 and 2.
    left->addWidget(copyCompany, row++, 1, 1, 2);
    left->addWidget(label(this, "部门"), row, 0);
    left->addWidget(m_department, row++, 1, 1, 2);
    left->addWidget(label(this, "职务"), row, 0);
    left->addWidget(m_position, row++, 1, 1, 2);
    left->addWidget(label(this, "职称"), row, 0);
    left->addWidget(m_title, row++, 1, 1, 2);
    left->addWidget(label(this, "其它头衔"), row, 0);
    left->addWidget(m_otherTitles, row, 1);
    left->addWidget(titlesPick, row++, 2);

    auto* photoGroup = new QGroupBox(toQString("照片"), this);
    setResourceId(photoGroup, IDC_PN_PHOTO_GROUP);
    auto* photoLayout = new QHBoxLayout(photoGroup);
    // The view shares m_photo by reference, so refreshPhoto and choosePhotoFile only have to call
    // update on it.
    m_photoView = new CPhotoView(photoGroup, m_photo);
    photoLayout->addWidget(m_photoView, 1);
    auto* photoButtons = new QVBoxLayout;
    auto* photoAdd = button(photoGroup, IDC_PN_PHOTO_ADD, "+");
    auto* photoRemove = button(photoGroup, IDC_PN_PHOTO_REMOVE, "-");
    auto* photoPreview = button(photoGroup, IDC_PN_PHOTO_PREVIEW, ">");
    auto* photoRestore = button(photoGroup, IDC_PN_PHOTO_RESTORE, "R");
    for (QPushButton* b : {photoAdd, photoRemove, photoPreview, photoRestore}) {
        b->setMaximumWidth(28);
        photoButtons->addWidget(b);
    }
    photoLayout->addLayout(photoButtons);
    // The photo group spans all three columns of the row after the other titles.
    left->addWidget(photoGroup, row++, 0, 1, 3);

    row = 0;
    m_mobiles = listWithButtons(
        this, right, row++, "移动电话", IDC_PN_MOBILES,
        {IDC_PN_MOBILE_ADD, IDC_PN_MOBILE_DEL, IDC_PN_MOBILE_MOD, IDC_PN_MOBILE_DOWN}, kMobileTexts,
        m_context, m_nMode);
    // Phone, fax and website are plain edits on the page, but refreshEdits and
    // updateFieldsFromEdits pass them through the list-text helpers rather than copying text as
    // is.
    m_phone = textEdit(this, IDC_PN_PHONE, 128);
    right->addWidget(label(this, "固定电话"), row, 0);
    right->addWidget(m_phone, row++, 1, 1, 2);
    m_fax = lineEdit(this, IDC_PN_FAX, 128);
    right->addWidget(label(this, "传真"), row, 0);
    right->addWidget(m_fax, row++, 1, 1, 2);
    m_emails =
        listWithButtons(this, right, row++, "电子邮件", IDC_PN_EMAILS,
                        {IDC_PN_EMAIL_ADD, IDC_PN_EMAIL_DEL, IDC_PN_EMAIL_MOD, IDC_PN_EMAIL_DOWN},
                        kEmailTexts, m_context, m_nMode);
    m_ims = listWithButtons(this, right, row++, "即时通信", IDC_PN_IMS,
                            {IDC_PN_IM_ADD, IDC_PN_IM_DEL, IDC_PN_IM_MOD, IDC_PN_IM_DOWN}, kImTexts,
                            m_context, m_nMode);
    m_website = lineEdit(this, IDC_PN_WEBSITE, 128);
    right->addWidget(label(this, "网址"), row, 0);
    right->addWidget(m_website, row++, 1, 1, 2);
    m_address = textEdit(this, IDC_PN_ADDRESS, 512);
    right->addWidget(label(this, "名片地址"), row, 0);
    right->addWidget(m_address, row++, 1, 1, 2);
    m_postcode = lineEdit(this, IDC_PN_POSTCODE, 128);
    right->addWidget(label(this, "名片邮编"), row, 0);
    right->addWidget(m_postcode, row++, 1, 1, 2);

    // Both pick buttons open the same chooser. The flag decides whether the company is replaced or
    // the other titles are extended.
    connect(companyPick, &QPushButton::clicked, this, [this] { onPickCompany(false); });
    connect(titlesPick, &QPushButton::clicked, this, [this] { onPickCompany(true); });
    connect(copyCompany, &QPushButton::clicked, this, &CPersEditNamecardDlg::onCopyCompany);
    connect(photoAdd, &QPushButton::clicked, this, &CPersEditNamecardDlg::onChoosePhoto);
    connect(photoRemove, &QPushButton::clicked, this, &CPersEditNamecardDlg::removePhoto);
    connect(photoRestore, &QPushButton::clicked, this, &CPersEditNamecardDlg::restorePhoto);
    connect(photoPreview, &QPushButton::clicked, this, &CPersEditNamecardDlg::onPreviewPhoto);
}

void CPersEditNamecardDlg::refreshEdits() {
    // Only these edits are copied. The combos, sex, list editors and photo are set in OnInitPage
    // and read back in StoreControls, so a handler that calls this never resets them.
    setTextOf(m_address, field(PF_CARD_ADDRESS));
    setListTextOf(m_fax, field(PF_FAX));
    setTextOf(m_name, field(PF_NAME));
    setListTextOf(m_phone, field(PF_PHONE));
    setListTextOf(m_website, field(PF_WEBSITE));
    setTextOf(m_postcode, field(PF_CARD_POSTCODE));
    setTextOf(m_alias, field(PF_ALIAS));
    setTextOf(m_otherTitles, field(PF_OTHER_TITLES));
    setTextOf(m_company, field(PF_COMPANY));
}

void CPersEditNamecardDlg::updateFieldsFromEdits() {
    // The mirror of refreshEdits, field by field. Typed text reaches these fields only through
    // this method or StoreControls.
    field(PF_CARD_ADDRESS) = textOf(m_address);
    takeListTextOf(m_fax, field(PF_FAX));
    field(PF_NAME) = textOf(m_name);
    takeListTextOf(m_phone, field(PF_PHONE));
    takeListTextOf(m_website, field(PF_WEBSITE));
    field(PF_CARD_POSTCODE) = textOf(m_postcode);
    field(PF_ALIAS) = textOf(m_alias);
    field(PF_OTHER_TITLES) = textOf(m_otherTitles);
    field(PF_COMPANY) = textOf(m_company);
}

void CPersEditNamecardDlg::OnInitPage() {
    refreshEdits();
    // Mode 4 clears the name in both the box and the field and makes the box read-only, and locks
    // nothing else. When isEditMode is false, every control listed is locked.
    if (m_nMode == 4) {
        m_name->clear();
        field(PF_NAME).clear();
        m_name->setReadOnly(true);
    } else if (!isEditMode()) {
        lockControls(this, {IDC_PN_MOBILE_ADD,    IDC_PN_MOBILE_DEL,
                            IDC_PN_MOBILE_MOD,    IDC_PN_MOBILE_DOWN,
                            IDC_PN_EMAIL_ADD,     IDC_PN_EMAIL_DEL,
                            IDC_PN_EMAIL_MOD,     IDC_PN_EMAIL_DOWN,
                            IDC_PN_IM_ADD,        IDC_PN_IM_DEL,
                            IDC_PN_IM_MOD,        IDC_PN_IM_DOWN,
                            IDC_PN_COMPANY_PICK,  IDC_PN_OTHER_TITLES_PICK,
                            IDC_PN_PHOTO_ADD,     IDC_PN_PHOTO_REMOVE,
                            IDC_PN_PHOTO_PREVIEW, IDC_PN_PHOTO_RESTORE,
                            IDC_PN_COPY_COMPANY,  IDC_PN_NAME,
                            IDC_PN_ALIAS,         IDC_PN_OTHER_TITLES,
                            IDC_PN_COMPANY,       IDC_PN_PHONE,
                            IDC_PN_FAX,           IDC_PN_WEBSITE,
                            IDC_PN_ADDRESS,       IDC_PN_POSTCODE,
                            IDC_PN_SEX,           IDC_PN_DEPARTMENT,
                            IDC_PN_POSITION,      IDC_PN_TITLE});
    }

    // Seeding comes after any locking, so read-only or disabled boxes still get their items. Each
    // card of list 0 offers its position, department and title. ComboSeed drops empty and repeated
    // texts, and apply puts later cards' texts above earlier ones.
    ComboSeed positions(m_position), departments(m_department), titles(m_title);
    for (int i = 0, n = m_context.cardCount(0); i < n; ++i) {
        positions.add(m_context.cardField(0, i, PF_POSITION));
        departments.add(m_context.cardField(0, i, PF_DEPARTMENT));
        titles.add(m_context.cardField(0, i, PF_TITLE));
    }
    positions.apply();
    departments.apply();
    titles.apply();
    // Run after apply, so a value that matches a card's text selects that item instead of
    // inserting a second copy.
    selectOwnValue(m_position, field(PF_POSITION));
    selectOwnValue(m_department, field(PF_DEPARTMENT));
    selectOwnValue(m_title, field(PF_TITLE));

    const std::string& sex = field(PF_SEX);
    // "1" selects the second item and "2" the third; anything else, empty included, selects the
    // empty first item.
    m_sex->setCurrentIndex(sex == "1" ? 1 : sex == "2" ? 2 : 0);

    m_mobiles->load(field(PF_MOBILE));
    m_emails->load(field(PF_EMAIL));
    m_ims->load(field(PF_IM));
    // The photo is read last and in the background, so its image can arrive after the page is
    // shown.
    refreshPhoto();

    // Without company cards to choose from the pick buttons have nothing to do.
    if (!m_picker || !m_picker->unit) {
        // With no picker, or one without a unit card list, both pick buttons are disabled;
        // onPickCompany checks the same condition.
        for (int id : {IDC_PN_COMPANY_PICK, IDC_PN_OTHER_TITLES_PICK})
            findByResourceId<QWidget>(this, id)->setEnabled(false);
    }
    // Tooltips are set by resource id, and an id with no widget is skipped.
    setToolTips(
        this,
        {{IDC_PN_NAME, "姓名"},
         {IDC_PN_ALIAS, "别名,如外文名等"},
         {IDC_PN_SEX, "性别"},
         {IDC_PN_COMPANY, "所属单位名称"},
         {IDC_PN_DEPARTMENT, "工作部门(下拉框中备选项来自于已有个人/单位名片的部门汇总)"},
         {IDC_PN_POSITION, "工作职务,包括岗位(下拉框中备选项来自于已有个人/单位名片的职务汇总)"},
         {IDC_PN_TITLE, "职称,如博士,高工等(下拉框中备选项来自于已有个人/单位名片的职称汇总)"},
         {IDC_PN_OTHER_TITLES, "其它头衔,多个时用空格或回车分隔"},
         {IDC_PN_MOBILES, "移动电话,为方便阅读可在号码中增加分隔符,如1390-139-1390"},
         {IDC_PN_PHONE, "固定电话,多个时用空格或回车分隔"},
         {IDC_PN_FAX, "传真,多个时用空格分隔"},
         {IDC_PN_EMAILS, "电子邮件"},
         {IDC_PN_IMS, "即时通信"},
         {IDC_PN_WEBSITE, "网址,多个时用空格分隔"},
         {IDC_PN_ADDRESS, "名片地址"},
         {IDC_PN_POSTCODE, "名片邮编"},
         {IDC_PN_COMPANY_PICK, "从所有单位名片中查找并选择"},
         {IDC_PN_OTHER_TITLES_PICK, "从所有单位名片中查找并选择"},
         {IDC_PN_COPY_COMPANY, "根据单位名称,从单位名片中查找并复制该名片信息"},
         {IDC_PN_PHOTO_ADD, "从图片文件选择照片(只支持单张照片,新照片将覆盖旧照片)"},
         {IDC_PN_PHOTO_REMOVE, "删除照片"},
         {IDC_PN_PHOTO_PREVIEW, "预览照片"},
         {IDC_PN_PHOTO_RESTORE, "取消修改,恢复为修改前状态"},
         {IDC_PN_MOBILE_ADD, "新增移动电话"},
         {IDC_PN_MOBILE_DEL, "删除当前选中的移动电话"},
         {IDC_PN_MOBILE_MOD, "修改当前选中的移动电话"},
         {IDC_PN_MOBILE_DOWN, "下移当前选中的移动电话"},
         {IDC_PN_EMAIL_ADD, "新增电子邮件"},
         {IDC_PN_EMAIL_DEL, "删除当前选中的电子邮件"},
         {IDC_PN_EMAIL_MOD, "修改当前选中的电子邮件"},
         {IDC_PN_EMAIL_DOWN, "下移当前选中的电子邮件"},
         {IDC_PN_IM_ADD, "新增即时通信"},
         {IDC_PN_IM_DEL, "删除当前选中的即时通信"},
         {IDC_PN_IM_MOD, "修改当前选中的即时通信"},
         {IDC_PN_IM_DOWN, "下移当前选中的即时通信"}});
}

void CPersEditNamecardDlg::StoreControls() {
    updateFieldsFromEdits();
    // Combo texts are trimmed before they are stored.
    field(PF_POSITION) = gbk::trim(textOf(m_position));
    field(PF_DEPARTMENT) = gbk::trim(textOf(m_department));
    field(PF_TITLE) = gbk::trim(textOf(m_title));
    const int sex = m_sex->currentIndex();
    // The reverse of the mapping in OnInitPage: index 0, or -1 with nothing selected, stores an
    // empty text.
    field(PF_SEX) = sex == 1 ? "1" : sex == 2 ? "2" : "";
    field(PF_MOBILE) = m_mobiles->store();
    field(PF_EMAIL) = m_emails->store();
    field(PF_IM) = m_ims->store();

    // PhotoStored keeps the field as it was loaded. PhotoChosen may copy the chosen bytes into the
    // photo folder. Any other state, as after removePhoto, empties the field.
    switch (m_photoState) {
    case PhotoStored: break;
    case PhotoChosen: {
        const fs::path folder = m_context.photoFolder;
        // resolveInFolder gives the path of the stored name inside the photo folder, when that
        // name resolves.
        const auto stored = resolveInFolder(folder, field(PF_PHOTO));
        // The very file only: names that differ in letter case, or in
        // characters the GBK text of a path would turn into "?", are other files.
        if (stored && *stored == m_chosenPath)
            break;
        // A chosen file that could not be drawn clears the photo instead of copying bytes that
        // show nothing.
        if (!pictureShown()) {
            field(PF_PHOTO).clear();
            break;
        }
        // The new file name is built from the trimmed name, a date text and the chosen file's
        // extension without its dot.
        const std::string name =
            photoCopyName(gbk::trim(field(PF_NAME)), getDateText(4), m_chosenExt);
        const fs::path target = folder / pathFromGbk(name);
        // The bytes written are the ones read when the file was chosen, not the file as it is now.
        // An empty photo folder or a failed write leaves the field as it was and shows the target
        // path in a warning.
        if (!folder.empty() && privatefiles::writeNewFile(target, m_chosenBytes)) {
            field(PF_PHOTO) = name;
        } else {
            showMessageBox("将当前图片文件复制为[" + gbkFromPath(target) +
                               "]时出错,请核对后再操作!",
                           "提示", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, this);
        }
        break;
    }
    default: field(PF_PHOTO).clear(); break;
    }
}

bool CPersEditNamecardDlg::eventFilter(QObject* watched, QEvent* event) {
    // A popup over the name (its context menu) leaves the name where it is:
    // only a real move of the focus leaves it.
    if (watched == m_name && leavesTheBox(event))
        onNameLeft();
    // The base class still gets every event, this one included.
    return CEditPage::eventFilter(watched, event);
}

void CPersEditNamecardDlg::onNameLeft() {
    // Only modes 1 to 3 react. Mode 3 gets the trim below but no duplicate check.
    if (m_nMode < 1 || m_nMode > 3)
        return;
    updateFieldsFromEdits();
    // The trimmed name goes back into the box through refreshEdits, so leading and trailing blanks
    // vanish as soon as the focus leaves.
    field(PF_NAME) = gbk::trim(field(PF_NAME));
    refreshEdits();
    const std::string& name = field(PF_NAME);
    if (m_nMode > 2 || name.empty())
        return;
    // In mode 2 a name equal to the loaded one, ignoring case, is the card itself and is not
    // reported.
    if (m_nMode == 2 && gbk::equalsNoCase(name, m_loadedName))
        return;
    // A name already used on a card of list 0 brings only a notice; the name stays as it is.
    if (m_context.findCardByName(0, name) >= 0)
        showMessageBox("个人名片姓名[" + name + "]已存在,请确认该名片是否为重名名片!", "提示",
                       msgbox::Icon::Information, msgbox::Buttons::Ok, 0, this);
}

void CPersEditNamecardDlg::onPickCompany(bool otherTitles) {
    if (!m_picker || !m_picker->unit)
        return;
    CUnitCardList& cards = *m_picker->unit;
    // An empty optional means the chooser closed without a choice, and the method returns
    // silently. An empty set of choices is reported further down.
    const auto chosen = pickUnitCards("请选择:单位名片", cards, m_picker->sources, window());
    if (!chosen)
        return;
    // Typed text is copied into the fields first; otherwise refreshEdits at the end would put the
    // old field values back.
    updateFieldsFromEdits();
    if (chosen->empty()) {
        showMessageBox("没有选择单位名片,请重新选择.", "提示", msgbox::Icon::Warning,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    std::string names;
    bool first = true;
    // UIDs with no card are skipped. For the company, the first card found in the chosen order
    // wins; for other titles, every valid name is joined with "; ".
    for (const int uid : *chosen) {
        const CUnitCard* card = cards.FindByUID(uid);
        if (!card)
            continue;
        const std::string name(card->GetField(UF_NAME));
        if (!otherTitles) {
            names = name;
            break;
        }
        names += (names.empty() && first ? "" : "; ") + name;
        first = false;
    }
    if (names.empty()) {
        showMessageBox("选择的单位名片无效,请重新选择.", "提示", msgbox::Icon::Warning,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    // Other titles are appended: existing "A" with B and C chosen gives "A; B; C".
    if (otherTitles) {
        std::string& titles = field(PF_OTHER_TITLES);
        if (!titles.empty())
            titles += "; ";
        titles += names;
    } else {
        field(PF_COMPANY) = names;
    }
    refreshEdits();
}

void CPersEditNamecardDlg::onCopyCompany() {
    updateFieldsFromEdits();
    // The trimmed company stays in the field, so refreshEdits shows it trimmed as well.
    field(PF_COMPANY) = gbk::trim(field(PF_COMPANY));
    const std::string& company = field(PF_COMPANY);
    if (company.empty()) {
        showMessageBox("请选择单位名称!", m_context.appTitle, msgbox::Icon::None,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    const int found = m_context.findCardByName(1, company);
    if (found < 0) {
        showMessageBox("没有找到单位名片[" + company + "].", m_context.appTitle, msgbox::Icon::None,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    // The rules replace address, postcode, fax, phone and website, and merge e-mails, mobiles and
    // IM accounts into the list editors.
    copyFromOtherCard(
        *this, kCopyFromCompany,
        [this, found](int unitField) { return m_context.cardField(1, found, unitField); },
        {[this](int persField) {
             // Only the three list fields reach this lambda, because every other rule replaces.
             // The combo getter is left empty because no rule selects a combo.
             return persField == PF_EMAIL ? m_emails : persField == PF_MOBILE ? m_mobiles : m_ims;
         },
         {}});
    // Shows the replaced fields; merged items are already in the list editors.
    refreshEdits();
}

// A removed photo, or a stored name that does not resolve, gives an empty path.
fs::path CPersEditNamecardDlg::currentPhotoPath() const {
    if (m_photoState == PhotoChosen)
        return m_chosenPath;
    if (m_photoState == PhotoStored) {
        if (auto stored = resolveInFolder(m_context.photoFolder, field(PF_PHOTO)))
            return *stored;
    }
    return {};
}

void CPersEditNamecardDlg::refreshPhoto() {
    // Any read still running is forgotten before the image is cleared, so its late result cannot
    // bring the old picture back.
    forgetPhotoRead();
    m_photo = QImage();
    m_photoView->update();
    const fs::path file = currentPhotoPath();
    if (file.empty())
        return;
    // A photo of many megapixels takes a second to decode: the sheet opens
    // at once and the frame shows the photo when it is read.
    if (!m_photoReader)
        m_photoReader = std::make_unique<PictureReader>(
            this, PictureLimits{},
            [this](unsigned request, const PictureRead& read) {
                // A result whose request number is not the current one belongs to a read forgotten
                // since, and it is dropped.
                if (request != m_photoRequest || !m_photoReading)
                    return;
                m_photoReading = false;
                m_photo = read.image;
                m_photoView->update();
                emit photoRead();
            },
            [this](const fs::path& path, const PictureLimits& limits,
                   const ReadProgress& progress) {
                return readPictureFile(path, limits, [&](std::uint64_t done, std::uint64_t total) {
                    // The read goes on only while the reader's own progress answers true and so
                    // does photoReadSeen, when it is set.
                    return progress(done, total) && (!photoReadSeen || photoReadSeen(done, total));
                });
            });
    // Reads by the one PictureReader are told apart by m_photoRequest, which forgetPhotoRead has
    // just raised.
    m_photoReading = true;
    m_photoReader->read(m_photoRequest, file);
}

void CPersEditNamecardDlg::forgetPhotoRead() {
    // Raising the number first makes every result of an older request fail the check in the reader
    // callback.
    ++m_photoRequest;
    m_photoReading = false;
    if (m_photoReader)
        m_photoReader->forget(m_photoRequest);
}

bool CPersEditNamecardDlg::choosePhotoFile(const fs::path& file) {
    // A camera's photo is read in a moment; a file of hundreds of MB gets the
    // progress dialog, with its Cancel, instead of a frozen sheet.
    PictureRead picture;
    const TaskResult run =
        runBackgroundTask(this, "正在读取图片文件...", [&](TaskProgress& progress) {
            picture = readPictureFile(file, {}, [&](std::uint64_t done, std::uint64_t total) {
                return progress.advance(done, total) &&
                       (!photoReadSeen || photoReadSeen(done, total));
            });
        });
    // A cancelled read leaves the current photo, its state and its bytes untouched.
    if (run == TaskResult::Cancelled)
        return false;
    // What cannot be drawn (no picture, damaged, no regular file, too large,
    // changed while read) leaves the frame empty, as a failed paint does.
    forgetPhotoRead();
    // The state becomes PhotoChosen even when the image is null, and StoreControls then clears the
    // photo field.
    m_photoState = PhotoChosen;
    m_chosenPath = file;
    m_chosenExt = gbkFromPath(file.extension());
    // The extension loses its dot, so "photo.JPG" gives "JPG"; a file with no extension gives an
    // empty text.
    if (!m_chosenExt.empty() && m_chosenExt.front() == '.')
        m_chosenExt.erase(0, 1);
    m_photo = std::move(picture.image);
    m_chosenBytes = std::move(picture.bytes);
    m_photoView->update();
    return pictureShown();
}

void CPersEditNamecardDlg::removePhoto() {
    m_photoState = PhotoRemoved;
    // The chosen bytes are dropped, and refreshPhoto finds no path, so the frame goes blank.
    m_chosenBytes = std::string();
    refreshPhoto();
}

void CPersEditNamecardDlg::restorePhoto() {
    // Returns to the field as loaded, since the photo field changes only in StoreControls, and
    // reads the stored file again.
    m_photoState = PhotoStored;
    m_chosenBytes = std::string();
    refreshPhoto();
}

void CPersEditNamecardDlg::onChoosePhoto() {
    CPreviewFileDialog dialog(window(), toQString(kPhotoFileFilter));
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    // The dialog's path is taken as UTF-16, so characters outside GBK survive into the path.
    choosePhotoFile(fs::path(dialog.GetPathName().toStdU16String()));
}

void CPersEditNamecardDlg::onPreviewPhoto() {
    const fs::path file = currentPhotoPath();
    // While the photo is still read the file is there: it is opened.
    if (!pictureShown() && !m_photoReading) {
        // A stored name that leads to a pipe, a device or a folder is there,
        // but is no file.
        const bool notRegular =
            !file.empty() && checkBeforeOpen(file, UINT64_MAX) == RegularFileStatus::NotRegular;
        // With no image and no read running, a path that exists but is no regular file gets the
        // refusal text. An empty path or anything else gets the message that the photo file does
        // not exist.
        showMessageBox(notRegular
                           ? regularFileRefusal(RegularFileStatus::NotRegular, gbkFromPath(file))
                           : std::string("照片图片文件不存在!"),
                       "提示", msgbox::Icon::None, msgbox::Buttons::Ok, 0, this);
        return;
    }
    std::error_code ec;
    // A photo that is shown, or still being read, is opened with the shell only if its file still
    // exists.
    if (!file.empty() && fs::exists(file, ec)) {
        m_context.openWithShell(file);
        return;
    }
    showMessageBox("照片图片文件[" + gbkFromPath(file) + "]不存在!\n", "提示",
                   msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, this);
}
