/*
 * Runs the first-run dialog that takes the local user name and password for the store header and
 * lets the user edit their own personal and unit cards. The public string members mirror the three
 * line edits: readControls copies the edits into them and showMembers writes them back, and each
 * action reads first and shows afterwards, so typed text survives sheets and normalising. On first
 * show the system login name, when there is one, seeds the user name and the own card's net name.
 * OK normalises, checks, writes the user and a new file ID to the header, then accepts.
 */
#include "app/NewUserDlg.h"

#include "Pallix/src/GbkText.h"
#include "app/LocalUserForm.h"
#include "app/LocalUserResource.h"
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/StoreKeys.h"
#include "edit/CardImportPage.h"
#include "edit/EditCommon.h"
#include "edit/PersEditSheet.h"
#include "edit/UnitEditSheet.h"
#include "platform/SystemUser.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/ResImages.h"
#include "res/resource.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Owned by parent and tagged with its resource id; the label is GBK text converted for Qt.
QPushButton* button(QWidget* parent, int id, const char* text) {
    auto* b = new QPushButton(toQString(text), parent);
    setResourceId(b, id);
    return b;
}

} // namespace

CNewUserDlg::CNewUserDlg(const std::string& caption, QWidget* parent, CCardFileHeader& header,
                         CPersCardList& persList, CUnitCardList& unitList, EditContext sheetContext)
    : QDialog(parent), m_strCaption(caption), m_header(header), m_persList(persList),
      m_unitList(unitList), m_sheetContext(std::move(sheetContext)), m_name(new QLineEdit(this)),
      m_password(new QLineEdit(this)), m_confirm(new QLineEdit(this)) {
    // The sheets must see the lists this dialog edits, so these two collections replace whatever
    // the caller's context held.
    m_sheetContext.pers = &m_persList;
    m_sheetContext.unit = &m_unitList;
    setResourceId(this, IDD_NEW_USER);
    setFont(dialogFont());
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setResourceId(m_name, IDC_LOCAL_USER_NAME);
    setResourceId(m_password, IDC_LOCAL_PASSWORD);
    setResourceId(m_confirm, IDC_LOCAL_CONFIRM);
    // The limit counts GBK bytes, not characters.
    limitGbkBytes(m_name, kLocalUserMaxBytes);
    limitGbkBytes(m_password, kLocalUserMaxBytes);
    m_password->setEchoMode(QLineEdit::Password);
    m_confirm->setEchoMode(QLineEdit::Password);

    auto* ok = button(this, IDOK, "设置完毕");
    ok->setDefault(true);
    auto* quit = button(this, IDCANCEL, "退  出");
    auto* ownPers = button(this, IDC_NEW_USER_OWN_PERS, "设置我的个人名片");
    auto* ownUnit = button(this, IDC_NEW_USER_OWN_UNIT, "设置我的单位名片");
    auto* help = button(this, IDC_NEW_USER_HELP, "帮助");
    connect(ok, &QPushButton::clicked, this, &CNewUserDlg::onOk);
    // Cancelling leaves the header untouched; only onOk writes to it.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ownPers, &QPushButton::clicked, this, &CNewUserDlg::editOwnPersCard);
    connect(ownUnit, &QPushButton::clicked, this, &CNewUserDlg::editOwnUnitCard);
    // m_strNote is public and must be set by the caller before the dialog is shown.
    connect(help, &QPushButton::clicked, this, [this] {
        // A plain box: its caption and OK, no icon.
        showMessageBox(m_strNote, "帮助", msgbox::Icon::None, msgbox::Buttons::Ok, 0, this);
    });

    auto* form = new QFormLayout;
    form->addRow(toQString("本地用户名:"), m_name);
    form->addRow(toQString("本地密码:"), m_password);
    form->addRow(toQString("确认密码:"), m_confirm);
    auto* buttons = new QGridLayout;
    buttons->addWidget(ownPers, 0, 0);
    buttons->addWidget(ownUnit, 0, 1);
    buttons->addWidget(help, 0, 2);
    buttons->addWidget(ok, 1, 0);
    buttons->addWidget(quit, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    fitLocalUserFields(this);
}

void CNewUserDlg::showEvent(QShowEvent* event) {
    // Qt sends a show event on every showing; seeding only once keeps a later showing from
    // overwriting what the user typed with the system name.
    if (!m_shown) {
        m_shown = true;
        setWindowTitle(toQString(m_strCaption));
        const std::string systemName = systemUserName();
        // With an empty system name the caller's m_strUserName stays as the initial text.
        if (!systemName.empty()) {
            m_strUserName = systemName;
            m_persList.GetOwnCard()->SetField(PF_NET_NAME, systemName);
        }
        showMembers();
    }
    QDialog::showEvent(event);
}

void CNewUserDlg::readControls() {
    m_strUserName = fromQString(m_name->text());
    m_strPassword = fromQString(m_password->text());
    m_strConfirm = fromQString(m_confirm->text());
}

void CNewUserDlg::showMembers() {
    m_name->setText(toQString(m_strUserName));
    m_password->setText(toQString(m_strPassword));
    m_confirm->setText(toQString(m_strConfirm));
}

void CNewUserDlg::onOk() {
    readControls();
    // Example: "  Alice " becomes "alice"; the passwords keep their case and lose only surrounding
    // blanks.
    m_strUserName = gbk::toLower(gbk::trim(m_strUserName));
    m_strPassword = gbk::trim(m_strPassword);
    m_strConfirm = gbk::trim(m_strConfirm);
    // Written back before the check, so a failed check leaves the normalised values in view for
    // correction.
    showMembers();
    static constexpr NewUserTexts texts{"[本地用户名]不能为空,请输入...",
                                        "[本地密码]不能为空,请输入...",
                                        "[本地密码]与[确认密码]不一致,请重新输入..."};
    // On false the dialog stays open and the header is not changed.
    if (!checkNewUser(m_strUserName, m_strPassword, m_strConfirm, texts, this))
        return;
    // Accepting last means the caller sees a header carrying the user and a new file ID only when
    // exec returns Accepted.
    setLocalUser(m_header, m_strUserName, m_strPassword);
    makeFileID(m_header.fileID.data());
    accept();
}

// The own-card sheets' pick buttons choose from the cards of the new store.
CardPickSource CNewUserDlg::pickSource() const {
    CardPickSource picker;
    picker.pers = &m_persList;
    picker.unit = &m_unitList;
    picker.sources.context = m_sheetContext;
    return picker;
}

// The sheet works on a copy: the own card keeps its marker whatever the
// relation page holds.
void CNewUserDlg::editOwnPersCard() {
    // showMembers at the end writes the members back into the edits; without this read, text typed
    // since the last read would be replaced by stale values.
    readControls();
    CPersEditSheet sheet(m_sheetContext, "设置我的个人名片", this);
    sheet.SetMode(3);
    // The sheet holds the address of this local, so the picker is only valid while the sheet runs
    // in this scope.
    const CardPickSource picker = pickSource();
    sheet.SetCardPicker(&picker);
    sheet.LoadFromCard(*m_persList.GetOwnCard());
    if (sheet.DoModal() == QDialog::Accepted) {
        // Starting from the current own card keeps whatever the sheet does not save; a rejected
        // sheet leaves the card unchanged.
        CPersCard card = *m_persList.GetOwnCard();
        sheet.SaveToCard(card);
        m_persList.SetOwnCard(card);
    }
    showMembers();
}

// Same flow as editOwnPersCard, on the unit collection.
void CNewUserDlg::editOwnUnitCard() {
    readControls();
    CUnitEditSheet sheet(m_sheetContext, "设置我的单位名片", this);
    sheet.SetMode(3);
    const CardPickSource picker = pickSource();
    sheet.SetCardPicker(&picker);
    sheet.LoadFromCard(*m_unitList.GetOwnCard());
    if (sheet.DoModal() == QDialog::Accepted) {
        CUnitCard card = *m_unitList.GetOwnCard();
        sheet.SaveToCard(card);
        m_unitList.SetOwnCard(card);
    }
    showMembers();
}
