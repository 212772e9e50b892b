#pragma once
// The option lists dialog: edits seventeen of the value lists (the choices
// of the card pages) in memory. A saved list is marked modified, so the
// settings save (the save command or the exit) writes it; the dialog
// writes no file.
#include "data/SettingsStore.h"

#include <QDialog>
#include <filesystem>
#include <string>

class QListWidget;
class QPushButton;

class COptionListsDlg : public QDialog {
    Q_OBJECT
public:
    COptionListsDlg(CSettingsStore& store, std::filesystem::path defaultsPath,
                    QWidget* parent = nullptr);
    int DoModal() { return exec(); }

    static constexpr int kListCount = 17;
    // The value list and the title of each entry, custom names filled in.
    static VL listOf(int index);
    std::string titleOf(int index) const;

    // The entry being edited (-1 before a choice), its title and whether the
    // item box differs from the list.
    int m_nCurrent = -1;
    std::string m_strTitle;
    int m_nModified = 0;

    void reject() override;
    // A click in the list of lists, on an entry or on empty space: asks to
    // keep a modified list, empties the item box and fills it from the
    // entry then selected.
    void OnClickLists();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onAdd();
    void onDelete();
    void onModify();
    void onMove(int by);
    void onSave();
    void onDefaults();
    std::vector<std::string> boxItems() const;
    bool boxHolds(const std::string& value, int except = -1) const;
    void setModified();
    void enableActions(bool enable);

    CSettingsStore& m_store;
    std::filesystem::path m_defaultsPath;
    QListWidget* m_lists = nullptr;
    QListWidget* m_items = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_actions[6] = {}; // add, delete, modify, down, up, defaults
    bool m_doubleClicked = false;
    bool m_inRelease = false;
};
