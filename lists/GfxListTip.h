#pragma once
// The tip of a list cell or list box entry whose text does not fit: a small
// window of its own (no parent, no owner) with the whole text, laid over the
// clipped text while the pointer stays on that cell. Each list owns one.
// The shown tip holds the mouse: moves within the cell keep it up; a move
// off the cell or a button press hides it and goes on to the window under
// the pointer, so a click on the tip is the cell's click. Keys stay with the
// list, which hides the tip when one goes down, when it scrolls or when the
// program loses the focus. Where the window system does not hand the tip
// the mouse, the shown tip also looks for itself, every few moments,
// whether the pointer is still on its cell.
#include <QPointer>
#include <QRect>
#include <QString>

class QFont;
class QWidget;
class CGfxListTipWnd;

class CGfxListTip {
public:
    // parent: the widget whose coordinates the cells are given in; the tip
    // measures and draws in its font.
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
    bool Show(const QRect& cell, const QString& text, int offset);
    void Hide();
    bool IsVisible() const;
    // Where moves keep the shown tip up, in the parent's coordinates: the
    // cell, one pixel wider and two higher.
    QRect StayArea() const { return m_stay; }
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
    QRect m_stay;
};
