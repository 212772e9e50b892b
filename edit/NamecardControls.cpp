/*
 * Builders for the controls of the name-card pages. Each one makes a widget, tags it with its
 * resource id so that pages can find it again through findByResourceId, and returns the widget or
 * a layout holding it. listWithButtons ties a list box and its four buttons into a
 * CValueListEditor. kEmailTexts and kImTexts are the text sets handed to such editors for the
 * e-mail and instant-messaging lists.
 */
#include "edit/NamecardControls.h"

#include "edit/EditCommon.h"
#include "lists/TipListBox.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/TextBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace namecard {

const ValueListTexts kEmailTexts = {"增加电子邮件",
                                    "修改电子邮件",
                                    "电子邮件",
                                    3,
                                    ListRows::Items,
                                    "该电子邮件已经存在,不能重复增加!",
                                    "该[电子邮件]已经存在,不能重复增加!",
                                    "请选中需要删除的电子邮件!",
                                    "请选中需要修改的电子邮件!",
                                    "请选中需要下移的电子邮件!"};
const ValueListTexts kImTexts = {"增加[即时通信]",
                                 "修改[即时通信]",
                                 "即时通信",
                                 2,
                                 ListRows::Accounts,
                                 "该[即时通信]已经存在,不能重复增加!",
                                 "该[即时通信]已经存在,不能重复增加!",
                                 "请选中需要删除的即时通信!",
                                 "请选中需要修改的[即时通信]!",
                                 "请选中需要下移的即时通信!"};

// Every button made here carries its resource id, which lockControls and setToolTips depend on to
// reach it.
QPushButton* button(QWidget* parent, int id, const char* text) {
    auto* b = new QPushButton(toQString(text), parent);
    setResourceId(b, id);
    return b;
}

QVBoxLayout* buttonColumn(QWidget* parent, std::span<const ListButton> listButtons,
                          std::span<QPushButton*> out) {
    auto* column = new QVBoxLayout;
    // Stops at the shorter span: surplus descriptions build no button, and surplus out slots are
    // left as they were.
    for (size_t i = 0; i < listButtons.size() && i < out.size(); ++i) {
        out[i] = button(parent, listButtons[i].id, listButtons[i].text);
        out[i]->setToolTip(toQString(listButtons[i].tip));
        out[i]->setMaximumWidth(28);
        column->addWidget(out[i]);
    }
    column->addStretch();
    return column;
}

QHBoxLayout* pickRow(QWidget* parent, int editId, int buttonId, QLineEdit*& edit,
                     QPushButton*& pick) {
    edit = new QLineEdit(parent);
    setResourceId(edit, editId);
    // The box cannot be typed in; its text can only be set by code.
    edit->setReadOnly(true);
    pick = button(parent, buttonId, "选");
    pick->setMaximumWidth(28);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(pick);
    return row;
}

QLineEdit* lineEdit(QWidget* parent, int id, int maxBytes) {
    auto* e = new QLineEdit(parent);
    setResourceId(e, id);
    // The limit counts GBK bytes, not characters.
    limitGbkBytes(e, maxBytes);
    return e;
}

QPlainTextEdit* textEdit(QWidget* parent, int id, int maxBytes) {
    auto* e = new CTextBox(parent);
    setResourceId(e, id);
    // Tab moves the focus to the next control instead of typing a tab into the text.
    e->setTabChangesFocus(true);
    e->setMaximumHeight(48);
    limitGbkBytes(e, maxBytes);
    return e;
}

QLabel* label(QWidget* parent, const char* text) {
    return new QLabel(toQString(text), parent);
}

CValueListEditor* listWithButtons(QWidget* page, QGridLayout* grid, int row, const char* caption,
                                  int listId, std::array<int, 4> buttonIds,
                                  const ValueListTexts& texts, const EditContext& context,
                                  const int& mode) {
    // A long address shows whole in a tip; the menu copies the entry.
    auto* list = new CTipListBox(page);
    // The resource id lets pages reach the list through findByResourceId, for example to set its
    // tooltip.
    setResourceId(list, listId);
    list->setMaximumHeight(64);
    auto* add = button(page, buttonIds[0], "+");
    auto* remove = button(page, buttonIds[1], "-");
    auto* modify = button(page, buttonIds[2], "改");
    auto* down = button(page, buttonIds[3], "下");
    auto* buttons = new QVBoxLayout;
    // The buttons are stacked in the order of buttonIds: add, remove, modify, move down.
    for (QPushButton* b : {add, remove, modify, down}) {
        b->setMaximumWidth(28);
        buttons->addWidget(b);
    }
    // The caption goes in column 0, the list in column 1 and the buttons in column 2 of the given
    // grid row.
    grid->addWidget(label(page, caption), row, 0);
    grid->addWidget(list, row, 1);
    grid->addLayout(buttons, row, 2);
    // mode is passed on as the same reference the caller gave.
    return new CValueListEditor(page, list, add, remove, modify, down, texts, context, mode);
}

} // namespace namecard
