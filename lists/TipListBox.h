#pragma once
// A list box that shows an entry too long for its width in a tip while the
// pointer rests on it, and whose right-click menu copies the selected entries
// and selects all or none. The right click leaves the selection as it is.
#include <QListWidget>
#include <string>

class COwnerDrawMenu;

class CTipListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CTipListBox(QWidget* parent = nullptr);

    bool IsMultipleSelection() const;
    // The menu as it is shown, its items grayed for the list's state.
    void BuildMenu(COwnerDrawMenu& menu) const;
    void OnCommand(int id);
    // The selected entries in list order joined by one blank, trimmed.
    std::string SelectedText() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};
