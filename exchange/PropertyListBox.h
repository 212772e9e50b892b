#pragma once
// A list box of name/value rows whose values are edited in place: a
// drop-down choice, a line of text, or a "..." button that opens a colour,
// font or file dialog. Each row is one entry drawn in two parts, the name
// part grey; the line between the parts can be dragged in any row. The owner creates the row items,
// keeps them as long as the list shows them and deletes them; the list writes the chosen values
// straight into them.
#include <QColor>
#include <QListView>
#include <string>
#include <vector>

// One row: the name on the left, the value on the right.
struct CImportFieldItem {
    enum Kind { DropDown = 0, Edit = 1, Colour = 2, Font = 3, File = 4 };

    CImportFieldItem(std::string title, std::string value, int kind, std::string choices)
        : m_title(std::move(title)), m_value(std::move(value)), m_kind(kind),
          m_choices(std::move(choices)) {}

    std::string m_title;
    std::string m_value;
    int m_kind = DropDown;
    // The drop-down choices, each followed by "|"; a last piece without one
    // is not offered.
    std::string m_choices;
    // The column the value resolves to; -1 for none.
    int m_column = -1;
};

// The choices of a drop-down row: an empty first entry, then each piece of
// the text that a "|" follows.
std::vector<std::string> propertyChoices(const std::string& choices);

// The colour a colour row's value names: "RGB(r,g,b)" as a colour row writes
// it; black for a value without "RGB".
QColor propertyColour(const std::string& value);
// A colour row's value for a colour.
std::string propertyColourText(const QColor& colour);

class CPropertyListBox : public QListView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 20;

    explicit CPropertyListBox(QWidget* parent = nullptr);
    ~CPropertyListBox() override;

    // Appends a row showing item; returns its index.
    int AddItem(CImportFieldItem* item);
    void RemoveAll();
    int GetCount() const;
    CImportFieldItem* GetItem(int row) const;
    // Redraws every row after the owner changed the items.
    void RefreshItems();
    // What selecting a row does: its value's editor opens.
    void EditRow(int row);
    // The line between names and values, in viewport coordinates.
    int SplitPosition() const;
    // Where a row's value and its editor are: the row right of the line.
    QRect ValueRect(int row) const;
    // A press this close to the line drags it.
    static constexpr int kSplitGrip = 5;

protected:
    void focusInEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyboardSearch(const QString& search) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Model;
    class Delegate;
    Model* m_model;
    // The split between name and value: 0 until the first row is drawn,
    // which puts it in the middle; afterwards only the user moves it.
    mutable int m_split = 0;
    bool m_draggingSplit = false;
    int m_dragX = 0; // where the dragged line is drawn
    bool m_focusComingIn = false;

    bool nearSplit(int x) const;
    void hideValueEditor();
    QRect pointerBounds() const;
    QPoint holdPointer(const QPoint& global) const;
    int splitPlace(const QPoint& global) const;
    int splitFor(int rowWidth) const;
    int placeSplit(int rowWidth) const;
    void moveSplit(int x);
};
