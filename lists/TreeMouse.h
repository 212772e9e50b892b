#pragma once
// The left button in a navigation tree as the tree control takes it: a press
// on a folder's picture or text waits for the release, which is the click;
// once the mouse moves off with the button down it is a drag, which no
// window takes, so it changes nothing, the selection included. A press left
// of the picture (the +/- box, the lines) is a click at once, and on the box
// it then opens or closes the folder. The second press of a double click
// opens or closes the folder and is no click.
#include <QPoint>
#include <functional>
#include <optional>

class QEvent;
class QMouseEvent;
class QTreeWidget;
class QTreeWidgetItem;

class CTreeMouse {
public:
    using Click = std::function<void(QTreeWidgetItem*)>;
    CTreeMouse(QTreeWidget& tree, Click click) : m_tree(tree), m_click(std::move(click)) {}

    // Each takes a left-button event whole and says so; any other is the
    // caller's.
    bool press(QMouseEvent* event);
    bool move(QMouseEvent* event);
    bool release(QMouseEvent* event);
    bool doubleClick(QMouseEvent* event);
    // The right button, from the tree's viewport events: a release near its
    // press is a click, which opens the menu at the release (menu gets the
    // global point); a release after a drag opens nothing. True when the
    // event was the release, taken whole.
    bool rightButton(QEvent* event, const std::function<void(QPoint)>& menu);

private:
    QTreeWidget& m_tree;
    Click m_click;
    QTreeWidgetItem* m_pressed = nullptr;
    QPoint m_pressPos;
    bool m_dragging = false;
    std::optional<QPoint> m_rightPressAt;
};
