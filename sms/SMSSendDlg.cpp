/*
 * Runs the compose-and-send dialog. Recipients come from card rows in the list and from numbers
 * typed in a box, the content is recounted on each edit, and the registration, signature, balance,
 * notice and keyword list come through the hooks in m_ctx. Sending checks the counts, each typed
 * number, repeats and the length, then builds m_record and hands a request to the
 * SmsGatewayWorker. The dialog stays busy, with its buttons off and closing refused, until
 * finished arrives; onFinished then updates the balance, files the record into the outbox and may
 * close the dialog. Drafts are filed straight into the drafts folder. m_nMode chooses a blank
 * message, one with preset rows, or a reopened record.
 */
#include "sms/SMSSendDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/AppSettings.h"
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"
#include "edit/CardImportSheet.h"
#include "edit/EditCommon.h"
#include "lists/ReportListCtrl.h"
#include "lists/SMSFolderTree.h"
#include "lists/SMSListView.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/TextBox.h"
#include "res/CommandIds.h"
#include "res/ErrorBox.h"
#include "sms/SMSCompose.h"
#include "sms/core/SMSFolderFile.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// build applies these limits through limitGbkBytes: the content box holds 200 GBK bytes and the
// typed box 1200.
constexpr int kMaxContentBytes = 200;
constexpr int kMaxTypedBytes = 1200;
// Column 0 is added with width 0. rows() and the dialog's own handlers read only the mobile and
// name columns.
enum Column { ColHidden = 0, ColMobile = 1, ColName = 2 };

void warn(const std::string& text, QWidget* parent, msgbox::Icon icon = msgbox::Icon::Warning) {
    showMessageBox(text, "提示", icon, msgbox::Buttons::Ok, 0, parent);
}

// The box defaults to No. The result is true only when the user picks Yes, so Enter or closing the
// box stops the caller.
bool askNo(const std::string& text, QWidget* parent) {
    return showMessageBox(text, "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
                          msgbox::IdNo, parent) == msgbox::IdYes;
}

// Header fields are fixed 16-byte arrays. The text runs up to the first zero byte, or takes all 16
// bytes when there is none.
std::string untilZero(const std::array<char, 16>& bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    return std::string(bytes.begin(), end);
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += separator;
        out += items[i];
    }
    return out;
}

std::string timeText(std::time_t t, const char* pattern) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buffer[32];
    // The timestamp pattern used here gives 14 characters, well inside the 32-byte buffer.
    std::strftime(buffer, sizeof buffer, pattern, &tm);
    return buffer;
}

// The names of a message's rows as the dialog writes them: one for each
// row, joined by ";", an unnamed row keeping its place. An empty field
// names no row. (';' is never a GBK trail byte.)
std::vector<std::string> rowNames(std::string_view field) {
    std::vector<std::string> names;
    // For example, "a; ;b" gives "a", "" and "b", but a field of blanks only gives no names at
    // all. The blank field then cannot count as one unnamed row.
    if (gbk::trim(field).empty())
        return names;
    for (size_t start = 0;;) {
        const size_t semicolon = field.find(';', start);
        // When no ';' follows, semicolon is npos, the substring takes the rest of the field, and
        // the loop ends after adding it.
        names.push_back(gbk::trim(field.substr(start, semicolon - start)));
        if (semicolon == std::string_view::npos)
            break;
        start = semicolon + 1;
    }
    return names;
}

// The ";"-joined names field of a message's rows: a ";" inside a name is
// written as the full-width "；", so the name keeps its row when read back.
// ("；" is two GBK bytes, neither of them ';'.)
std::string namesField(const std::vector<std::string>& names) {
    std::string field;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            field += ';';
        for (size_t at = 0; at < names[i].size();) {
            const unsigned char c = static_cast<unsigned char>(names[i][at]);
            // The name is walked a character at a time, so a ';' byte is replaced only where it
            // stands as a character of its own.
            const size_t n = gbk::stepAt(names[i], at);
            if (c == ';')
                field += "；";
            else
                field.append(names[i], at, n);
            at += n;
        }
    }
    return field;
}

// Character ranges of the digit runs in the typed box as it shows them.
std::vector<std::pair<int, int>> digitRuns(const QString& text) {
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    // The loop runs one step past the end, so a run that reaches the end of the text is also
    // closed. Ranges are half-open, in QString positions. For example, "138,139" gives (0,3) and
    // (4,7).
    for (int i = 0; i <= text.size(); ++i) {
        const bool digit = i < text.size() && text[i] >= u'0' && text[i] <= u'9';
        if (digit && start < 0)
            start = i;
        if (!digit && start >= 0) {
            runs.emplace_back(start, i);
            start = -1;
        }
    }
    return runs;
}

QPushButton* button(QWidget* parent, int id, const char* text, const char* tip = nullptr) {
    auto* b = new QPushButton(toQString(text), parent);
    setResourceId(b, id);
    if (tip)
        b->setToolTip(toQString(tip));
    return b;
}

QLineEdit* shownField(QWidget* parent, int id, const char* tip = nullptr) {
    auto* e = new QLineEdit(parent);
    setResourceId(e, id);
    e->setReadOnly(true);
    if (tip)
        e->setToolTip(toQString(tip));
    return e;
}

} // namespace

CSMSSendDlg::CSMSSendDlg(SmsComposeContext context, QWidget* parent)
    : QDialog(parent), m_ctx(std::move(context)) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString("发送短信"));
    // The controls are built before the worker exists, because the signal handlers below reach
    // m_progress.
    build();
    m_worker = std::make_unique<SmsGatewayWorker>(this);
    connect(m_worker.get(), &SmsGatewayWorker::started, this, [this](int steps) {
        m_progress->setRange(0, steps);
        m_progress->setValue(0);
    });
    connect(m_worker.get(), &SmsGatewayWorker::stepped, this, [this](int position) {
        // The probe is over once the next step comes: the bar's text goes.
        m_progress->setTextVisible(false);
        m_progress->setValue(position);
    });
    // onFinished is delivered through the event loop rather than inside the emit, so it runs after
    // the worker's posted call has returned.
    connect(m_worker.get(), &SmsGatewayWorker::finished, this, &CSMSSendDlg::onFinished,
            Qt::QueuedConnection);
}

