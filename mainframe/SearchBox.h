#pragma once
// The search box on the main toolbar: an editable combo whose drop-down
// items are one pixel lower than the style would make them. Its text line
// leaves Ctrl+A and Ctrl+U to the frame's keys (select all and no rows), and
// the wheel over it changes nothing.
#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QPointer>

class LowerItemDelegate;

class CSearchBox : public QComboBox {
    Q_OBJECT
public:
    explicit CSearchBox(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* e) override;
    bool event(QEvent* event) override;
    // F4 opens nothing: the box opens with its arrow.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void wrapStyleDelegate();

    // The delegate the combo chose for the current style; ours draws with it.
    QPointer<QAbstractItemDelegate> m_styleDelegate;
    LowerItemDelegate* m_lower;
};
