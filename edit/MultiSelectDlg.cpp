/*
 * Lets the user tick several entries of one option list and hands the ticked ones back as a
 * category list in m_strValue. The caller sets m_nKind, m_strCaption and m_strValue after
 * construction, because the list is filled only on the first real show. listOfKind picks the
 * option list for the kind. start merges the value's own entries into it and selects them, and
 * onOk writes the selected rows back before accepting. ClickToggles sits on the list so that
 * selection changes come only from single clicks.
 */
#include "edit/MultiSelectDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/ValueList.h"
#include "edit/EditCommon.h"
#include "lists/TipListBox.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

// Maps a kind to its option list. Any other kind, such as 6 or 20, has no list, and the dialog
// then shows only the value's own entries.
std::optional<VL> listOfKind(int kind) {
    switch (kind) {
    case 0: return VL::Relation2Own;
    case 1: return VL::PersMyClass;
    case 2: return VL::PersInterest;
    case 3: return VL::PersMyClassEx1;
    case 4: return VL::PersMyClassEx2;
    case 5: return VL::PersMyClassEx3;
    case 21: return VL::UnitSale;
    case 22: return VL::UnitBuy;
    case 23: return VL::UnitCustomType;
    case 24: return VL::UnitMyClass;
    case 25: return VL::UnitMyClassEx1;
    case 26: return VL::UnitMyClassEx2;
    case 27: return VL::UnitMyClassEx3;
    default: return std::nullopt;
    }
}

// Each click toggles the entry under it, and only that entry: a double
// click is two clicks, a drag over the entries ticks nothing more, and no
// key ticks them all.
class ClickToggles : public QObject {
public:
    explicit ClickToggles(CTipListBox* list) : QObject(list), m_list(list) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }

protected:
    // Returning true swallows the event, so the list never sees a select-all key or a mouse move
    // with the left button held. Every other key and move passes through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            return watched == m_list &&
                   static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll);
        case QEvent::MouseMove:
            return watched == m_list->viewport() &&
                   (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton);
        case QEvent::MouseButtonDblClick: {
            // The second press of a double click comes as this event alone;
            // the view would take it for no click at all.
            if (watched != m_list->viewport())
                return false;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            // A double click on empty space finds no item and is still swallowed. NoUpdate moves
            // the current row without touching the selection, so only the toggle below changes it.
            if (QListWidgetItem* item = m_list->itemAt(mouse->position().toPoint())) {
                m_list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
                item->setSelected(!item->isSelected());
            }
            return true;
        }
        default: return false;
        }
    }

private:
    CTipListBox* m_list;
};

} // namespace

CMultiSelectDlg::CMultiSelectDlg(EditContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_list(new CTipListBox(this)) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString("请选择"));
    setResourceId(m_list, kListId);
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    // The filter is created as a child of the list, so it lives and dies with it.
    new ClickToggles(m_list);
    // Sorted in the program's text order when filled (start), not by code point.
    auto* ok = new QPushButton(toQString("确  定"), this);
    setResourceId(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(toQString("取  消"), this);
    setResourceId(cancel, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(300, 260);
    connect(ok, &QPushButton::clicked, this, &CMultiSelectDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CMultiSelectDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring a minimised window, do not fill the list, and neither
    // does any later show; filling it again would add every entry twice.
    if (!m_started && !event->spontaneous()) {
        m_started = true;
        start();
    }
}

void CMultiSelectDlg::start() {
    if (!m_strCaption.empty())
        setWindowTitle(toQString(m_strCaption));
    std::vector<std::string> entries;
    if (const std::optional<VL> list = listOfKind(m_nKind))
        entries = m_context.valueList(*list);
    // The card's own entries that the list lacks join it, selected.
    std::vector<std::string> chosen;
    // Items are compared ignoring case. With the list holding "Abc" and the value holding "abc",
    // no second row is added, and the loop at the end selects the "Abc" row.
    if (!m_strValue.empty()) {
        CValueList value;
        value.Parse(kListCategories, m_strValue);
        for (int i = 0; i < value.GetCount(); ++i) {
            std::string item;
            value.GetAt(i, item);
            chosen.push_back(item);
            if (std::none_of(entries.begin(), entries.end(),
                             [&item](const std::string& e) { return gbk::equalsNoCase(e, item); }))
                entries.push_back(item);
        }
    }
    sortInTextOrder(entries);
    for (const std::string& entry : entries)
        m_list->addItem(toQString(entry));
    // Each chosen item selects the first row equal to it ignoring case. A value that names the
    // same entry twice just selects that row again.
    for (const std::string& item : chosen)
        for (int row = 0; row < m_list->count(); ++row)
            if (gbk::equalsNoCase(fromQString(m_list->item(row)->text()), item)) {
                m_list->item(row)->setSelected(true);
                break;
            }
}

void CMultiSelectDlg::onOk() {
    CValueList value;
    for (int row = 0; row < m_list->count(); ++row) {
        if (!m_list->item(row)->isSelected())
            continue;
        // Rows are trimmed and blank ones are left out, so a row of spaces never reaches the
        // value.
        const std::string entry = gbk::trim(fromQString(m_list->item(row)->text()));
        if (!entry.empty())
            value.Add(entry);
    }
    // Cleared first so that the result holds only the rows selected now.
    m_strValue.clear();
    value.Join(kListCategories, m_strValue);
    accept();
}