CSMSSendDlg::~CSMSSendDlg() = default;

void CSMSSendDlg::build() {
    auto* top = new QVBoxLayout(this);

    auto* recipients =
        new QGroupBox(toQString("移动电话: 只支持大陆手机,不支持小灵通,最多200个"), this);
    auto* rgrid = new QGridLayout(recipients);
    rgrid->addWidget(new QLabel(toQString("个人或单位名片"), recipients), 0, 0, 1, 2);
    rgrid->addWidget(new QLabel(toQString("直接输入(分号或逗号或换行分隔)"), recipients), 0, 2);
    m_list = new CReportListCtrl(recipients);
    setResourceId(m_list, IdRecipients);
    m_list->setToolTip(
        toQString("显示个人或单位名片. 可从个人或单位名片库中选择. 点击列头可排序."));
    m_list->EnableColumnDrag(false).EnableHeaderMenu(false);
    CGfxColumnManager& columns = m_list->CreateColumnManager();
    columns.AddColumn(ColHidden, "", std::nullopt, 0, 0, 0x180);
    columns.AddColumn(ColMobile, "移动电话", std::nullopt, 0, 98, 0x20);
    columns.AddColumn(ColName, "姓名/名称", std::nullopt, 0, 210, 0x20);
    const int order[] = {ColHidden, ColMobile, ColName};
    columns.SetColumnOrder(order);
    m_list->ApplyColumns();
    m_list->ModifyGfxStyle(0, 0x211F);
    m_list->setMinimumSize(330, 150);
    rgrid->addWidget(m_list, 1, 0, 1, 2);
    m_typed = new CTextBox(recipients);
    setResourceId(m_typed, IdTyped);
    m_typed->setToolTip(toQString(
        "显示直接输入的移动电话. 多个移动电话时用分号/逗号/换行分隔. 移动电话只支持数字."));
    limitGbkBytes(m_typed, kMaxTypedBytes);
    // In a dialog a multi-line box gives Tab to the dialog; Enter still
    // breaks the line.
    m_typed->setTabChangesFocus(true);
    rgrid->addWidget(m_typed, 1, 2);
    auto* pick = button(recipients, IdPick, "选 择",
                        "从个人/单位名片库中选择名片. 可同时选择个人名片和单位名片.");
    auto* remove = button(recipients, IdRemove, "删 除", "删除所选的个人或单位名片.");
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(pick);
    rowButtons->addWidget(remove);
    rowButtons->addStretch();
    rgrid->addLayout(rowButtons, 2, 0, 1, 2);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(toQString("个数:"), recipients));
    m_count = shownField(recipients, IdRecipientCount);
    m_count->setMaximumWidth(60);
    countRow->addWidget(m_count);
    m_allowDuplicates = new QCheckBox(toQString("允许电话重复"), recipients);
    setResourceId(m_allowDuplicates, IdAllowDuplicates);
    countRow->addWidget(m_allowDuplicates);
    countRow->addStretch();
    rgrid->addLayout(countRow, 2, 2);
    top->addWidget(recipients);

    auto* content = new QGroupBox(
        toQString("短信内容: 只支持单条短信, 纯英文格式最多140字符,中英文格式最多70字符"), this);
    auto* cgrid = new QGridLayout(content);
    m_content = new CTextBox(content);
    setResourceId(m_content, IdContent);
    m_content->setToolTip(toQString("最终发送的短信内容,已包含个人签名."));
    limitGbkBytes(m_content, kMaxContentBytes);
    m_content->setTabChangesFocus(true);
    m_content->setMinimumHeight(70);
    cgrid->addWidget(m_content, 0, 0, 1, 6);
    cgrid->addWidget(new QLabel(toQString("内容字数:"), content), 1, 0);
    m_chars = shownField(content, IdChars);
    m_chars->setMaximumWidth(60);
    cgrid->addWidget(m_chars, 1, 1);
    cgrid->addWidget(new QLabel(toQString("内容格式:"), content), 1, 2);
    m_english = new QRadioButton(toQString("纯英文"), content);
    setResourceId(m_english, IdEnglish);
    m_chinese = new QRadioButton(toQString("中英文"), content);
    setResourceId(m_chinese, IdChinese);
    // They show the text's kind; the user does not choose it.
    m_english->setEnabled(false);
    m_chinese->setEnabled(false);
    cgrid->addWidget(m_english, 1, 3);
    cgrid->addWidget(m_chinese, 1, 4);
    cgrid->addWidget(
        button(content, IdKeywords, "【检查敏感关键字】", "检查短信内容中是否包含敏感关键字."), 1,
        5);
    cgrid->addWidget(new QLabel(toQString("个人签名:"), content), 2, 0);
    m_signature = shownField(content, IdSignature);
    cgrid->addWidget(m_signature, 2, 1, 1, 3);
    cgrid->addWidget(
        button(content, IdInsertSignature, "<-插入个人签名", "在短信内容最后插入个人签名."), 2, 4);
    cgrid->addWidget(button(content, IdConfigureSignature, "配置个人签名", "配置个人签名具体内容."),
                     2, 5);
    top->addWidget(content);

    auto* account = new QGroupBox(toQString("注册信息：用于发送短信时身份认证"), this);
    auto* agrid = new QGridLayout(account);
    agrid->addWidget(new QLabel(toQString("注册手机号:"), account), 0, 0);
    m_mobile = shownField(account, IdMobile, "Halvex/短信SP中注册手机号,用于短信发送时身份认证.");
    m_mobile->setMaxLength(16);
    agrid->addWidget(m_mobile, 0, 1);
    agrid->addWidget(new QLabel(toQString("注册密码:"), account), 0, 2);
    m_password = shownField(account, IdPassword, "Halvex/短信SP中注册密码,用于短信发送时身份认证.");
    m_password->setMaxLength(16);
    m_password->setEchoMode(QLineEdit::Password);
    agrid->addWidget(m_password, 0, 3);
    agrid->addWidget(
        button(account, IdRegister, "配置注册信息", "配置Halvex中注册手机号和注册密码."), 0, 4);
    agrid->addWidget(new QLabel(toQString("短信余额(条):"), account), 1, 0);
    m_balance = shownField(account, IdBalanceShown);
    agrid->addWidget(m_balance, 1, 1);
    agrid->addWidget(button(account, IdBalance, "查询短信余额", "从Halvex/短信SP查询账户短信余额."),
                     1, 2);
    agrid->addWidget(button(account, IdBuy, "【购买短信】", "从Halvex在线购买短信."), 1, 3);
    agrid->addWidget(button(account, IdNotice, "【短信发送须知】"), 1, 4);
    top->addWidget(account);

    m_progress = new QProgressBar(this);
    setResourceId(m_progress, IdProgress);
    m_progress->setRange(0, 14);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_cancel = button(this, IdCancelRequest, "取消", "取消正在进行的发送或余额查询.");
    m_cancel->setEnabled(false);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancel);
    top->addLayout(progressRow);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(button(this, IdSend, "发送短信",
                             "通过Halvex/短信SP立即发送短信,发送成功后保存到(发件箱)中."));
    bottom->addWidget(button(this, IdDraft, "存为草稿", "将当前名片保存到(草稿箱)中."));
    bottom->addWidget(button(this, IdExit, "退 出"));
    top->addLayout(bottom);

    // Finds each button by the resource id that build gave it and connects its click to a member
    // function or a lambda. It only works for buttons created above this point.
    auto on = [this](int id, auto method) {
        auto* b = findByResourceId<QPushButton>(this, id);
        connect(b, &QPushButton::clicked, this, method);
    };
    on(IdSend, &CSMSSendDlg::OnSend);
    on(IdDraft, &CSMSSendDlg::OnSaveDraft);
    on(IdBalance, &CSMSSendDlg::OnQueryBalance);
    on(IdPick, &CSMSSendDlg::OnPick);
    on(IdRemove, &CSMSSendDlg::OnRemove);
    on(IdInsertSignature, &CSMSSendDlg::OnInsertSignature);
    on(IdKeywords, &CSMSSendDlg::OnCheckKeywords);
    on(IdCancelRequest, &CSMSSendDlg::OnCancelRequest);
    on(IdExit, &CSMSSendDlg::reject);
    on(IdBuy, [this] {
        if (m_ctx.sendCommand)
            m_ctx.sendCommand(ID_BUY_SMS, this);
    });
    on(IdRegister, [this] {
        // readControls runs first because showMembers rewrites both boxes from the members.
        // Without it, the user's unsaved edits to the content and typed box would be replaced.
        if (m_ctx.registerAccount && m_ctx.registerAccount(this) && m_ctx.header) {
            readControls();
            m_strMobile = untilZero(m_ctx.header->smsMobile);
            m_strPassword = untilZero(m_ctx.header->smsPassword);
            showMembers();
        }
    });
    on(IdConfigureSignature, [this] {
        if (m_ctx.configureSignature && m_ctx.configureSignature(this)) {
            m_strSignature = m_ctx.signature ? m_ctx.signature() : std::string();
            m_signature->setText(toQString(m_strSignature));
        }
    });
    // dontShow starts from the current switch. Only OK writes the box back, as 0 for ticked and 1
    // for clear.
    on(IdNotice, [this] {
        if (!m_ctx.notice || !m_ctx.run)
            return;
        bool dontShow = m_ctx.run->noticeEnabled == 0;
        if (m_ctx.notice(this, true, dontShow) == msgbox::IdOk)
            m_ctx.run->noticeEnabled = dontShow ? 0 : 1;
    });
    // The buttons a running request turns off; 【购买短信】 stays usable: it
    // only opens the shop's page.
    for (int id : {IdSend, IdDraft, IdExit, IdPick, IdRemove, IdInsertSignature, IdRegister,
                   IdBalance, IdNotice, IdConfigureSignature, IdKeywords})
        m_buttons.push_back(findByResourceId<QPushButton>(this, id));
    connect(m_typed, &QPlainTextEdit::textChanged, this, &CSMSSendDlg::onTypedChanged);
    connect(m_content, &QPlainTextEdit::textChanged, this, &CSMSSendDlg::onContentChanged);
    // Each click on a column title turns its order round.
    auto ascending = std::make_shared<std::array<bool, 3>>(std::array<bool, 3>{true, true, true});
    connect(m_list, &CGfxListCtrl::columnClicked, this, [this, ascending](int column) {
        if (column < 0 || column >= 3)
            return;
        bool& up = (*ascending)[static_cast<size_t>(column)];
        m_list->SortByColumn(column, up);
        up = !up;
        if (const int row = m_list->FirstSelectedRow(); row >= 0)
            m_list->scrollTo(m_list->model()->index(row, ColMobile));
    });
    resize(720, 600);
}

void CSMSSendDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Setup waits for the first show, so members such as m_nMode, m_lstMobiles and m_pRecord that
    // are set after construction are in place. Later shows do not repeat it.
    if (!m_initialised) {
        m_initialised = true;
        initialise();
    }
}

std::time_t CSMSSendDlg::now() const {
    // A clock hook from the caller overrides the system time for the hour question and the
    // timestamps.
    return m_ctx.clock ? m_ctx.clock() : std::time(nullptr);
}

// In mode 1, rows come from the parallel lists (a missing name becomes empty). Modes 2 and 9 load
// m_pRecord. Any other mode starts with an empty message. Modes other than 2 and 9 start the
// content with the signature when auto-insert is on. For a loaded sent record, loadRecord has
// already set the count, and the final countRecipients is skipped because it would count the typed
// numbers by their digit runs instead.
void CSMSSendDlg::initialise() {
    m_strSignature = m_ctx.signature ? m_ctx.signature() : std::string();
    if (m_ctx.header) {
        m_strMobile = untilZero(m_ctx.header->smsMobile);
        m_strPassword = untilZero(m_ctx.header->smsPassword);
    }
    // The balance comes from the cached text. Text that smsBalanceValue cannot read gives 0.
    m_nBalance = m_ctx.run ? smsBalanceValue(m_ctx.run->balanceCache).value_or(0) : 0;
    const bool autoInsert = m_ctx.settings && m_ctx.settings->IfMySMSSignatureAutoInsert != 0;
    bool counted = false;
    if (m_nMode == 1) {
        for (size_t i = 0; i < m_lstMobiles.size(); ++i)
            insertRow(m_lstMobiles[i], i < m_lstNames.size() ? m_lstNames[i] : std::string());
        m_nRecipients = m_list->GetRowCount();
        if (autoInsert)
            m_strContent = m_strSignature;
    } else if (m_nMode == 2 || m_nMode == 9) {
        if (m_pRecord)
            counted = loadRecord(*m_pRecord);
    } else if (autoInsert) {
        m_strContent = m_strSignature;
    }
    setBusy(false);
    countText();
    showMembers();
    if (!counted)
        countRecipients();
}

