#include "mainframe/SearchBox.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>

// Draws and handles items as the style's own delegate does; only the height
// it asks for is one pixel less.
class LowerItemDelegate : public QAbstractItemDelegate {
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    void setInner(QAbstractItemDelegate* inner) { m_inner = inner; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (m_inner)
            m_inner->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!m_inner)
            return {};
        QSize size = m_inner->sizeHint(option, index);
        return {size.width(), std::max(size.height() - 1, 0)};
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        return m_inner && m_inner->editorEvent(event, model, option, index);
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        return m_inner && m_inner->helpEvent(event, view, option, index);
    }

private:
    QPointer<QAbstractItemDelegate> m_inner;
};

CSearchBox::CSearchBox(QWidget* parent) : QComboBox(parent), m_lower(new LowerItemDelegate(this)) {
    // Editable first: the combo picks its delegate by that.
    setEditable(true);
    m_styleDelegate = view()->itemDelegate();
    wrapStyleDelegate();
}

bool CSearchBox::event(QEvent* event) {
    // The wheel over the box leaves the keyword as typed; the history is
    // chosen from the drop-down list.
    if (event->type() == QEvent::Wheel) {
        event->accept();
        return true;
    }
    // The frame's keys come before the text line's own: Ctrl+A selects every
    // row of the list and Ctrl+U none, also while the box has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_A || key->key() == Qt::Key_U) &&
            key->modifiers() == Qt::ControlModifier)
            return true;
    }
    return QComboBox::event(event);
}

void CSearchBox::changeEvent(QEvent* e) {
    if (e->type() != QEvent::StyleChange || !m_styleDelegate)
        return QComboBox::changeEvent(e);
    // The combo picks a delegate for the new style only while it shows one
    // of its own: it gets its own back for the change, and ours wraps what
    // it picked. Setting ours again lays the items out anew.
    view()->setItemDelegate(m_styleDelegate);
    QComboBox::changeEvent(e);
    QAbstractItemDelegate* picked = view()->itemDelegate();
    if (m_styleDelegate && picked != m_styleDelegate)
        m_styleDelegate->deleteLater();
    m_styleDelegate = picked;
    wrapStyleDelegate();
}

void CSearchBox::wrapStyleDelegate() {
    m_lower->setInner(m_styleDelegate);
    view()->setItemDelegate(m_lower);
}

void CSearchBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F4 && e->modifiers() == Qt::NoModifier) {
        e->ignore();
        return;
    }
    QComboBox::keyPressEvent(e);
}
