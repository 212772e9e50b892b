/*
 * Builds the criteria dialog of the duplicate-card search: seven check boxes in a titled group,
 * above an OK/Cancel row. The caller sets m_nMode and the m_b* flags, then calls DoModal. DoModal
 * first copies them into the boxes and the texts, then runs the dialog. On OK the ticked states go
 * back into the flags, and the dialog closes only when at least one is ticked. The caller reads
 * the flags once DoModal returns Accepted.
 */
#include "mainframe/SameCardDlg.h"

#include "edit/EditCommon.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Check box ids, left column then right column.
constexpr int kBoxIds[7] = {CSameCardDlg::kName,  CSameCardDlg::kMobile,  CSameCardDlg::kEmail,
                            CSameCardDlg::kIM,    CSameCardDlg::kCompany, CSameCardDlg::kHomePhone,
                            CSameCardDlg::kIdCard};
const char* const kBoxTexts[7] = {"姓名或名称相同", "移动电话相同", "电子邮件相同", "即时通信相同",
                                  "单位名称相同",   "家庭电话相同", "身份证相同"};
} // namespace

CSameCardDlg::CSameCardDlg(QWidget* parent)
    : QDialog(parent), m_group(new QGroupBox(toQString("请选择合并参数"), this)) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString("合并相同名片-个人名片"));
    setResourceId(m_group, kGroup);
    auto* grid = new QGridLayout(m_group);
    for (int i = 0; i < 7; ++i) {
        m_boxes[i] = new QCheckBox(toQString(kBoxTexts[i]), m_group);
        setResourceId(m_boxes[i], kBoxIds[i]);
        // The first four boxes fill column 0, rows 0 to 3, and the last three fill column 1, rows
        // 0 to 2. For example, i = 5 (home phone) lands at row 1, column 1.
        grid->addWidget(m_boxes[i], i < 4 ? i : i - 4, i < 4 ? 0 : 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    QPushButton* ok = addOkCancelRow(this, layout, "确 定");
    connect(ok, &QPushButton::clicked, this, &CSameCardDlg::onOk);
}

int CSameCardDlg::DoModal() {
    setUp();
    return exec();
}

void CSameCardDlg::setUp() {
    // Only mode 11 counts as company. Any other value, the default 0 among them, gets the personal
    // texts and keeps every box enabled.
    const bool company = m_nMode == 11;
    setWindowTitle(toQString(company ? "搜索相同名片:单位名片" : "搜索相同名片:个人名片"));
    m_boxes[0]->setText(toQString(company ? "名称相同" : "姓名相同"));
    m_group->setTitle(toQString("请选择搜索条件:"));
    // The order matches kBoxIds and kBoxTexts, so m_boxes[i] pairs with flags[i]. onOk uses the
    // same order to write the states back.
    int* flags[7] = {&m_bName,    &m_bMobile,    &m_bEmail, &m_bIM,
                     &m_bCompany, &m_bHomePhone, &m_bIdCard};
    for (int i = 0; i < 7; ++i) {
        m_boxes[i]->setChecked(*flags[i] != 0);
        // A company card has no company name, home phone or identity card.
        m_boxes[i]->setEnabled(!(company && i >= 4));
    }
}

void CSameCardDlg::onOk() {
    int* flags[7] = {&m_bName,    &m_bMobile,    &m_bEmail, &m_bIM,
                     &m_bCompany, &m_bHomePhone, &m_bIdCard};
    bool any = false;
    for (int i = 0; i < 7; ++i) {
        *flags[i] = m_boxes[i]->isChecked() ? 1 : 0;
        any = any || *flags[i];
    }
    // With nothing ticked the dialog stays open, and the warning is parented to it.
    if (!any) {
        showMessageBox("请选择查找或合并条件!", "提示", msgbox::Icon::Warning, msgbox::Buttons::Ok,
                       0, this);
        return;
    }
    accept();
}