bool CSMSSendDlg::loadRecord(const CSMSRecord& record) {
    // The direction word is compared ignoring case. A draft's mobiles field is its rows joined by
    // ';', then '#', then the typed box.
    const bool draft = gbk::equalsNoCase(record.GetField(CSMSRecord::Direction), "草稿");
    const std::string& mobiles = record.GetField(CSMSRecord::Mobiles);
    std::vector<std::string> numbers;
    std::string typed;
    if (draft && mobiles.find('#') != std::string::npos) {
        const size_t hash = mobiles.find('#');
        numbers = valueListItems(kListSemicolon, std::string_view(mobiles).substr(0, hash));
        typed = mobiles.substr(hash + 1);
    } else {
        numbers = valueListItems(kListSemicolon, mobiles);
    }
    // The numbers before the draft's "#" were its rows, each of them; a sent
    // message has a row for each name, and its typed numbers come after.
    const std::vector<std::string> names = rowNames(record.GetField(CSMSRecord::Names));
    // A draft turns every number before '#' into a row, and a missing name stays empty. A sent
    // record pairs numbers with names only as far as both reach. For example, names "A;B" with
    // numbers "1;2;3" give two rows and "3" as typed text, for a count of 3.
    const size_t paired = draft ? numbers.size() : std::min(names.size(), numbers.size());
    for (size_t i = 0; i < paired; ++i)
        insertRow(numbers[i], i < names.size() ? names[i] : std::string());
    if (!draft) {
        // Each number after the paired ones counts once as the record holds
        // it ("010-12345678" too), not by its runs of digits.
        std::vector<std::string> rest(numbers.begin() + static_cast<long>(paired), numbers.end());
        typed = joined(rest, ";");
        m_nRecipients = m_list->GetRowCount() + static_cast<int>(rest.size());
    } else {
        // A draft's typed part is the box as it was saved, or whatever a
        // folder file holds: it goes through the box's filter as typing does.
        typed = smscompose::filterTypedNumbers(typed);
    }
    m_strTypedNumbers = typed;
    m_strContent = record.GetField(CSMSRecord::Content);
    // true tells initialise that m_nRecipients is already set.
    return !draft;
}

std::vector<std::pair<std::string, std::string>> CSMSSendDlg::rows() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (int r = 0; r < m_list->GetRowCount(); ++r)
        out.emplace_back(m_list->GetItemText(r, ColMobile), m_list->GetItemText(r, ColName));
    return out;
}

void CSMSSendDlg::addRow(const std::string& number, const std::string& name) {
    // insertRow leaves the count alone, so callers that insert many rows recount once at the end.
    insertRow(number, name);
    countRecipients();
}

void CSMSSendDlg::insertRow(const std::string& number, const std::string& name) {
    const int row = m_list->InsertRow(m_list->GetRowCount(), 0);
    m_list->SetItemText(row, ColMobile, number);
    m_list->SetItemText(row, ColName, name);
}

void CSMSSendDlg::readControls() {
    m_strContent = textOf(m_content);
    m_strTypedNumbers = textOf(m_typed);
}

void CSMSSendDlg::showMembers() {
    // m_updating keeps onTypedChanged and onContentChanged from reacting while the boxes are
    // refilled. A box is rewritten only when its text differs, so an unchanged box keeps its
    // caret.
    m_updating = true;
    if (textOf(m_content) != m_strContent)
        setTextOf(m_content, m_strContent);
    if (textOf(m_typed) != m_strTypedNumbers)
        setTextOf(m_typed, m_strTypedNumbers);
    m_updating = false;
    m_mobile->setText(toQString(m_strMobile));
    m_password->setText(toQString(m_strPassword));
    m_signature->setText(toQString(m_strSignature));
    m_balance->setText(QString::number(m_nBalance));
    m_chars->setText(QString::number(m_nContentChars));
    m_count->setText(QString::number(m_nRecipients));
    m_english->setChecked(!m_bDoubleByte);
    m_chinese->setChecked(m_bDoubleByte);
}

