#pragma once
// The two column dialogs of the general list control's header menu: which
// columns are shown and in which order, and a shown column's name, width and
// alignment. Both edit the list's column manager only; the list applies the
// columns again after OK. On Cancel the manager is unchanged.
#include <QDialog>
#include <QString>
#include <memory>

class CGfxColumnManager;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

class CGfxColumnOrderDlg : public QDialog {
    Q_OBJECT
public:
    CGfxColumnOrderDlg(QWidget* parent, CGfxColumnManager* manager);
    void accept() override;

private:
    void addSelected();
    void removeSelected();
    void move(int step);
    void updateShownButtons();
    void insertSorted(QListWidgetItem* item);

    CGfxColumnManager* m_manager;
    QListWidget* m_hidden;
    QListWidget* m_shown;
    QPushButton* m_ok;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_up;
    QPushButton* m_down;
};

class CGfxColumnFormatDlg : public QDialog {
    Q_OBJECT
public:
    CGfxColumnFormatDlg(QWidget* parent, CGfxColumnManager* manager);
    ~CGfxColumnFormatDlg() override;
    void accept() override;

    // Pixels of one character of the width field.
    int AverageCharWidth() const;

private:
    void showColumn();
    void takeName();
    // Validates the width field; false (after a message) when it is refused.
    bool takeWidth();
    void setAlignment(int align);
    int selectedDefinition() const;

    CGfxColumnManager* m_manager;
    std::unique_ptr<CGfxColumnManager> m_working;
    QListWidget* m_columns;
    QComboBox* m_format;
    QLabel* m_editorKind;
    QLineEdit* m_name;
    QLineEdit* m_label2;
    QLineEdit* m_width;
    bool m_widthReturn = false; // Return was pressed in the width field
    QString m_shownWidth;       // the width field's text as last shown or taken
    QRadioButton* m_left;
    QRadioButton* m_centre;
    QRadioButton* m_right;
    QButtonGroup* m_alignGroup;
};
