/*
 * Completes what the user types in an editable combo box from the box's own items, and makes
 * drop-down boxes take keys and open their list as desktop boxes do. An AutoCompleter, a child of
 * its combo, filters key and input-method events on the combo and its line edit to set one flag.
 * On each textEdited it asks findCompletion for an item, fills the edit with that item's text and
 * selects the part not typed. takeDesktopComboKeys adds a filter that eats the wheel and bare
 * Space, and gives a non-editable box on the application style a proxy style whose list drops
 * below.
 */
#include "lists/AutoCompleteCombo.h"

#include "platform/qt/GbkQt.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

// Compares UTF-16 units from the start, and only A to Z fold to lower case, so "abc" begins
// "ABCdef" but a unit at or above 128 must match exactly. An empty prefix begins every item, and
// an item shorter than the prefix never matches.
bool startsWithAsciiNoCase(const QString& item, const QString& prefix) {
    if (item.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        const char16_t a = item[i].unicode();
        const char16_t b = prefix[i].unicode();
        if (a == b)
            continue;
        // Adds 32 to A to Z only, e.g. 'B' (66) becomes 'b' (98).
        auto fold = [](char16_t c) -> char16_t { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (a >= 128 || b >= 128 || fold(a) != fold(b))
            return false;
    }
    return true;
}

// Watches the keys of one combo: the last key down decides whether the next
// change of the text completes.
class AutoCompleter : public QObject {
public:
    // Qt deletes the filter with its combo, its parent. The combo's own completer is removed so
    // that only this one fills the text. A combo without a line edit gets the key filter but never
    // completes.
    explicit AutoCompleter(QComboBox* combo) : QObject(combo), m_combo(combo) {
        combo->setCompleter(nullptr);
        combo->installEventFilter(this);
        if (QLineEdit* edit = combo->lineEdit()) {
            edit->installEventFilter(this);
            connect(edit, &QLineEdit::textEdited, this, &AutoCompleter::complete);
        }
    }

protected:
    // The last key pressed decides whether the next textEdited completes. Returning false passes
    // every event on to the widget unchanged.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Backspace and Delete clear the flag, so the selected tail they remove is not filled
            // in again at once.
            m_complete = key != Qt::Key_Backspace && key != Qt::Key_Delete;
        } else if (event->type() == QEvent::InputMethod &&
                   !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty()) {
            // What an input method commits was typed: its keys went to the
            // input method, not to this box.
            m_complete = true;
        }
        return false;
    }

private:
    // Connected to textEdited, which Qt emits for user edits and not for setText, so the setText
    // below does not run this again.
    void complete(const QString& text) {
        QLineEdit* edit = m_combo->lineEdit();
        if (!m_complete || !edit)
            return;
        // E.g. items "Bed" and "bench" with "be" typed: item 0 matches, the edit shows "Bed" and
        // the selection starts at 2 with length 1. The item's own case replaces the typed case.
        const int at = findCompletion(*m_combo, text);
        if (at < 0)
            return;
        // A text already equal to an item still chooses it.
        const QString item = m_combo->itemText(at);
        m_combo->setCurrentIndex(at);
        edit->setText(item);
        edit->setSelection(static_cast<int>(text.size()),
                           static_cast<int>(item.size() - text.size()));
    }

    QComboBox* m_combo;
    bool m_complete = true;
};

} // namespace

// One pass over the items. An exact match returns at once; otherwise the first match of the same
// length ignoring case beats the first longer match. Items "Anna", "ann": text "ann" gives 1; text
// "aNN" gives 1 as well, though "Anna" came first. Empty text matches every item, so item 0 comes
// back unless an empty item equals it; an empty combo gives -1.
int findCompletion(const QComboBox& combo, const QString& text) {
    // A text that already is an item stays that item: a longer item that
    // begins with it, listed first, must not replace a value typed whole.
    int prefix = -1;
    int sameNoCase = -1;
    for (int i = 0; i < combo.count(); ++i) {
        const QString item = combo.itemText(i);
        if (!startsWithAsciiNoCase(item, text))
            continue;
        if (item.size() == text.size()) {
            if (item == text)
                return i;
            if (sameNoCase < 0)
                sameNoCase = i;
        } else if (prefix < 0) {
            prefix = i;
        }
    }
    return sameNoCase >= 0 ? sameNoCase : prefix;
}

// A null or non-editable combo gets nothing: completion works through the line edit.
void installAutoComplete(QComboBox* combo) {
    if (combo && combo->isEditable())
        new AutoCompleter(combo);
}

// NoInsert keeps Enter from adding the typed text as an item, so the items stay those that
// SetItems gives.
CAutoCompleteCombo::CAutoCompleteCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(NoInsert);
    installAutoComplete(this);
}

// The shown text is saved before the items are replaced and put back after, so a refill of the
// items keeps what the user typed. The items are converted from GBK.
void CAutoCompleteCombo::SetItems(const std::vector<std::string>& gbkItems) {
    const QString text = currentText();
    clear();
    for (const std::string& item : gbkItems)
        addItem(toQString(item));
    setEditText(text);
}

std::string CAutoCompleteCombo::Text() const {
    return fromQString(currentText());
}

void CAutoCompleteCombo::SetText(std::string_view gbkText) {
    setEditText(toQString(gbkText));
}

namespace {

// Filters only the one combo given to it; events of any other object pass.
class DesktopComboKeys : public QObject {
public:
    explicit DesktopComboKeys(QComboBox* combo) : QObject(combo), m_combo(combo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_combo)
            return false;
        // The wheel is eaten whether or not the box is editable.
        if (event->type() == QEvent::Wheel)
            return true;
        if (event->type() == QEvent::KeyPress && !m_combo->isEditable()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Only Space with no modifier is eaten, and only on a non-editable box; on an editable
            // one Space is text.
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier)
                return true;
        }
        return false;
    }

private:
    QComboBox* m_combo;
};

} // namespace

// The filter is a child of the combo, so it goes with it. A box that was given a style of its own
// keeps that style.
void takeDesktopComboKeys(QComboBox* combo) {
    combo->installEventFilter(new DesktopComboKeys(combo));
    // A drop-down list of the desktop opens below its box, not over it.
    if (!combo->isEditable() && combo->style() == QApplication::style())
        dropListBelow(combo);
}

namespace {

// Wraps a new instance of the application's style made by its name, which the proxy owns.
// Returning 0 for SH_ComboBox_Popup asks for a plain list instead of a popup laid over the chosen
// entry.
class DropBelowStyle : public QProxyStyle {
public:
    DropBelowStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// The style is made a child of the combo so it is deleted with it.
void dropListBelow(QComboBox* combo) {
    auto* style = new DropBelowStyle;
    style->setParent(combo);
    combo->setStyle(style);
}