void CSMSSendDlg::countText() {
    // The count comes from m_strContent, not from the box, so callers update the member first.
    m_nContentChars = smscompose::countChars(m_strContent, m_bDoubleByte);
    m_chars->setText(QString::number(m_nContentChars));
    m_english->setChecked(!m_bDoubleByte);
    m_chinese->setChecked(m_bDoubleByte);
}

void CSMSSendDlg::countRecipients() {
    // This is the rows plus the digit runs in the typed text. A typed "010-12345678" therefore
    // counts as 2 here.
    m_nRecipients = m_list->GetRowCount() +
                    static_cast<int>(smscompose::typedNumbers(m_strTypedNumbers).size());
    m_count->setText(QString::number(m_nRecipients));
}

void CSMSSendDlg::onTypedChanged() {
    if (m_updating)
        return;
    const std::string text = textOf(m_typed);
    // When the filter removed anything, the box is rewritten under m_updating, so the change does
    // not re-enter this handler. The caret keeps its old position, clamped to the new length; it
    // is not moved back by the number of removed characters.
    m_strTypedNumbers = smscompose::filterTypedNumbers(text);
    if (m_strTypedNumbers != text) {
        m_updating = true;
        const int caret = m_typed->textCursor().position();
        setTextOf(m_typed, m_strTypedNumbers);
        QTextCursor cursor = m_typed->textCursor();
        cursor.setPosition(std::min(caret, static_cast<int>(m_typed->toPlainText().size())));
        m_typed->setTextCursor(cursor);
        m_updating = false;
    }
    countRecipients();
}

void CSMSSendDlg::onContentChanged() {
    if (m_updating)
        return;
    m_strContent = textOf(m_content);
    countText();
}

bool CSMSSendDlg::isBusy() const {
    return m_busy;
}

void CSMSSendDlg::setBusy(bool busy) {
    m_busy = busy;
    // Buttons are matched by their objectName read as a number. In mode 9, pick, remove, insert
    // signature, send and draft stay off even when idle, and both boxes stay read-only.
    const bool view = m_nMode == 9;
    for (QPushButton* b : m_buttons) {
        const int id = b->objectName().toInt();
        const bool lockedByMode =
            view && (id == IdPick || id == IdRemove || id == IdInsertSignature || id == IdSend ||
                     id == IdDraft);
        b->setEnabled(!busy && !lockedByMode);
    }
    m_typed->setReadOnly(busy || view);
    m_content->setReadOnly(busy || view);
    // Only a request on the worker or the keyword download can be
    // cancelled here; each turns 取消 on when it starts.
    m_cancel->setEnabled(busy && m_worker && m_worker->isRunning());
}

void CSMSSendDlg::OnCancelRequest() {
    // A keyword download in progress takes the cancel first. Otherwise the worker's request is
    // cancelled, and the bar shows the cancelling text until onFinished hides it.
    if (m_keywordStop) {
        *m_keywordStop = true;
        m_cancel->setEnabled(false);
        return;
    }
    if (!m_busy || !m_worker->isRunning())
        return;
    m_worker->cancel();
    m_cancel->setEnabled(false);
    m_progress->setFormat(toQString("正在取消..."));
    m_progress->setTextVisible(true);
}

void CSMSSendDlg::reject() {
    // A running request ends first: its result still has to be filed here.
    if (m_busy)
        return;
    QDialog::reject();
}

void CSMSSendDlg::closeEvent(QCloseEvent* event) {
    // Closing the window is refused while busy, the same as reject above.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool CSMSSendDlg::ensureRegistration() {
    // When either value is empty, the user is warned and the registration hook runs, and both
    // values are reread from the header. The result is true only when both are non-empty
    // afterwards.
    if (!m_strMobile.empty() && !m_strPassword.empty())
        return true;
    warn(
        "注册手机号或注册密码不能为空,将自动进入配置界面...\n可通过按钮功能[配置注册信息]进行修改!",
        this);
    if (m_ctx.registerAccount && m_ctx.registerAccount(this) && m_ctx.header) {
        m_strMobile = untilZero(m_ctx.header->smsMobile);
        m_strPassword = untilZero(m_ctx.header->smsPassword);
        m_mobile->setText(toQString(m_strMobile));
        m_password->setText(toQString(m_strPassword));
    }
    return !m_strMobile.empty() && !m_strPassword.empty();
}

void CSMSSendDlg::OnQueryBalance() {
    if (m_busy || !ensureRegistration())
        return;
    startRequest(SmsRequestKind::Balance);
}

