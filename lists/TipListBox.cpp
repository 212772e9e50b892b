#include "lists/TipListBox.h"

#include "Pallix/src/GbkText.h"
#include "lists/GfxListIds.h"
#include "lists/GfxListTip.h"
#include "lists/OwnerDrawMenu.h"
#include "platform/qt/GbkQt.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>

CTipListBox::CTipListBox(QWidget* parent) : QListWidget(parent) {
    setTextElideMode(Qt::ElideNone);
    // A long entry is clipped and shown whole in the tip, not scrolled to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [] { CGfxListTip::Hide(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [] { CGfxListTip::Hide(); });
}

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
    if (event->button() != Qt::RightButton) {
        QListWidget::mousePressEvent(event);
        return;
    }
    COwnerDrawMenu menu(this);
    BuildMenu(menu);
    if (const int id = menu.Track(event->globalPosition().toPoint()))
        OnCommand(id);
    event->accept();
}

bool CTipListBox::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QListWidget::viewportEvent(event);
    const QPoint pos = static_cast<QHelpEvent*>(event)->pos();
    QListWidgetItem* it = itemAt(pos);
    if (!it) {
        CGfxListTip::Hide();
        return true;
    }
    QRect cell = visualItemRect(it);
    cell.setLeft(0);
    cell.setRight(viewport()->width() - 1);
    CGfxListTip::Show(viewport(), cell, it->text(), 2, font());
    return true;
}
