#pragma once
// The editor of the region tree: countries, their provinces and cities in a
// tree control, written back into the region tree only by the save button.
#include "data/ThreeLevelArray.h"
#include "res/ImageList.h"

#include <QDialog>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class C3LArrayDlg : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 244,
        IDC_TREE = 1148,
        IDC_ADD_COUNTRY = 1179,
        IDC_ADD_PROVINCE = 1011,
        IDC_ADD_CITY = 1012,
        IDC_DELETE = 1163,
        IDC_RENAME = 1164,
        IDC_MOVE_DOWN = 1061,
        IDC_MOVE_UP = 1165,
        IDC_DEFAULTS = 1166,
    };

    // mode 3 edits the region tree; modified is set when the user saves.
    // defaultsFile is the defaults file the defaults button reads first.
    C3LArrayDlg(std::string caption, int mode, C3LArray& tree, bool& modified,
                std::filesystem::path defaultsFile, QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // Asks for a name (caption, label, initial value); the one-line input
    // dialog under its strict character rule unless a test replaces it.
    std::function<std::optional<std::string>(const std::string&, const std::string&,
                                             const std::string&)>
        askName;

    QTreeWidget* tree() const { return m_tree; }

    void OnAddCountry();
    void OnAddProvince();
    void OnAddCity();
    void OnDelete();
    void OnRename();
    void OnMoveDown();
    void OnMoveUp();
    void OnDefaults();
    void OnSave();

private:
    void onSelectionChanged();
    void fillFrom(const C3LArray& source, bool asLoaded);
    QTreeWidgetItem* addItem(QTreeWidgetItem* parent, const std::string& text, int image,
                             int selectedImage, QTreeWidgetItem* after = nullptr);
    // rule: the input dialog's character rule; 5 for a country or province,
    // whose name becomes part of the keys of its lower levels.
    std::optional<std::string> ask(const std::string& caption, const std::string& label, int rule,
                                   const std::string& initial = {});
    void tell(const std::string& text, bool error = false);
    QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, const std::string& name,
                                QTreeWidgetItem* except = nullptr) const;
    void moveTo(QTreeWidgetItem* item, int index);
    void updateButtons();

    std::string m_strCaption;
    int m_nMode;
    C3LArray& m_array;
    bool& m_modified;
    std::filesystem::path m_defaultsFile;
    CImageList m_images;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_save = nullptr;
    std::array<QPushButton*, 7> m_buttons{};

    // The selection: item, its parent, its country, its level (0 country,
    // 1 province, 2 city) and the level's name.
    QTreeWidgetItem* m_selected = nullptr;
    QTreeWidgetItem* m_parent = nullptr;
    QTreeWidgetItem* m_top = nullptr;
    int m_level = -1;
    std::string m_levelName;
};