void CSMSSendDlg::OnSend() {
    if (m_busy || !ensureRegistration())
        return;
    // The content is trimmed and recounted before any check, so the length checks see what will be
    // sent.
    readControls();
    m_strContent = smscompose::trimTrailingBlanks(m_strContent);
    countText();
    showMembers();
    // The count stands as the last change left it: a reopened message
    // counts each number it holds once.
    if (m_nRecipients <= 0) {
        warn("移动电话不能为空!", this);
        return;
    }
    if (m_nRecipients > smscompose::kMaxRecipients) {
        warn(gbk::format("移动电话个数(=%d)不能超过200个!", m_nRecipients), this);
        return;
    }
    const bool allowDuplicates = m_allowDuplicates->isChecked();
    m_list->clearSelection();

    // Typed numbers: each one valid, repeats only when the user agrees.
    const QString shown = m_typed->toPlainText();
    const auto runs = digitRuns(shown);
    std::vector<std::string> typed;
    auto selectTyped = [this](std::pair<int, int> run) {
        QTextCursor cursor = m_typed->textCursor();
        cursor.setPosition(run.first);
        cursor.setPosition(run.second, QTextCursor::KeepAnchor);
        m_typed->setTextCursor(cursor);
        m_typed->ensureCursorVisible();
    };
    // Each run is highlighted before it is checked, so the box shows the run a warning names. The
    // first invalid number stops the send. typed keeps repeats too, so its indices stay equal to
    // the indices in runs.
    for (const auto& run : runs) {
        const std::string number = fromQString(shown.mid(run.first, run.second - run.first));
        selectTyped(run);
        if (checkMobileNumber(number) != MobileCheck::Ok) {
            warn(gbk::format("您直接输入的移动电话(%s)不正确!", number.c_str()), this);
            return;
        }
        const bool repeated = std::find(typed.begin(), typed.end(), number) != typed.end();
        typed.push_back(number);
        if (repeated && !allowDuplicates &&
            !askNo(
                gbk::format("直接输入框内移动电话(%s)有重复,需要继续发送吗?(Y/N)", number.c_str()),
                this))
            return;
    }
    {
        QTextCursor cursor = m_typed->textCursor();
        cursor.clearSelection();
        m_typed->setTextCursor(cursor);
    }

    // Card rows against the typed numbers and against each other.
    const auto rowList = rows();
    for (size_t j = 0; j < rowList.size(); ++j) {
        const std::string& number = rowList[j].first;
        const auto at = std::find(typed.begin(), typed.end(), number);
        if (at != typed.end()) {
            // typed was filled in the order of runs, so the position of the first match also picks
            // its run to highlight.
            selectTyped(runs[static_cast<size_t>(at - typed.begin())]);
            m_list->SelectRow(static_cast<int>(j));
            if (!allowDuplicates &&
                !askNo(gbk::format("直接输入框与名片框中移动电话(%s)有重复,需要继续发送吗?(Y/N)",
                                   number.c_str()),
                       this))
                return;
            m_list->clearSelection();
            QTextCursor cursor = m_typed->textCursor();
            cursor.clearSelection();
            m_typed->setTextCursor(cursor);
        }
        // Each earlier row with the same number, compared ignoring case, raises its own question.
        // Both rows are shown selected while the question is open.
        for (size_t k = 0; k < j; ++k) {
            if (!gbk::equalsNoCase(rowList[k].first, number))
                continue;
            m_list->SelectRow(static_cast<int>(k));
            m_list->SelectRow(static_cast<int>(j), false);
            if (!allowDuplicates &&
                !askNo(
                    gbk::format("名片框内移动电话(%s)有重复,需要继续发送吗?(Y/N)", number.c_str()),
                    this))
                return;
            m_list->clearSelection();
        }
    }

    // The content was trimmed above, so content made only of spaces is refused here.
    if (m_strContent.empty()) {
        warn("短信内容不能为空(后面空格将被忽略)!", this);
        return;
    }
    if (std::string refusal = smscompose::lengthRefusal(m_nContentChars, m_bDoubleByte);
        !refusal.empty()) {
        warn(refusal, this);
        return;
    }

    // The message as it will be filed.
    m_strDestinations.clear();
    // The send count is rows plus typed numbers, repeats included, because the user agreed to each
    // repeat.
    m_nSendCount = static_cast<int>(rowList.size() + typed.size());
    m_record.Clear();
    std::vector<std::string> mobiles, names, destinations;
    for (const auto& [number, name] : rowList) {
        mobiles.push_back(number);
        names.push_back(name);
    }
    for (const std::string& number : typed)
        mobiles.push_back(number);
    m_strDestinations = joined(mobiles, ",");
    m_record.SetField(CSMSRecord::Mobiles, joined(mobiles, ";"));
    m_record.SetField(CSMSRecord::Names, namesField(names));
    m_record.SetField(CSMSRecord::Content, m_strContent);
    m_record.SetField(CSMSRecord::Direction, "发送");
    m_record.SetField(CSMSRecord::Channel, "dub2");
    m_record.SetField(CSMSRecord::Time, timeText(now(), "%Y%m%d%H%M%S"));
    m_record.SetField(CSMSRecord::Source, "手工");

    // Every number has 11 digits, so the joined text is 12 a number less one.
    const int length = static_cast<int>(m_strDestinations.size());
    // For example, two numbers give 23 characters and (23 + 1) / 12 = 2, which passes. A 10-digit
    // number among two gives 22 characters and (22 + 1) / 12 = 1, which is refused. This is also
    // where a company number that is no mobile stops the send.
    if ((length + 1) / 12 != m_nSendCount) {
        warn(gbk::format("移动电话有问题(Num=%d,MPLen=%d)!", m_nSendCount, length), this);
        return;
    }
    // The notice is shown only when the switch is nonzero and a hook exists. Cancel stops the
    // send, and a ticked box turns the notice off.
    if (m_ctx.run && m_ctx.run->noticeEnabled && m_ctx.notice) {
        bool dontShow = false;
        if (m_ctx.notice(this, false, dontShow) != msgbox::IdOk)
            return;
        if (dontShow)
            m_ctx.run->noticeEnabled = 0;
    }
    if (const std::string question = smscompose::hourQuestion(now()); !question.empty()) {
        // This box defaults to Yes, unlike askNo.
        if (showMessageBox(question, "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
                           msgbox::IdYes, this) != msgbox::IdYes)
            return;
    }
    startRequest(SmsRequestKind::Submit);
}

void CSMSSendDlg::startRequest(SmsRequestKind kind) {
    // The dialog turns busy before the request is built. If the worker refuses to start, busy is
    // cleared again and the dialog is left as it was.
    setBusy(true);
    SmsRequest request;
    request.kind = kind;
    request.regMobile = m_strMobile;
    request.regPassword = m_strPassword;
    // Only a send carries the destinations, content, count and keyword data. A balance query
    // carries only the registration.
    if (kind == SmsRequestKind::Submit) {
        request.destinations = m_strDestinations;
        request.content = m_strContent;
        request.sendCount = m_nSendCount;
        if (m_ctx.loadKeywords)
            request.keywords = m_ctx.loadKeywords();
        request.keywordSource = m_ctx.keywordSource;
        // The worker downloads the hour's word list itself, under the
        // request's progress and 取消; the result brings the list back.
        request.keywordHour = sensitiveKeywordHour(now());
    }
    // The gateway state is copied in. onFinished stores the state the worker returns, whatever the
    // outcome.
    const SmsGatewayState state = m_ctx.run ? m_ctx.run->gateway : SmsGatewayState{};
    if (!m_worker->start(request, m_ctx.gateway, state))
        setBusy(false);
    else
        m_cancel->setEnabled(true);
}

