#include "lists/SplitterWnd.h"

#include "res/ResImages.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {
class EdgeLimitedHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    // The dragged bar (the splitter's tracking line until the release) is
    // held 100 pixels from the splitter's left or top edge.
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton))
            return QSplitterHandle::mouseMoveEvent(e);
        const QPoint global = heldFromEdge(e->globalPosition().toPoint());
        QMouseEvent held(e->type(), mapFromGlobal(global), global, e->button(), e->buttons(),
                         e->modifiers());
        QSplitterHandle::mouseMoveEvent(&held);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return QSplitterHandle::mouseReleaseEvent(e);
        const QPoint global = heldFromEdge(e->globalPosition().toPoint());
        QMouseEvent held(e->type(), mapFromGlobal(global), global, e->button(), e->buttons(),
                         e->modifiers());
        QSplitterHandle::mouseReleaseEvent(&held);
    }

    // The bar is one flat fill in the theme's bar colour, no grip.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
    }

private:
    QPoint heldFromEdge(QPoint global) const {
        QPoint at = splitter()->mapFromGlobal(global);
        if (orientation() == Qt::Horizontal)
            at.setX(std::max(at.x(), CMyExtSplitterWnd::kMinimumFromEdge));
        else
            at.setY(std::max(at.y(), CMyExtSplitterWnd::kMinimumFromEdge));
        return splitter()->mapToGlobal(at);
    }
};

// A pane given the focus takes it where it last had it, else at its first
// control that takes the focus, else itself: a pane that is a splitter or a
// view of several controls has keys go where they are answered.
void activatePane(QWidget* pane) {
    const auto takes = [pane](QWidget* w) {
        return w && (w == pane || pane->isAncestorOf(w)) && w->isVisibleTo(pane->window()) &&
               w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
    };
    QWidget* target = pane->focusWidget();
    if (!takes(target)) {
        target = pane;
        for (QWidget* w = pane->nextInFocusChain(); w && w != pane; w = w->nextInFocusChain()) {
            if (takes(w)) {
                target = w;
                break;
            }
        }
    }
    target->setFocus(Qt::OtherFocusReason);
}

constexpr int kBarWidth = 8;
constexpr int kHandleLength = 50;

class ArrowHandle : public QSplitterHandle {
public:
    ArrowHandle(Qt::Orientation o, CCollapsibleSplitterWnd* parent)
        : QSplitterHandle(o, parent), m_owner(parent) {
        setMouseTracking(true);
        // The handle lights some 10 ms after the pointer comes to rest on it
        // and stays lit as long as the pointer is found there, however it
        // leaves.
        m_hoverTimer.setInterval(10);
        connect(&m_hoverTimer, &QTimer::timeout, this, [this] { checkHover(); });
    }

    // The handle: 8 x 50 across the middle of a vertical bar, 2 pixels
    // right of the first column; 50 x 8 along a horizontal one, 2 pixels
    // below the first row (the splitter's 1-pixel border included).
    QRect arrowRect() const {
        if (m_owner->mode() == 0 || m_owner->count() < 1)
            return {};
        const int first = m_owner->sizes().value(0);
        QRect r = orientation() == Qt::Horizontal
                      ? QRect(first + 2, m_owner->height() / 2 - 25, kBarWidth, kHandleLength)
                      : QRect(m_owner->width() / 2 - 25, first + 2, kHandleLength, kBarWidth);
        return r.translated(-pos());
    }

protected:
    // The bar shows the splitter under it (its panes' frames); only the
    // arrow is drawn here.
    void paintEvent(QPaintEvent*) override {
        QRect r = arrowRect();
        const QPixmap& bitmap = m_owner->handleBitmap(m_owner->handleSlot());
        // Without its bitmap the handle shows no arrow.
        if (r.isEmpty() || bitmap.isNull())
            return;
        QPainter p(this);
        const int frame = m_hover ? 1 : 0;
        p.drawPixmap(r.topLeft(), bitmap, QRect(QPoint(frame * r.width(), 0), r.size()));
    }
    // What the button does is decided where it is: pressed off the arrow
    // the bar is dragged, released on the arrow the pane toggles (a drag
    // under way ends there first).
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            m_pressed = true;
        if (!arrowRect().contains(e->position().toPoint()))
            QSplitterHandle::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const bool over = arrowRect().contains(e->position().toPoint());
        setCursor(over ? Qt::ArrowCursor
                       : (orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor));
        m_hoverTimer.start();
        if (!over)
            QSplitterHandle::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::RightButton) {
            m_owner->ReverseMode();
            update();
            return;
        }
        if (e->button() != Qt::LeftButton)
            return;
        m_pressed = false;
        const bool onHandle = arrowRect().contains(e->position().toPoint());
        QSplitterHandle::mouseReleaseEvent(e);
        if (onHandle)
            m_owner->Toggle();
        update();
    }

