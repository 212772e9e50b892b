#pragma once
// The panes under the card lists: details with the contact actions,
// anniversaries and attachments, communication records and relations. Each
// shows the card it is given and keeps at most a private copy; the personal
// and company twins are one class over their row tables.
#include "panes/ContactActions.h"
#include "panes/DetailRows.h"
#include "panes/GridWnd.h"
#include "panes/PaneHost.h"

#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QMenu;
class QPlainTextEdit;
class QStandardItemModel;
class CPersCard;
class CUnitCard;

// Pane command ids: the grids' copy and "process" commands.
enum PaneCommand {
    CopyGrid = 32866,
    CopyGrid2 = 32867,
    ProcessGrid2 = 32868,
    ProcessGrid = 32869,
};

// The base of every pane: a host and the grid helpers.
class CDetailPane : public QWidget {
    Q_OBJECT
public:
    CDetailPane(int resourceId, QWidget* parent);
    void setHost(const PaneHost* host) { m_host = host; }

protected:
    const PaneHost& host() const;
    // A grid with its model, columns (title, width, minimum, maximum; 0 none)
    // and tip.
    struct Column {
        const char* title;
        int width, minimum, maximum;
    };
    template <class Grid>
    Grid* makeGrid(const char* name, std::initializer_list<Column> columns, const char* tip);
    // Puts a grid and its right header column (when it has one) into rect.
    void placeGrid(CGridWndBase* grid, const QRect& rect);
    static QStandardItemModel* modelOf(const CGridWndBase* grid);
    static void clearRows(CGridWndBase* grid);
    static void addRow(CGridWndBase* grid, std::initializer_list<std::string_view> cells);
    static void showCount(CGridWndBase* grid);
    // A popup of items (command id and text; 0 a separator) for the event.
    std::unique_ptr<QMenu> popup(std::initializer_list<std::pair<int, const char*>> items);
    void runMenu(std::unique_ptr<QMenu> menu);
    void tell(const std::string& text, bool warning = false);
    virtual void onCommand(int id) = 0;

private:
    const PaneHost* m_host = nullptr;
};

// The details of a card: numbered attributes at the left, the value of the
// selected one at the right (a list for the contact attributes).
class CDetailInfoPane : public CDetailPane {
    Q_OBJECT
public:
    CMyExtGridWnd* attributeGrid() const { return m_attributes; }
    CMyExtGridWnd2* valueGrid() const { return m_values; }
    QPlainTextEdit* valueEdit() const { return m_edit; }
    const std::string& listLabel() const { return m_listLabel; }

    // Selects the attribute of the focused row, as a click or a key does.
    void SelectAttribute();
    std::unique_ptr<QMenu> attributeMenu();
    std::unique_ptr<QMenu> valueMenu();
    void onCommand(int id) override;

protected:
    CDetailInfoPane(int resourceId, int page, QWidget* parent);
    void fill(std::vector<detail::AttributeRow> rows);
    void empty();
    std::array<std::string, 3> customNames() const;
    void resizeEvent(QResizeEvent* event) override;

    contact::ContactCard m_contact;

private:
    int m_page;
    CMyExtGridWnd* m_attributes;
    CMyExtGridWnd2* m_values;
    QPlainTextEdit* m_edit;
    std::string m_listLabel;
    std::vector<detail::AttributeRow> m_rows; // as shown, for their items
};

class CDlgPersDetailInfo : public CDetailInfoPane {
    Q_OBJECT
public:
    explicit CDlgPersDetailInfo(QWidget* parent = nullptr);
    void ShowCard(const CPersCard* card);
};

class CDlgUnitDetailInfo : public CDetailInfoPane {
    Q_OBJECT
public:
    explicit CDlgUnitDetailInfo(QWidget* parent = nullptr);
    void ShowCard(const CUnitCard* card);
};

// Birthdays and anniversaries at the left, attachments at the right; the
// company pane has the attachments only.
class CAttachmentPane : public CDetailPane {
    Q_OBJECT
public:
    CMyExtGridWnd* attachmentGrid() const { return m_attachments; }
    CMyExtGridWnd2* dateGrid() const { return m_dates; }

    // Opens the first selected attachment.
    void OpenAttachment();
    std::unique_ptr<QMenu> attachmentMenu();
    void onCommand(int id) override;

protected:
    CAttachmentPane(int resourceId, bool withDates, QWidget* parent);
    void fillAttachments(std::string_view field, bool slashDates);
    void resizeEvent(QResizeEvent* event) override;

    CMyExtGridWnd2* m_dates = nullptr;
    CMyExtGridWnd* m_attachments;
};

class CDlgPersDetailAnniversary : public CAttachmentPane {
    Q_OBJECT
public:
    explicit CDlgPersDetailAnniversary(QWidget* parent = nullptr);
    void ShowCard(const CPersCard* card);
};

class CDlgUnitDetailAttachment : public CAttachmentPane {
    Q_OBJECT
public:
    explicit CDlgUnitDetailAttachment(QWidget* parent = nullptr);
    void ShowCard(const CUnitCard* card);
};

// The communication records of a card.
class CDetailNetworkPane : public CDetailPane {
    Q_OBJECT
public:
    CMyExtGridWnd* recordGrid() const { return m_grid; }
    void onCommand(int id) override;

protected:
    CDetailNetworkPane(int resourceId, QWidget* parent);
    void fill(std::string_view field);
    void resizeEvent(QResizeEvent* event) override;

private:
    CMyExtGridWnd* m_grid;
};

class CDlgPersDetailNetwork : public CDetailNetworkPane {
    Q_OBJECT
public:
    explicit CDlgPersDetailNetwork(QWidget* parent = nullptr);
    void ShowCard(const CPersCard* card);
};

class CDlgUnitDetailNetwork : public CDetailNetworkPane {
    Q_OBJECT
public:
    explicit CDlgUnitDetailNetwork(QWidget* parent = nullptr);
    void ShowCard(const CUnitCard* card);
};

// The relation circle of a personal card; a row opens the related card.
class CDlgPersDetailRelation : public CDetailPane {
    Q_OBJECT
public:
    explicit CDlgPersDetailRelation(QWidget* parent = nullptr);
    void ShowCard(const CPersCard* card);
    void ViewRelatedCard();
    CMyExtGridWnd* relationGrid() const { return m_grid; }
    std::unique_ptr<QMenu> relationMenu();
    void onCommand(int id) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CMyExtGridWnd* m_grid;
};