void CSMSSendDlg::onFinished(const SmsResult& result) {
    if (m_ctx.run)
        m_ctx.run->gateway = result.gateway;
    // The keyword list the worker brought back is stored even when the send failed.
    if (result.kind == SmsRequestKind::Submit && m_ctx.storeKeywords)
        m_ctx.storeKeywords(result.keywords);
    const bool success = result.outcome == SmsOutcome::Success;
    auto showBox = [this, &result] {
        if (!result.box.text.empty())
            showMessageBox(result.box.text, result.box.caption, result.box.icon, result.box.buttons,
                           result.box.defaultButton, this);
    };
    bool closeAfter = false;
    if (result.kind == SmsRequestKind::Balance) {
        if (success) {
            m_nBalance = result.balance;
            m_balance->setText(toQString(result.remain));
            // Whole: the first eight digits of a longer balance are another number.
            if (m_ctx.run)
                m_ctx.run->balanceCache = result.remain;
        }
        showBox();
    } else {
        showBox();
        if (success) {
            if (!result.msgId.empty()) {
                std::string channel = m_record.GetField(CSMSRecord::Channel);
                m_record.SetField(CSMSRecord::Channel,
                                  channel.empty() ? result.msgId : channel + "-" + result.msgId);
            }
            // The balance drops by the count sent, and on overflow it is held at the lowest long
            // long. For example, 10 minus 3 gives 7, and the text is cached for the run.
            if (__builtin_sub_overflow(m_nBalance, m_nSendCount, &m_nBalance))
                m_nBalance = std::numeric_limits<long long>::min();
            const std::string balance = std::to_string(m_nBalance);
            m_balance->setText(toQString(balance));
            if (m_ctx.run)
                m_ctx.run->balanceCache = balance;
            // A message the outbox cannot take keeps the dialog open with
            // all that was typed: the box tells why, and it can still be
            // kept as a draft.
            closeAfter =
                fileRecord(m_record, SmsOutbox) && m_ctx.tree && m_ctx.tree->shows(SmsOutbox);
        }
    }
    // The bar stays where the request ended; only a cancel's text goes.
    m_progress->setTextVisible(false);
    // Busy is cleared before done, and done bypasses the reject override, so the dialog can close
    // here.
    setBusy(false);
    if (closeAfter)
        done(QDialog::Rejected);
}

bool CSMSSendDlg::fileRecord(CSMSRecord& record, int systemFolder) {
    // Without a folder tree, nothing is filed and the call still counts as success.
    if (!m_ctx.tree)
        return true;
    // Kept first, then shown: the folder shows only what its file holds, and
    // a record the file cannot take is told and left to the dialog.
    CErrorBox errorBox(this);
    const SmsFileResult written =
        appendSMS2FolderFile(record, m_ctx.tree->systemFolderRef(systemFolder), &errorBox);
    // The message is shown whether or not the write succeeded.
    if (!written.message.empty())
        warn(written.message, this);
    if (!written.ok())
        return false;
    // Only a folder the tree is showing gets the record in memory. The record takes the UID that
    // Add assigns and is then inserted into the view by that UID.
    if (m_ctx.sms && m_ctx.tree->shows(systemFolder)) {
        const int number = m_ctx.sms->Add(record, -1);
        record.SetUID(number);
        if (m_ctx.view) {
            m_ctx.view->InsertSMSRow(m_ctx.sms->FindByUID(number));
            m_ctx.view->ShowRowCount();
        }
    }
    return true;
}

void CSMSSendDlg::OnSaveDraft() {
    if (m_busy)
        return;
    readControls();
    m_strContent = smscompose::trimTrailingBlanks(m_strContent);
    m_strMobile = gbk::trim(m_strMobile);
    m_strPassword = gbk::trim(m_strPassword);
    countText();
    showMembers();
    // A draft needs recipients or content, one of the two. Trimming the registration here changes
    // only the members.
    if (m_nRecipients <= 0 && m_strContent.empty()) {
        warn("移动电话和短信内容都为空,不能保存为草稿!", this);
        return;
    }
    if (m_nRecipients > smscompose::kMaxRecipients) {
        warn(gbk::format("移动电话个数(=%d)超过200个后,不能保存为草稿!", m_nRecipients), this);
        return;
    }
    std::vector<std::string> numbers, names;
    for (const auto& [number, name] : rows()) {
        numbers.push_back(number);
        names.push_back(name);
    }
    CSMSRecord draft;
    // The typed part is the box text after filtering, with its separators and line breaks.
    // loadRecord splits the field at the first '#'. Unlike a sent record, a draft has no channel
    // set.
    draft.SetField(CSMSRecord::Mobiles, joined(numbers, ";") + "#" + m_strTypedNumbers);
    draft.SetField(CSMSRecord::Names, namesField(names));
    draft.SetField(CSMSRecord::Content, m_strContent);
    draft.SetField(CSMSRecord::Direction, "草稿");
    draft.SetField(CSMSRecord::Time, timeText(now(), "%Y%m%d%H%M%S"));
    draft.SetField(CSMSRecord::Source, "手工");
    // A draft its file cannot take is not lost: the dialog stays open.
    if (!fileRecord(draft, SmsDrafts))
        return;
    accept();
}

