#pragma once
// A list box that shows an entry too long for its width in a tip while the
// pointer rests on it, and whose right-click menu copies the selected entries
// and selects all or none. The right click leaves the selection as it is.
#include <QListWidget>
#include <memory>
#include <string>

class COwnerDrawMenu;
class CGfxListTip;

class CTipListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CTipListBox(QWidget* parent = nullptr);
    ~CTipListBox() override;

    bool IsMultipleSelection() const;
    // The menu as it is shown, its items grayed for the list's state.
    void BuildMenu(COwnerDrawMenu& menu) const;
    void OnCommand(int id);
    // The selected entries in list order joined by one blank, trimmed.
    std::string SelectedText() const;
    CGfxListTip& Tip() const { return *m_tip; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void showTip(QPoint pos);

    std::unique_ptr<CGfxListTip> m_tip;
};
