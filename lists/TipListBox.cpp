#include "lists/TipListBox.h"

#include "Pallix/src/GbkText.h"
#include "lists/GfxListIds.h"
#include "lists/GfxListTip.h"
#include "lists/OwnerDrawMenu.h"
#include "platform/qt/GbkQt.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

CTipListBox::CTipListBox(QWidget* parent) : QListWidget(parent) {
    setTextElideMode(Qt::ElideNone);
    // A long entry is clipped and shown whole in the tip, not scrolled to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tip = std::make_unique<CGfxListTip>(viewport());
    viewport()->setMouseTracking(true);
    // A click of the left button takes the focus (mousePressEvent); the
    // right button's press only shows the menu.
    setFocusPolicy(Qt::TabFocus);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_tip->Hide(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_tip->Hide(); });
}

CTipListBox::~CTipListBox() = default;

bool CTipListBox::IsMultipleSelection() const {
    return selectionMode() == MultiSelection || selectionMode() == ExtendedSelection;
}

void CTipListBox::BuildMenu(COwnerDrawMenu& menu) const {
    const int items = count();
    const int selected = static_cast<int>(selectedItems().size());
    const bool multiple = IsMultipleSelection();
    const bool none = items == 0;
    menu.AppendItem(gfxids::kListCopy, "复制", !none && selected > 0);
    menu.AppendSeparator();
    menu.AppendItem(gfxids::kListSelectNone, "不选中所有", !none && selected > 0);
    menu.AppendItem(gfxids::kListSelectAll, "选中所有", !none && multiple && selected < items);
}

std::string CTipListBox::SelectedText() const {
    std::string text;
    for (int row = 0; row < count(); ++row) {
        if (!item(row)->isSelected())
            continue;
        if (!text.empty())
            text += ' ';
        text += fromQString(item(row)->text());
    }
    // Blanks only at the ends; the entries' own blanks inside stay.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void CTipListBox::OnCommand(int id) {
    if (count() == 0)
        return;
    switch (id) {
    case gfxids::kListCopy: {
        const std::string text = SelectedText();
        if (!text.empty())
            QApplication::clipboard()->setText(toQString(text));
        break;
    }
    case gfxids::kListSelectAll:
        if (IsMultipleSelection())
            selectAll();
        break;
    case gfxids::kListSelectNone: clearSelection(); break;
    default: break;
    }
}

void CTipListBox::mousePressEvent(QMouseEvent* event) {
    m_tip->Hide();
    if (event->button() != Qt::RightButton) {
        if (event->button() == Qt::LeftButton)
            setFocus(Qt::MouseFocusReason);
        QListWidget::mousePressEvent(event);
        return;
    }
    COwnerDrawMenu menu(this);
    BuildMenu(menu);
    if (const int id = menu.Track(event->globalPosition().toPoint(), true))
        OnCommand(id);
    event->accept();
}

void CTipListBox::keyPressEvent(QKeyEvent* event) {
    // The selection may move under the tip: it goes, and the key is the list's.
    m_tip->Hide();
    // Copying and selecting all are the menu's: the keys do neither.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void CTipListBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_tip->IsVisible() && !m_tip->StayArea().contains(pos))
        m_tip->Hide();
    showTip(pos);
    if (selectionMode() == MultiSelection && (event->buttons() & Qt::LeftButton)) {
        // A multiple-selection list box moves only its caret while the
        // button is held: the press toggled its entry, the way selects none.
        const QModelIndex index = indexAt(pos);
        if (index.isValid())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        event->accept();
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

bool CTipListBox::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip)
        return true;
    // The tip appearing under the pointer is no leaving of the cell.
    if (event->type() == QEvent::Leave && !m_tip->PointerOnCell())
        m_tip->Hide();
    return QListWidget::viewportEvent(event);
}

void CTipListBox::showTip(QPoint pos) {
    if (m_tip->IsVisible() || count() == 0)
        return;
    // The entry under the pointer, the last one when it is below them all.
    QListWidgetItem* it = itemAt(pos);
    if (!it && pos.y() >= 0)
        it = item(count() - 1);
    if (!it)
        return;
    QRect cell = visualItemRect(it);
    // Only an entry as wide as the client gets the tip: in a list laid out in
    // several columns an entry ends at its column.
    if (pos.y() > cell.bottom() || viewport()->width() > cell.width())
        return;
    // Across the client, and two pixels into the line below.
    cell.setLeft(0);
    cell.setRight(viewport()->width() - 1);
    cell.setBottom(cell.bottom() + 2);
    const int offset = visualItemRect(it).left() +
                       style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    m_tip->Show(cell, it->text(), offset);
}