private:
    void checkHover() {
        if (m_pressed || !arrowRect().contains(mapFromGlobal(QCursor::pos()))) {
            m_hoverTimer.stop();
            setHover(false);
        } else {
            setHover(true);
        }
    }
    void setHover(bool hover) {
        if (hover != m_hover) {
            m_hover = hover;
            update();
        }
    }

    CCollapsibleSplitterWnd* m_owner;
    bool m_hover = false;
    bool m_pressed = false;
    QTimer m_hoverTimer;
};
} // namespace

CMyExtSplitterWnd::CMyExtSplitterWnd(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    // Only the left and top edge keep a pane from the bar; dragged towards
    // the right or bottom edge the bar goes on, and a pane it leaves less
    // than its minimum is no longer shown.
    setChildrenCollapsible(true);
    setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    // A dragged bar is a tracking line; the panes move at the release.
    setOpaqueResize(false);
}

void CMyExtSplitterWnd::paintEvent(QPaintEvent*) {
    // The frame around the panes in the theme's background.
    QPainter p(this);
    const QRect r = rect();
    const QColor ground = palette().color(QPalette::Window);
    p.fillRect(QRect(r.left(), r.top(), r.width(), kBorder), ground);
    p.fillRect(QRect(r.left(), r.bottom() - kBorder + 1, r.width(), kBorder), ground);
    p.fillRect(QRect(r.left(), r.top(), kBorder, r.height()), ground);
    p.fillRect(QRect(r.right() - kBorder + 1, r.top(), kBorder, r.height()), ground);
}

QSplitterHandle* CMyExtSplitterWnd::createHandle() {
    return new EdgeLimitedHandle(orientation(), this);
}

int CMyExtSplitterWnd::extent() const {
    const QRect r = contentsRect();
    return orientation() == Qt::Horizontal ? r.width() : r.height();
}

void CMyExtSplitterWnd::hidePane(int index) {
    if (index < 0 || index >= count())
        return;
    m_hidden = index;
    m_keptSizes = sizes();
    m_keptExtent = extent();
    // The pane with the focus hands it to the next pane (the first after the
    // last) before it goes.
    QWidget* pane = widget(index);
    const QWidget* focus = QApplication::focusWidget();
    if (count() > 1 && focus && (focus == pane || pane->isAncestorOf(focus)))
        activatePane(widget((index + 1) % count()));
    pane->hide();
}

void CMyExtSplitterWnd::showPane(int recalc) {
    if (m_hidden < 0)
        return;
    const int index = m_hidden;
    m_hidden = -1;
    widget(index)->show();
    if (!recalc || m_keptSizes.size() != count())
        return;
    // The panes and bars filled the splitter when the pane was hidden; now
    // they fill it again, grown or shrunk by what the splitter did meanwhile.
    // Every pane but the last comes back at its size, the last takes the
    // rest.
    int room = extent() - m_keptExtent;
    for (int size : m_keptSizes)
        room += size;
    QList<int> restored = m_keptSizes;
    for (int i = 0; i + 1 < count(); ++i)
        room -= restored[i];
    restored.back() = std::max(room, 0);
    setSizes(restored);
}

CCollapsibleSplitterWnd::CCollapsibleSplitterWnd(int mode, QWidget* parent)
    : QSplitter(mode >= 3 ? Qt::Vertical : Qt::Horizontal, parent),
      m_mode(mode >= 0 && mode <= 4 ? mode : 0) {
    // Bars 8 wide in gaps of 9, a border of 1 around the panes.
    setHandleWidth(kGap);
    setContentsMargins(1, 1, 1, 1);
    setChildrenCollapsible(true);
    setOpaqueResize(false);
}

