/*
 * Turns mouse events on a QTreeWidget into clicks reported through m_click, and right-button press
 * and release pairs into context-menu calls. A left press on an item's rect is only remembered, in
 * m_pressed and m_pressPos. move sets m_dragging once the pointer has gone the start-drag
 * distance, and release reports a click only if no drag began. A press left of the rect reports at
 * once and may toggle the folder. move, release and doubleClick rely on the state press leaves, so
 * all four must get events from the same tree.
 */
#include "lists/TreeMouse.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

namespace {
bool hasBox(const QTreeWidgetItem* item) {
    // An item counts as having a box when it has children or forces the indicator, so a folder not
    // yet filled counts too.
    return item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}
} // namespace

bool CTreeMouse::press(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    event->accept();
    m_tree.setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* item = m_tree.itemAt(pos);
    m_pressed = nullptr;
    m_dragging = false;
    if (!item)
        return true;
    const int left = m_tree.visualItemRect(item).left();
    if (pos.x() >= left) {
        m_pressed = item;
        m_pressPos = pos;
        return true;
    }
    // The box lies within one indentation step left of the item rect. A press further left, on the
    // tree lines, clicks without toggling.
    const bool onBox = pos.x() >= left - m_tree.indentation() && hasBox(item);
    m_click(item);
    if (onBox)
        item->setExpanded(!item->isExpanded());
    return true;
}

bool CTreeMouse::move(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    event->accept();
    if (m_pressed && (event->position().toPoint() - m_pressPos).manhattanLength() >=
                         QApplication::startDragDistance())
        m_dragging = true;
    return true;
}

bool CTreeMouse::release(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    event->accept();
    QTreeWidgetItem* pressed = m_pressed;
    m_pressed = nullptr;
    if (pressed && !m_dragging)
        m_click(m_tree.itemAt(event->position().toPoint()));
    m_dragging = false;
    return true;
}

bool CTreeMouse::doubleClick(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* item = m_tree.itemAt(pos);
    // Left of the item rect the second press is handled as an ordinary press, so it clicks and may
    // toggle the box once more.
    if (item && pos.x() < m_tree.visualItemRect(item).left())
        return press(event);
    event->accept();
    if (item && item->childCount() > 0)
        item->setExpanded(!item->isExpanded());
    return true;
}

bool CTreeMouse::rightButton(QEvent* event, const std::function<void(QPoint)>& menu) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        m_rightPressAt = at;
        return false;
    }
    const bool click = m_rightPressAt &&
                       (at - *m_rightPressAt).manhattanLength() < QApplication::startDragDistance();
    m_rightPressAt.reset();
    event->accept();
    if (click)
        menu(mouse->globalPosition().toPoint());
    return true;
}
