#include "lists/OwnerDrawMenu.h"

#include "lists/GfxListIds.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

COwnerDrawMenu::COwnerDrawMenu(QWidget* owner) : m_menu(owner) {
}

QAction* COwnerDrawMenu::AppendItem(int id, std::string_view gbkText, bool enabled) {
    QAction* action = m_menu.addAction(toQString(gbkText));
    setResourceId(action, id);
    action->setData(id);
    action->setEnabled(enabled);
    return action;
}

void COwnerDrawMenu::AppendSeparator() {
    m_menu.addSeparator();
}

void COwnerDrawMenu::SetDefaultItem(int id) {
    m_menu.setDefaultAction(Item(id));
}

void COwnerDrawMenu::UpdateMenuState(const std::function<bool(int id)>& enabled) {
    for (QAction* action : m_menu.actions()) {
        if (!action->isSeparator())
            action->setEnabled(enabled(action->data().toInt()));
    }
}

QAction* COwnerDrawMenu::Item(int id) const {
    for (QAction* action : m_menu.actions()) {
        if (!action->isSeparator() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

int COwnerDrawMenu::Track(QPoint globalPos) {
    QAction* chosen = m_menu.exec(globalPos);
    return chosen ? chosen->data().toInt() : 0;
}

void BuildEditMenu(COwnerDrawMenu& menu, const QLineEdit& edit) {
    const bool selection = edit.hasSelectedText();
    const QClipboard* clipboard = QApplication::clipboard();
    menu.AppendItem(gfxids::kEditUndo, "撤销&U", edit.isUndoAvailable());
    menu.AppendSeparator();
    menu.AppendItem(gfxids::kEditCut, "剪切&T", selection && !edit.isReadOnly());
    menu.AppendItem(gfxids::kEditCopy, "拷贝&C", selection);
    menu.AppendItem(gfxids::kEditPaste, "粘贴&P",
                    !edit.isReadOnly() && clipboard && !clipboard->text().isEmpty());
}

void RunEditCommand(QLineEdit& edit, int id) {
    switch (id) {
    case gfxids::kEditUndo: edit.undo(); break;
    case gfxids::kEditCut: edit.cut(); break;
    case gfxids::kEditCopy: edit.copy(); break;
    case gfxids::kEditPaste: edit.paste(); break;
    default: break;
    }
}