void CCollapsibleSplitterWnd::paintEvent(QPaintEvent*) {
    if (m_mode == 0)
        return;
    // A sunken frame around each pane: shadow at the top and left,
    // highlight at the bottom and right. The bars show it through.
    QPainter p(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    for (int i = 0; i < count(); ++i) {
        const QWidget* pane = widget(i);
        if (pane->isHidden() || pane->width() <= 0 || pane->height() <= 0)
            continue;
        const QRect f = pane->geometry().adjusted(-1, -1, 1, 1);
        p.fillRect(QRect(f.left(), f.top(), f.width(), 1), shadow);
        p.fillRect(QRect(f.left(), f.top(), 1, f.height()), shadow);
        p.fillRect(QRect(f.left(), f.bottom(), f.width(), 1), light);
        p.fillRect(QRect(f.right(), f.top(), 1, f.height()), light);
    }
}

void CCollapsibleSplitterWnd::mouseReleaseEvent(QMouseEvent* e) {
    QSplitter::mouseReleaseEvent(e);
    if (e->button() == Qt::RightButton) {
        ReverseMode();
        if (handle(1))
            handle(1)->update();
    }
}

QSplitterHandle* CCollapsibleSplitterWnd::createHandle() {
    return new ArrowHandle(orientation(), this);
}

void CCollapsibleSplitterWnd::Toggle() {
    if (m_mode == 0)
        return;
    m_collapsed ? Restore() : Collapse();
}

void CCollapsibleSplitterWnd::Collapse() {
    if (m_collapsed || count() < 2)
        return;
    m_collapsed = true;
    QList<int> s = sizes();
    m_savedSize = s[0];
    int total = s[0] + s[1];
    bool first = m_mode == 1 || m_mode == 3;
    setSizes({first ? 0 : total, first ? total : 0});
    if (handle(1))
        handle(1)->update();
}

void CCollapsibleSplitterWnd::Restore() {
    if (!m_collapsed || count() < 2)
        return;
    m_collapsed = false;
    QList<int> s = sizes();
    int total = s[0] + s[1];
    setSizes({m_savedSize, std::max(total - m_savedSize, 0)});
    if (handle(1))
        handle(1)->update();
}

int CCollapsibleSplitterWnd::LoadHandleBitmaps(int left, int right, int down, int up) {
    const std::pair<HandleSlot, int> order[] = {
        {HandleLeft, left}, {HandleRight, right}, {HandleUp, up}, {HandleDown, down}};
    for (auto [slot, id] : order) {
        QImage image = LoadResBitmap(id);
        if (image.isNull())
            return 0;
        m_handleBitmaps[slot] = QPixmap::fromImage(image);
    }
    return 1;
}

CCollapsibleSplitterWnd::HandleSlot CCollapsibleSplitterWnd::handleSlot() const {
    switch (m_mode) {
    case 1: return m_collapsed ? HandleRight : HandleLeft;
    case 2: return m_collapsed ? HandleLeft : HandleRight;
    case 3: return m_collapsed ? HandleDown : HandleUp;
    default: return m_collapsed ? HandleUp : HandleDown;
    }
}

void CCollapsibleSplitterWnd::ReverseMode() {
    static const int reversed[5] = {0, 2, 1, 4, 3};
    m_mode = reversed[m_mode];
}

CMyExtTabWnd::CMyExtTabWnd(QWidget* parent) : QTabBar(parent) {
    setExpanding(false);
    setDrawBase(true);
    // The strip is worked with the mouse; it takes no focus, so no key
    // turns its tabs.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QTabBar::currentChanged, this, [this](int) { post(); });
}

void CMyExtTabWnd::mousePressEvent(QMouseEvent* e) {
    // A left click on the tab already selected selects it again; other
    // buttons select nothing.
    if (e->button() == Qt::LeftButton) {
        const int index = tabAt(e->position().toPoint());
        if (index >= 0 && index == currentIndex())
            post();
    }
    QTabBar::mousePressEvent(e);
}

void CMyExtTabWnd::wheelEvent(QWheelEvent* e) {
    // The wheel does not turn the tabs.
    e->ignore();
}

void CMyExtTabWnd::SelectTab(int index) {
    if (index == currentIndex())
        post();
    else
        setCurrentIndex(index);
}

void CMyExtTabWnd::post() {
    QTimer::singleShot(0, this, [this] { emit tabEvent(kTabEvent); });
}
