#pragma once
// The two column dialogs of the general list control's header menu: which
// columns are shown and in which order, and a shown column's name, width and
// alignment. Both edit the list's column manager only; the list applies the
// columns again after OK. On Cancel the manager is unchanged.
#include <QDialog>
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

    CGfxColumnManager* manager_;
    QListWidget* hidden_;
    QListWidget* shown_;
    QPushButton* ok_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* up_;
    QPushButton* down_;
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

    CGfxColumnManager* manager_;
    std::unique_ptr<CGfxColumnManager> working_;
    QListWidget* columns_;
    QComboBox* format_;
    QLabel* editorKind_;
    QLineEdit* name_;
    QLineEdit* label2_;
    QLineEdit* width_;
    QRadioButton* left_;
    QRadioButton* centre_;
    QRadioButton* right_;
    QButtonGroup* alignGroup_;
};
