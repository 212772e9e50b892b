#include "lists/SplitterWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {
class EdgeLimitedHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            pressed_ = true;
            offset_ = pick(e->position().toPoint());
        }
        QSplitterHandle::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!pressed_ || !(e->buttons() & Qt::LeftButton))
            return QSplitterHandle::mouseMoveEvent(e);
        QPoint inSplitter = splitter()->mapFromGlobal(e->globalPosition().toPoint());
        int pos = std::max(pick(inSplitter), CMyExtSplitterWnd::kMinimumFromEdge) - offset_;
        moveSplitter(pos);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        pressed_ = false;
        QSplitterHandle::mouseReleaseEvent(e);
    }

private:
    int pick(QPoint p) const { return orientation() == Qt::Horizontal ? p.x() : p.y(); }
    bool pressed_ = false;
    int offset_ = 0;
};

class ArrowHandle : public QSplitterHandle {
public:
    ArrowHandle(Qt::Orientation o, CCollapsibleSplitterWnd* parent)
        : QSplitterHandle(o, parent), owner_(parent) {
        setMouseTracking(true);
    }

    QRect arrowRect() const {
        if (owner_->mode() == 0)
            return {};
        if (orientation() == Qt::Horizontal)
            return {0, height() / 2 - 25, width(), 50};
        return {width() / 2 - 25, 0, 50, height()};
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QSplitterHandle::paintEvent(e);
        QRect r = arrowRect();
        if (r.isEmpty())
            return;
        QPainter p(this);
        p.fillRect(r, hover_ ? QColor(96, 96, 96) : QColor(176, 176, 176));
        // The arrow points where the handle sends the bar.
        int mode = owner_->mode();
        bool collapsed = owner_->isCollapsed();
        bool towardsStart = (mode == 1 || mode == 3) != collapsed;
        QPolygon tri;
        QPoint c = r.center();
        if (orientation() == Qt::Horizontal)
            tri << QPoint(c.x() + (towardsStart ? 2 : -2), c.y() - 4)
                << QPoint(c.x() + (towardsStart ? -2 : 2), c.y())
                << QPoint(c.x() + (towardsStart ? 2 : -2), c.y() + 4);
        else
            tri << QPoint(c.x() - 4, c.y() + (towardsStart ? 2 : -2))
                << QPoint(c.x(), c.y() + (towardsStart ? -2 : 2))
                << QPoint(c.x() + 4, c.y() + (towardsStart ? 2 : -2));
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawPolygon(tri);
    }
    void mousePressEvent(QMouseEvent* e) override {
        onHandleAtPress_ = arrowRect().contains(e->position().toPoint());
        if (!onHandleAtPress_)
            QSplitterHandle::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        bool over = arrowRect().contains(e->position().toPoint());
        if (over != hover_) {
            hover_ = over;
            setCursor(
                over ? Qt::ArrowCursor
                     : (orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor));
            update();
        }
        if (!onHandleAtPress_)
            QSplitterHandle::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::RightButton) {
            owner_->ReverseMode();
            update();
            return;
        }
        bool onHandle = arrowRect().contains(e->position().toPoint());
        bool pressedOnHandle = onHandleAtPress_;
        onHandleAtPress_ = false;
        if (!pressedOnHandle) {
            QSplitterHandle::mouseReleaseEvent(e);
            return;
        }
        // Pressed on the handle and released elsewhere: neither drag nor toggle.
        if (onHandle)
            owner_->Toggle();
        update();
    }
    void leaveEvent(QEvent*) override {
        hover_ = false;
        update();
    }

private:
    CCollapsibleSplitterWnd* owner_;
    bool hover_ = false;
    bool onHandleAtPress_ = false;
};
} // namespace

CMyExtSplitterWnd::CMyExtSplitterWnd(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    setChildrenCollapsible(false);
}

QSplitterHandle* CMyExtSplitterWnd::createHandle() {
    return new EdgeLimitedHandle(orientation(), this);
}

void CMyExtSplitterWnd::hidePane(int index) {
    if (index < 0 || index >= count())
        return;
    hidden_ = index;
    keptSizes_ = sizes();
    widget(index)->hide();
}

void CMyExtSplitterWnd::showPane(int recalc) {
    if (hidden_ < 0)
        return;
    int index = hidden_;
    hidden_ = -1;
    widget(index)->show();
    if (recalc && keptSizes_.size() == count()) {
        // The others give back what the hidden pane had.
        QList<int> now = sizes();
        int total = 0;
        for (int i = 0; i < count(); ++i)
            if (i != index)
                total += now[i];
        QList<int> restored = keptSizes_;
        int keptOthers = 0;
        for (int i = 0; i < count(); ++i)
            if (i != index)
                keptOthers += keptSizes_[i];
        if (keptOthers > 0 && total > 0)
            for (int i = 0; i < count(); ++i)
                if (i != index)
                    restored[i] = keptSizes_[i] * (total - keptSizes_[index]) / keptOthers;
        setSizes(restored);
    }
}

CCollapsibleSplitterWnd::CCollapsibleSplitterWnd(int mode, QWidget* parent)
    : QSplitter(mode >= 3 ? Qt::Vertical : Qt::Horizontal, parent),
      mode_(mode >= 0 && mode <= 4 ? mode : 0) {
    setHandleWidth(8);
    setChildrenCollapsible(true);
}

QSplitterHandle* CCollapsibleSplitterWnd::createHandle() {
    return new ArrowHandle(orientation(), this);
}

void CCollapsibleSplitterWnd::Toggle() {
    if (mode_ == 0)
        return;
    collapsed_ ? Restore() : Collapse();
}

void CCollapsibleSplitterWnd::Collapse() {
    if (collapsed_ || count() < 2)
        return;
    collapsed_ = true;
    QList<int> s = sizes();
    savedSize_ = s[0];
    int total = s[0] + s[1];
    bool first = mode_ == 1 || mode_ == 3;
    setSizes({first ? 0 : total, first ? total : 0});
    if (handle(1))
        handle(1)->update();
}

void CCollapsibleSplitterWnd::Restore() {
    if (!collapsed_ || count() < 2)
        return;
    collapsed_ = false;
    QList<int> s = sizes();
    int total = s[0] + s[1];
    setSizes({savedSize_, std::max(total - savedSize_, 0)});
    if (handle(1))
        handle(1)->update();
}

void CCollapsibleSplitterWnd::ReverseMode() {
    static const int reversed[5] = {0, 2, 1, 4, 3};
    mode_ = reversed[mode_];
}

CMyExtTabWnd::CMyExtTabWnd(QWidget* parent) : QTabBar(parent) {
    setExpanding(false);
    setDrawBase(true);
    connect(this, &QTabBar::currentChanged, this, [this](int) { post(); });
    connect(this, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index == currentIndex())
            post();
    });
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
