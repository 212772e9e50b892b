#pragma once
// The search box on the main toolbar: an editable combo whose drop-down
// items are one pixel lower than the style would make them.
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
    // The wheel brings up no history item over what was typed, and F4
    // opens nothing: the box opens with its arrow.
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void wrapStyleDelegate();

    // The delegate the combo chose for the current style; ours draws with it.
    QPointer<QAbstractItemDelegate> m_styleDelegate;
    LowerItemDelegate* m_lower;
};