void CSMSSendDlg::OnPick() {
    // Both card lists are needed. Without them the button does nothing.
    if (!m_ctx.pers || !m_ctx.unit)
        return;
    CCardImportSheet sheet("请选择个人和单位名片:(可同时选择)", this, 0,
                           m_ctx.pickerSources ? m_ctx.pickerSources() : CardImportSources());
    sheet.SetPersCardList(m_ctx.pers);
    sheet.SetUnitCardList(m_ctx.unit);
    sheet.SetMode(2);
    if (sheet.DoModal() != QDialog::Accepted)
        return;
    if (sheet.m_arrPersUID.empty() && sheet.m_arrUnitUID.empty()) {
        warn("没有选择个人名片和单位名片,请重新选择.", this);
        return;
    }
    // A personal card adds one row per number smsMobileNumbers returns, each with the card's name.
    for (int number : sheet.m_arrPersUID)
        if (const CPersCard* card = m_ctx.pers->FindByUID(number))
            for (const std::string& mobile : smsMobileNumbers(card->GetField(PF_MOBILE)))
                insertRow(mobile, std::string(card->GetField(PF_NAME)));
    // A company's numbers pass when they start with 1; one that is no mobile
    // stops the send at its length check.
    for (int number : sheet.m_arrUnitUID)
        if (const CUnitCard* card = m_ctx.unit->FindByUID(number))
            for (const std::string& written : phoneFieldNumbers(card->GetField(UF_MOBILE)))
                if (const std::string digits = smsNumberDigits(written); digits.starts_with('1'))
                    insertRow(digits, std::string(card->GetField(UF_NAME)));
    // The rows are counted once, after all cards are added.
    countRecipients();
}

void CSMSSendDlg::OnRemove() {
    std::vector<int> selected = m_list->SelectedRows();
    if (selected.empty()) {
        warn("请选中需要删除的移动电话与姓名/名称.", this, msgbox::Icon::None);
        return;
    }
    if (showMessageBox("你将删除移动电话与姓名/名称,该操作将不能恢复,请确认?(Y/N)", "请选择",
                       msgbox::Icon::Question, msgbox::Buttons::YesNo, msgbox::IdYes,
                       this) != msgbox::IdYes)
        return;
    // Rows are removed from the back of the selection list. When that list is in ascending order,
    // the indices still to be removed stay valid.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        m_list->DeleteRow(*it);
    countRecipients();
}

void CSMSSendDlg::OnInsertSignature() {
    if (m_strSignature.empty())
        return;
    readControls();
    // The signature is appended directly, with no separator. readControls first keeps what the
    // user has typed.
    m_strContent += m_strSignature;
    countText();
    showMembers();
}

SmsBoxFn CSMSSendDlg::boxes() {
    // Questions from the keyword check are shown with this dialog as their parent.
    return [this](const msgbox::Call& box) {
        return showMessageBox(box.text, box.caption, box.icon, box.buttons, box.defaultButton,
                              this);
    };
}

SmsKeywordFetcher CSMSSendDlg::keywordFetcher() {
    // The download runs on a worker while this thread keeps the dialog
    // painted, its bar moving and its 取消 able to stop it; the list in use
    // stays then.
    return [this](const SmsKeywordSource& source) {
        // The download runs on its own thread while the local event loop keeps the window thread
        // working. The progress callback stores the done and total byte counts in atomics and
        // returns false once stop is set. Every 50 ms the timer maps them to 0 to 1000; for
        // example, 250 of 1000 bytes gives 250. m_keywordStop points at the local flag only while
        // the loop runs.
        SmsKeywordFetch fetched;
        std::atomic<bool> stop{false};
        std::atomic<long long> done{0}, total{0};
        QEventLoop loop;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            fetched = fetchSensitiveKeywordFile(source, [&](long long d, long long t) {
                done = d;
                total = t;
                return !stop.load();
            });
        }));
        connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        QTimer bar;
        connect(&bar, &QTimer::timeout, this, [&] {
            if (total > 0) {
                m_progress->setRange(0, 1000);
                m_progress->setValue(static_cast<int>(std::min(1000LL, done * 1000 / total)));
            }
        });
        // The bar shows the download meanwhile; afterwards it stands where
        // the last request left it.
        const int barMin = m_progress->minimum(), barMax = m_progress->maximum();
        const int barValue = m_progress->value();
        m_keywordStop = &stop;
        m_cancel->setEnabled(true);
        worker->start();
        bar.start(50);
        loop.exec();
        // The loop has quit on the thread's finished signal. The wait makes sure fetched is fully
        // written before it is read.
        worker->wait();
        m_keywordStop = nullptr;
        m_cancel->setEnabled(false);
        m_progress->setRange(barMin, barMax);
        m_progress->setValue(barValue);
        return fetched;
    };
}

void CSMSSendDlg::OnCheckKeywords() {
    if (m_busy)
        return;
    readControls();
    SmsKeywordState state = m_ctx.loadKeywords ? m_ctx.loadKeywords() : SmsKeywordState{};
    std::string found;
    // A download keeps the window thread turning: the buttons stay off.
    setBusy(true);
    const int clean = CheckSensitiveKeyword(m_strContent, state, m_ctx.keywordSource, found,
                                            boxes(), sensitiveKeywordHour(now()), keywordFetcher());
    setBusy(false);
    if (m_ctx.storeKeywords)
        m_ctx.storeKeywords(state);
    // A result of 1 means no keyword was found. Otherwise found lists the keywords that matched.
    if (clean == 1)
        warn("短信内容中没有发现敏感关键字!", this);
    else
        warn(gbk::format(
                 "短信内容中发现以下敏感关键字,可能被移动运营商拦截并正常计费,为保护您的利益,"
                 "建议修改或取消!\n[%s]",
                 found.c_str()),
             this);
}
