#pragma once
// The tip of a list cell or list box entry whose text does not fit: a small
// window with the whole text, laid exactly over the clipped text while the
// pointer stays on that cell. Each list owns one. The tip takes no input:
// a click lands on the cell beneath, keys stay with the list, and the list
// hides the tip when the pointer leaves the cell, a button goes down, a key
// goes down, the list scrolls or the program loses the focus. The pointer
// can leave without the list hearing of it (the tip itself is under the
// pointer when the list hears the pointer go), so the shown tip also looks
// for itself, every few moments, whether the pointer is still on its cell.
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;
class CGfxListTipWnd;

class CGfxListTip {
public:
    // parent: the widget whose coordinates the cells are given in.
    explicit CGfxListTip(QWidget* parent);
    ~CGfxListTip();
    CGfxListTip(const CGfxListTip&) = delete;
    CGfxListTip& operator=(const CGfxListTip&) = delete;

    // Whether text, starting offset pixels into the cell, runs past its right edge.
    static bool IsClipped(const QFont& font, const QRect& cell, const QString& text, int offset);
    // Shows the tip over the cell (in the parent's coordinates), its text
    // starting offset pixels into the cell, when the text is clipped and a
    // window of the program has the focus. Nothing while it is shown: it has
    // to hide first. Returns whether it is shown now.
    bool Show(const QRect& cell, const QString& text, int offset, const QFont& font);
    void Hide();
    bool IsVisible() const;
    // The cell the shown tip belongs to; moves inside it keep the tip up.
    QRect StayArea() const { return m_cell; }
    // The text the tip was last shown with.
    QString Text() const;
    // Whether the pointer is on that cell, with no other window (a dialog
    // that came up) between it and the cell.
    bool PointerOnCell() const;
    // How often a shown tip looks where the pointer is.
    static constexpr int kPointerCheckMs = 100;
    // The tip's window, for tests and the look under a desktop.
    QWidget* Window() const;

private:
    QPointer<QWidget> m_parent;
    QPointer<CGfxListTipWnd> m_window;
    QRect m_cell;
};
