#pragma once
// A page of a card edit sheet: the texts of the card fields it edits, keyed by
// field index, and the edit mode the sheet gives it. A page builds its controls
// from the fields when it is first opened and stores them back only then.
#include <QWidget>
#include <map>
#include <string>
#include <vector>

struct CardPickSource;

class CEditPage : public QWidget {
    Q_OBJECT
public:
    CEditPage(std::string tabCaption, int dialogId, std::vector<int> fieldIndexes,
              QWidget* parent = nullptr);

    const std::string& tabCaption() const { return m_tabCaption; }
    const std::vector<int>& fieldIndexes() const { return m_fieldIndexes; }
    std::string& field(int index) { return m_fields[index]; }
    const std::string& field(int index) const { return m_fields.at(index); }

    bool isOpened() const { return m_opened; }
    void ensureOpened();
    // Called when the sheet's OK is accepted, for opened pages only.
    virtual void StoreControls() {}
    // Called when the sheet sets the mode: a page locks its controls here, so
    // that a page not opened yet is locked as well.
    virtual void OnModeSet() {}

    int m_nMode = 0;
    // What the page's pick buttons choose from; none leaves them disabled.
    const CardPickSource* m_picker = nullptr;

protected:
    virtual void OnInitPage() {}
    bool isEditMode() const { return m_nMode >= 1 && m_nMode <= 4; }
    // A batch template starts with nothing filled: a page puts none of its
    // defaults (such as the country "中国") into it, so that only what the
    // user enters is written into the selected cards.
    bool fillsDefaults() const { return m_nMode != 4; }

private:
    std::string m_tabCaption;
    std::vector<int> m_fieldIndexes;
    std::map<int, std::string> m_fields;
    bool m_opened = false;
};
