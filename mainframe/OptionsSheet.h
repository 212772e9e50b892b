#pragma once
// The options sheet: three pages of [General] settings. The creator fills the
// pages' members, shows the sheet and, after OK, reads them back; a page the
// user never opened exchanges nothing, so its members come back as given.
#include "platform/ShellIntegration.h"

#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QPushButton;

// A page of the sheet: moves its members into its controls when first shown
// and back on OK; a false save keeps the sheet open on the page.
class COptionsPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void LoadControls() = 0;
    virtual bool SaveControls() = 0;
    virtual void RestoreDefaults() = 0;
    bool m_shown = false;
};

class CPageOptionsGeneral : public COptionsPage {
    Q_OBJECT
public:
    explicit CPageOptionsGeneral(QWidget* parent = nullptr);
    void LoadControls() override;
    bool SaveControls() override;
    void RestoreDefaults() override;

    int m_autoStart = 0;
    int m_desktopShortcut = 0;
    int m_browserButton = 0;
    int m_quickLaunch = 0;
    int m_rememberName = 0;
    int m_promptOnExit = 0;
    int m_registerVmx = 0;
    int m_closeAction = 0; // 0 ask, 1 exit, 2 minimise

    // The removals of the shortcuts' button, replaceable by tests:
    // desktop, quick launch, browser button; each returns 1 or a negative code.
    std::function<shell::Outcome()> removeDesktop, removeQuickLaunch, removeBrowserButton;

private:
    void removeShortcuts();
    QCheckBox* m_checks[7] = {};
    QRadioButton* m_ask = nullptr;
    QRadioButton* m_minimise = nullptr;
    QRadioButton* m_exit = nullptr;
};

class CPageOptionsCardinfo : public COptionsPage {
    Q_OBJECT
public:
    explicit CPageOptionsCardinfo(QWidget* parent = nullptr);
    void LoadControls() override;
    bool SaveControls() override;
    void RestoreDefaults() override;

    unsigned m_days = 0;    // 1 to 30
    unsigned m_minutes = 0; // 1 to 1440
    int m_backupNotice = 0;
    int m_subfolders = 0;
    int m_columnsPlace = 0; // 0 profile, 1 file

private:
    QLineEdit* m_daysEdit = nullptr;
    QLineEdit* m_minutesEdit = nullptr;
    QCheckBox* m_notice = nullptr;
    QCheckBox* m_sub = nullptr;
    QRadioButton* m_profile = nullptr;
    QRadioButton* m_file = nullptr;
};

class CPageOptionsClassinfo : public COptionsPage {
    Q_OBJECT
public:
    explicit CPageOptionsClassinfo(QWidget* parent = nullptr);
    void LoadControls() override;
    bool SaveControls() override;
    void RestoreDefaults() override;

    static constexpr int kMaxBytes = 24;
    std::string m_persClass[3];
    std::string m_unitClass[3];

private:
    QLineEdit* m_pers[3] = {};
    QLineEdit* m_unit[3] = {};
};

class CSheetOptions : public QDialog {
    Q_OBJECT
public:
    CSheetOptions(const std::string& caption, QWidget* parent = nullptr, int firstPage = 0);
    int DoModal() { return exec(); }

    CPageOptionsGeneral m_pageGeneral;
    CPageOptionsCardinfo m_pageCardinfo;
    CPageOptionsClassinfo m_pageClassinfo;

    QTabWidget* tabs() const { return m_tabs; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pageShown(int index);
    QTabWidget* m_tabs = nullptr;
    int m_firstPage = 0;
};
