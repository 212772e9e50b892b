/*
 * Provides checkInputRule, which picks a refusal text for a value by mode, and two dialogs that
 * use the same flow. The caller fills the public members, and a show that is not spontaneous loads
 * them into the widgets. onOk trims the input, validates it and calls accept only when it passes.
 * addButtons builds the shared OK and Cancel row. Each dialog wires OK to its own validating onOk,
 * and Cancel rejects directly.
 */
#include "edit/InputInfoDlg.h"
#include "lists/AutoCompleteCombo.h"

#include "Pallix/src/GbkText.h"
#include "edit/EditCommon.h"
#include "edit/EditResource.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <limits>

namespace {

const char kCaptionHint[] = "提示";

// Prefixes rule messages with the label, for example a label "Name" gives "[Name]类型: ".
std::string bracketed(std::string_view label) {
    std::string text = "[";
    text += label;
    text += "]类型: ";
    return text;
}

// The returned OK button is left unconnected so the caller can attach a validating slot; Cancel is
// already wired to reject.
QPushButton* addButtons(QDialog* dialog, QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(toQString("确  定"), dialog);
    setResourceId(ok, IDOK);
    ok->setDefault(true);
    auto* cancel = new QPushButton(toQString("取  消"), dialog);
    setResourceId(cancel, IDCANCEL);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

} // namespace

// Every mode refuses an empty value first, so mode 0 and any mode outside 1 to 5 refuse only
// emptiness.
std::string checkInputRule(int mode, std::string_view label, std::string_view value) {
    if (value.empty())
        return "输入内容不能为空.";
    // Both messages are built before the switch; mode 4 refuses a narrower set than mode 1 (no
    // '.') yet reuses the same message.
    const std::string bracketsText = bracketed(label) + "不允许下列字符[](){TAB键}和\";|$%~\".";
    const std::string blanksText = bracketed(label) + "不允许下列字符{空格/TAB键}和\";|$%~\".";
    switch (mode) {
    case 1: return containsAnyChar(value, "\t;|$%~.[]()") ? bracketsText : std::string();
    case 2: return containsAnyChar(value, " \t;|$%~") ? blanksText : std::string();
    case 3:
        if (containsAnyChar(value, " \t;|$%~"))
            return blanksText;
        // Mode 3 checks blanks before the '@' test. For example, "a b@c" gets the blank message
        // and "abc" gets the format message, while "a@c" passes.
        return containsAnyChar(value, "@") ? std::string() : bracketed(label) + "格式错误.";
    case 4: return containsAnyChar(value, "\t;|$%~[]()") ? bracketsText : std::string();
    // Rule 1 for a name that also becomes part of a key of the settings file,
    // where "=" would end the key.
    case 5:
        return containsAnyChar(value, "\t;|$%~.[]()=")
                   ? bracketed(label) + "不允许下列字符[](){TAB键}和\";|$%~=\"."
                   : std::string();
    default: return {};
    }
}

CInputInfoDlg::CInputInfoDlg(std::string caption, QWidget* parent)
    : QDialog(parent), m_strCaption(std::move(caption)) {
    setResourceId(this, IDD_INPUT_INFO);
    setWindowTitle(toQString("信息输入管理"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_label = new QLabel(this);
    setResourceId(m_label, IDC_INPUT_LABEL);
    m_edit = new QLineEdit(this);
    setResourceId(m_edit, IDC_INPUT_VALUE);
    // The box takes a value of any length; Qt's own cut would shorten a long
    // given value on OK.
    m_edit->setMaxLength(std::numeric_limits<int>::max());
    m_edit->setMinimumWidth(260);
    row->addWidget(m_label);
    row->addWidget(m_edit, 1);
    layout->addLayout(row);
    QPushButton* ok = addButtons(this, layout);
    connect(ok, &QPushButton::clicked, this, &CInputInfoDlg::onOk);
}

void CInputInfoDlg::showEvent(QShowEvent* event) {
    // A spontaneous show, such as a restore by the window system, skips the reload so text being
    // edited is kept.
    if (!event->spontaneous()) {
        m_label->setText(toQString(m_strLabel));
        setTextOf(m_edit, m_strValue);
        setWindowTitle(toQString(m_strCaption));
    }
    QDialog::showEvent(event);
}

void CInputInfoDlg::onOk() {
    // m_strValue is updated before validation, so after a refusal it already holds the trimmed
    // text the user must correct.
    m_strValue = gbk::trim(textOf(m_edit));
    setTextOf(m_edit, m_strValue);
    const std::string refusal = checkInputRule(m_nMode, m_strLabel, m_strValue);
    if (!refusal.empty()) {
        showMessageBox(refusal, kCaptionHint, msgbox::Icon::None, msgbox::Buttons::Ok, 0, this);
        return;
    }
    accept();
}

// The mode is read only in showEvent, where mode 2 fills the type list from m_typeChoices; in
// other modes the list holds at most the given m_strType.
CInputTypedInfoDlg::CInputTypedInfoDlg(std::string caption, int mode, QWidget* parent)
    : QDialog(parent), m_nMode(mode), m_strCaption(std::move(caption)) {
    setResourceId(this, IDD_INPUT_TYPED_INFO);
    setWindowTitle(toQString("信息输入管理"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_typeLabel = new QLabel(this);
    setResourceId(m_typeLabel, IDC_INPUT_LABEL);
    m_contentLabel = new QLabel(this);
    setResourceId(m_contentLabel, IDC_INPUT_CONTENT_LABEL);
    m_typeList = new QComboBox(this);
    setResourceId(m_typeList, IDC_INPUT_TYPE);
    takeDesktopComboKeys(m_typeList);
    auto* equals = new QLabel(QStringLiteral("="), this);
    setResourceId(equals, IDC_INPUT_EQUALS);
    m_contentBox = new QComboBox(this);
    setResourceId(m_contentBox, IDC_INPUT_CONTENT);
    m_contentBox->setEditable(true);
    // Typed content is not added to the list as an item; onOk reads it back as the edit text.
    m_contentBox->setInsertPolicy(QComboBox::NoInsert);
    installAutoComplete(m_contentBox);
    takeDesktopComboKeys(m_contentBox);
    m_contentBox->setMinimumWidth(200);
    grid->addWidget(m_typeLabel, 0, 0);
    grid->addWidget(m_contentLabel, 0, 2);
    grid->addWidget(m_typeList, 1, 0);
    grid->addWidget(equals, 1, 1);
    grid->addWidget(m_contentBox, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    QPushButton* ok = addButtons(this, layout);
    connect(ok, &QPushButton::clicked, this, &CInputTypedInfoDlg::onOk);
}

namespace {

// Selects the item equal to text ignoring case, inserting it at the top first
// when the box lacks it.
void selectOrInsertAtTop(QComboBox* box, std::string_view text) {
    for (int i = 0; i < box->count(); ++i) {
        // The comparison ignores case, so with items "QQ" and "MSN" the text "qq" selects the
        // existing "QQ" and keeps its spelling; "ICQ" would be inserted at index 0 and shift the
        // rest down.
        if (gbk::equalsNoCase(fromQString(box->itemText(i)), text)) {
            box->setCurrentIndex(i);
            return;
        }
    }
    box->insertItem(0, toQString(text));
    box->setCurrentIndex(0);
}

} // namespace

void CInputTypedInfoDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        setWindowTitle(toQString(m_strCaption));
        m_typeLabel->setText(toQString(m_strTypeLabel));
        m_contentLabel->setText(toQString(m_strContentLabel));
        // Both lists are rebuilt on every non-spontaneous show, so items inserted by an earlier
        // show do not pile up.
        m_typeList->clear();
        m_contentBox->clear();
        if (m_nMode == 2) {
            for (const std::string& type : m_typeChoices)
                m_typeList->addItem(toQString(type));
        }
        // The first choice is a default that a non-empty m_strType then overrides. With no choices
        // and no m_strType, the type is empty and onOk refuses it.
        if (m_typeList->count() > 0)
            m_typeList->setCurrentIndex(0);
        if (!m_strType.empty())
            selectOrInsertAtTop(m_typeList, m_strType);
        if (!m_strContent.empty())
            selectOrInsertAtTop(m_contentBox, m_strContent);
        else
            m_contentBox->setEditText(QString());
    }
    QDialog::showEvent(event);
}

void CInputTypedInfoDlg::onOk() {
    // Shows at most one message. An empty value is refused, and so is a value with an inner space
    // or ';'; outer spaces were already trimmed.
    const auto refuse = [this](const std::string& label, const std::string& value) {
        std::string text;
        if (value.empty())
            text = bracketed(label) + "内容不能为空.";
        else if (containsAnyChar(value, " ;"))
            text = bracketed(label) + "内容中不允许有空格和分号.";
        if (!text.empty())
            showMessageBox(text, kCaptionHint, msgbox::Icon::None, msgbox::Buttons::Ok, 0, this);
        return !text.empty();
    };
    const std::string content = gbk::trim(textOf(m_contentBox));
    // Content is checked before type, so only the first failing field is reported.
    if (refuse(m_strContentLabel, content))
        return;
    const std::string type = gbk::trim(textOf(m_typeList));
    if (refuse(m_strTypeLabel, type))
        return;
    // The members change only after both values pass, unlike CInputInfoDlg, so a refused entry
    // leaves them as the caller set them.
    m_strContent = content;
    m_strType = type;
    accept();
}
