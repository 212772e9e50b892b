#include "lists/OwnerDrawMenu.h"

#include "lists/GfxListIds.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <algorithm>

namespace {

// The items' own measure and the etched separator, over whatever style the
// program shows: an item is 25 pixels high (more for a taller font) and its
// text plus 42 wide, room for a 20-pixel image cell; a separator is 6 high.
class MenuItemStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || !item)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return {10, COwnerDrawMenu::kSeparatorHeight};
        if (item->text.isEmpty())
            return {100, COwnerDrawMenu::kImageSize + 5};
        QString text = item->text;
        text.replace(QLatin1Char('\t'), QStringLiteral("    "));
        text.remove(QLatin1Char('&'));
        const QFontMetrics metrics(item->font);
        const int height = std::max(COwnerDrawMenu::kImageSize + 5, metrics.height());
        return {metrics.horizontalAdvance(text) + 17 + std::max(COwnerDrawMenu::kImageSize, height),
                height};
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuItem && item &&
            item->menuItemType == QStyleOptionMenuItem::Separator) {
            // Etched: a shadow line over a highlight line.
            const QRect& r = option->rect;
            painter->save();
            painter->fillRect(r, option->palette.color(QPalette::Window));
            painter->setPen(option->palette.color(QPalette::Dark));
            painter->drawLine(r.left() + 2, r.top() + 2, r.right() - 2, r.top() + 2);
            painter->setPen(option->palette.color(QPalette::Light));
            painter->drawLine(r.left() + 2, r.top() + 3, r.right() - 2, r.top() + 3);
            painter->restore();
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

COwnerDrawMenu::COwnerDrawMenu(QWidget* owner) : m_menu(owner) {
    // A fresh copy of the program's style under the proxy: the proxy owns it,
    // and the menu owns the proxy.
    auto* style = new MenuItemStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(&m_menu);
    m_menu.setStyle(style);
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
