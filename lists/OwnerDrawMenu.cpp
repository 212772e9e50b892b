#include "lists/OwnerDrawMenu.h"

#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

COwnerDrawMenu::COwnerDrawMenu(QWidget* owner) : menu_(owner) {}

QAction* COwnerDrawMenu::AppendItem(int id, std::string_view gbkText, bool enabled) {
    QAction* action = menu_.addAction(toQString(gbkText));
    setResourceId(action, id);
    action->setData(id);
    action->setEnabled(enabled);
    return action;
}

void COwnerDrawMenu::AppendSeparator() {
    menu_.addSeparator();
}

void COwnerDrawMenu::SetDefaultItem(int id) {
    menu_.setDefaultAction(Item(id));
}

void COwnerDrawMenu::UpdateMenuState(const std::function<bool(int id)>& enabled) {
    for (QAction* action : menu_.actions()) {
        if (!action->isSeparator())
            action->setEnabled(enabled(action->data().toInt()));
    }
}

QAction* COwnerDrawMenu::Item(int id) const {
    for (QAction* action : menu_.actions()) {
        if (!action->isSeparator() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

int COwnerDrawMenu::Track(QPoint globalPos) {
    QAction* chosen = menu_.exec(globalPos);
    return chosen ? chosen->data().toInt() : 0;
}
