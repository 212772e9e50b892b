/*
 * Builds the dialog that lists the sending rules, and two entry points that map its tick box onto
 * the caller's notice switch (1 shows the notice, 0 hides it). The tick box stays disabled until
 * the notice-page button has been pressed. DoModal copies m_bDontShowAgain into the box before
 * exec and reads it back afterwards, so callers set the member first and read it after IDOK.
 */
#include "sms/SMSNoticeDlg.h"

#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"
#include "sms/SMSAccountIds.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kRules[] = {
    "1. 请不要给不存在或黑名单中手机号发送短信，运营商将拦截并正常计费。",
    "2. 请不要发送违法、违规、侵权等短信，运营商将拦截并正常计费。",
    "3. 请不要发送敏感短信，运营商将拦截并正常计费。Velmoran将自动进行检查。",
    "4. "
    "建议在运营商短信通道开放期间(8:00-20:00)发送短信。否则，对方手机将于早晨8:"
    "00以后才能收到该短信。"
    "Velmoran将自动进行检查并提示。",
    "5. 建议在短信内容中增加个人签名，方便对方识别。因为对方手机并不显示您的手机号，"
    "只显示短信通道编号(与手机号相似)。",
};

} // namespace

CSMSNoticeDlg::CSMSNoticeDlg(QWidget* parent) : QDialog(parent) {
    setResourceId(this, IDD_SMS_NOTICE);
    setWindowTitle(toQString("明明白白发短信：与手机发送短信略有不同"));
    auto* layout = new QVBoxLayout(this);
    auto* rules = new QGroupBox(toQString("为保护您的利益，请牢记以下几点："), this);
    auto* rulesLayout = new QVBoxLayout(rules);
    // Each rule gets its own word-wrapped label inside the group, in table order.
    for (const char* rule : kRules) {
        auto* label = new QLabel(toQString(rule), rules);
        label->setWordWrap(true);
        rulesLayout->addWidget(label);
    }
    layout->addWidget(rules);

    m_dontShow = new QCheckBox(toQString("我已经知道，下次短信发送过程中不用提示啦"), this);
    setResourceId(m_dontShow, IDC_SMSNOTICE_DONT_SHOW);
    // Only after a look at the notice page may the user switch the notice off.
    m_dontShow->setEnabled(false);
    layout->addWidget(m_dontShow);

    auto* row = new QHBoxLayout;
    auto* more = new QPushButton(toQString("我想深入了解【短信发送须知】"), this);
    setResourceId(more, IDC_SMSNOTICE_MORE);
    row->addWidget(more);
    row->addStretch();
    auto* ok = new QPushButton(toQString("确 定"), this);
    setResourceId(ok, IDOK);
    ok->setDefault(true);
    auto* cancel = new QPushButton(toQString("取 消"), this);
    setResourceId(cancel, IDCANCEL);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    setMinimumWidth(520);

    // Calls the page hook when one is set, then enables the tick box. The box is enabled even when
    // no hook was given.
    connect(more, &QPushButton::clicked, this, [this] {
        if (m_openNoticePage)
            m_openNoticePage(this);
        m_dontShow->setEnabled(true);
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CSMSNoticeDlg::DoModal() {
    // The tick state is read back after Cancel as well. Both callers use it only after IDOK.
    m_dontShow->setChecked(m_bDontShowAgain != 0);
    const int result = exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    m_bDontShowAgain = m_dontShow->isChecked() ? 1 : 0;
    return result;
}

bool runSMSNoticeBeforeSending(int& noticeEnabled,
                               const std::function<void(QWidget*)>& openNoticePage,
                               QWidget* parent) {
    // Any value other than 1 counts as off, so sending goes straight on without the dialog.
    if (noticeEnabled != 1)
        return true;
    CSMSNoticeDlg dlg(parent);
    dlg.m_openNoticePage = openNoticePage;
    if (dlg.DoModal() != IDOK)
        return false;
    // The switch is turned off only after OK with the box ticked. OK with the box clear leaves it
    // at 1.
    if (dlg.m_bDontShowAgain)
        noticeEnabled = 0;
    return true;
}

void runSMSNoticeSettings(int& noticeEnabled, const std::function<void(QWidget*)>& openNoticePage,
                          QWidget* parent) {
    CSMSNoticeDlg dlg(parent);
    dlg.m_openNoticePage = openNoticePage;
    // The box starts ticked when the notice is off. OK writes 0 for ticked and 1 for clear. Cancel
    // leaves the switch as it was.
    dlg.m_bDontShowAgain = noticeEnabled == 0 ? 1 : 0;
    if (dlg.DoModal() == IDOK)
        noticeEnabled = dlg.m_bDontShowAgain ? 0 : 1;
}
