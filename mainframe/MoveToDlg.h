#pragma once
// The move-to dialog: the user picks a folder of personal cards, company
// cards or SMS messages, or a country, province or city of the region tree.
// It only returns the chosen node; the caller changes the cards.
#include <QDialog>
#include <array>
#include <string>
#include <vector>

class C3LArray;
class CFolderPathList;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Where the dialog takes its folders and regions from.
struct MoveToSources {
    // Folder path lists of personal cards, company cards and SMS.
    std::array<CFolderPathList*, 3> folders{};
    // The navigation trees the lists are rebuilt from first (may be null).
    std::array<QTreeWidget*, 3> navigationTrees{};
    const C3LArray* regions = nullptr;
};

class CMoveToDlg : public QDialog {
    Q_OBJECT
public:
    enum TreeKind { PersFolders = 1, UnitFolders = 2, SMSFolders = 3 };
    enum Mode { Insert = 1, MoveToLocation = 2, MoveToFolder = 3 };
    enum Result { None = 0, Folder = 1, Region = 2 };
    static constexpr int kDialogId = 214;
    static constexpr int kTreeId = 1148;

    CMoveToDlg(QWidget* parent, MoveToSources sources);
    ~CMoveToDlg() override;

    void SetMode(int treeKind, int mode);
    int DoModal() { return exec(); }

    // Results, valid after OK.
    int m_nResultKind = None;
    int m_nLevelCount = 0;
    // Name 0 is the chosen node, then its parent, up to the node below the
    // root; a folder can be nested deeper than the region tree's three.
    std::vector<std::string> m_levelNames;

    int m_nTreeKind = PersFolders;
    int m_nMode = Insert;

    QTreeWidget* tree() const { return m_tree; }
    // The folder path of a folder result: the names from the top, joined by ".".
    std::string folderPath() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    void onOk();
    QTreeWidgetItem* selectedNode() const;

    MoveToSources m_sources;
    QTreeWidget* m_tree;
    QPushButton* m_ok;
    bool m_filled = false;
};
