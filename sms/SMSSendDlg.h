#pragma once
// The SMS compose dialog: one text, its recipients (numbers from cards and
// numbers typed by hand), the registration, the signature and the balance.
// It sends or queries the balance through the gateway worker, one request at
// a time, and files a sent message in the outbox and a draft in the drafts
// folder. The worker touches no window: its progress and result come back by
// queued signal and all filing happens here, on the window thread.
#include "data/SMSRecord.h"
#include "sms/SMSGateway.h"

#include <QDialog>
#include <array>
#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct CAppSettings;
struct CCardFileHeader;
class CPersCardList;
class CUnitCardList;
class CReportListCtrl;
class CSMSFolderTree;
class CSMSListView;
class CTextBox;
struct CardImportSources;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// What lives for a run of the program: the last balance shown, the sending
// notice's switch and the gateway hosts chosen.
struct SmsRunState {
    std::string balanceCache; // the balance shown last; empty until one was shown
    int noticeEnabled = 1;
    SmsGatewayState gateway;
};

// Everything the dialog reads and changes, handed in by the frame.
struct SmsComposeContext {
    CPersCardList* pers = nullptr;
    CUnitCardList* unit = nullptr;
    CSMSList* sms = nullptr; // the messages of the folder shown
    CSMSFolderTree* tree = nullptr;
    CSMSListView* view = nullptr;
    CAppSettings* settings = nullptr;  // the signature settings
    CCardFileHeader* header = nullptr; // the registration
    SmsRunState* run = nullptr;
    SmsGatewaySettings gateway;
    SmsKeywordSource keywordSource;
    // The keyword state of the settings, read before and kept after a check.
    std::function<SmsKeywordState()> loadKeywords;
    std::function<void(const SmsKeywordState&)> storeKeywords;
    // A command of the main window (buy SMS, the sending notice's page),
    // run for the dialog that asks: its boxes belong to that dialog.
    std::function<void(int command, QWidget* dialog)> sendCommand;
    // What the card picker shows: the card folders, settings and sheets'
    // context as the main window's other pickers have them.
    std::function<CardImportSources()> pickerSources;
    std::function<std::time_t()> clock;
    // The account, signature and notice dialogs. registerAccount returns
    // true after the user saved a registration into the header;
    // configureSignature true after new signature settings; notice answers
    // msgbox::IdOk or IdCancel and sets dontShowAgain.
    std::function<bool(QWidget* parent)> registerAccount;
    std::function<bool(QWidget* parent)> configureSignature;
    std::function<int(QWidget* parent, bool fromButton, bool& dontShowAgain)> notice;
    // The signature text of the settings (without brackets).
    std::function<std::string()> signature;
};

class CSMSSendDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 318;
    enum Control {
        IdSend = 1370,
        IdBalance = 1371,
        IdPick = 1372,
        IdTyped = 1373,
        IdRecipients = 1374,
        IdRemove = 1375,
        IdEnglish = 1376,
        IdChinese = 1377,
        IdDraft = 1378,
        IdRegister = 1379,
        IdBuy = 1380,
        IdChars = 1385,
        IdBalanceShown = 1386,
        IdInsertSignature = 1387,
        IdNotice = 1388,
        IdSignature = 1389,
        IdKeywords = 1390,
        IdProgress = 1392,
        IdAllowDuplicates = 1395,
        IdCancelRequest = 1396,
        IdConfigureSignature = 1384,
        IdMobile = 1153,
        IdRecipientCount = 1154,
        IdPassword = 1155,
        IdContent = 1161,
        IdExit = 2
    };

    CSMSSendDlg(SmsComposeContext context, QWidget* parent = nullptr);
    ~CSMSSendDlg() override;

    int DoModal() { return exec(); }

    // Set by the caller before DoModal.
    int m_nMode = 0;
    std::vector<std::string> m_lstMobiles; // mode 1
    std::vector<std::string> m_lstNames;   // mode 1, paired with the numbers
    const CSMSRecord* m_pRecord = nullptr; // modes 2 and 9

    // The state shown, for tests.
    std::string m_strContent;
    std::string m_strTypedNumbers;
    std::string m_strSignature;
    std::string m_strMobile, m_strPassword;
    // Wider than the gateway's balances can be: never wrapped.
    long long m_nBalance = 0;
    int m_nContentChars = 0;
    int m_nRecipients = 0;
    bool m_bDoubleByte = false;
    std::string m_strDestinations;
    int m_nSendCount = 0;
    CSMSRecord m_record;

    bool isBusy() const;
    CReportListCtrl* recipients() const { return m_list; }
    // The recipient rows, number and name each.
    std::vector<std::pair<std::string, std::string>> rows() const;
    // A row as 选择 adds one; the recipients are counted again.
    void addRow(const std::string& number, const std::string& name);

    // The buttons' work; tests call them as the buttons do.
    void OnSend();
    void OnSaveDraft();
    void OnQueryBalance();
    void OnPick();
    void OnRemove();
    void OnInsertSignature();
    void OnCheckKeywords();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void initialise();
    // True when it counted the recipients itself (a record that is no draft).
    bool loadRecord(const CSMSRecord& record);
    void readControls();
    void showMembers();
    void countText();
    void countRecipients();
    void insertRow(const std::string& number, const std::string& name);
    void onTypedChanged();
    void onContentChanged();
    bool ensureRegistration();
    void startRequest(SmsRequestKind kind);
    void setBusy(bool busy);
    void onFinished(const SmsResult& result);
    void OnCancelRequest();
    // Files the record in a system folder and shows it there; false, after
    // the box, when its file could not take it.
    bool fileRecord(CSMSRecord& record, int systemFolder);
    SmsBoxFn boxes();
    SmsKeywordFetcher keywordFetcher();
    std::time_t now() const;

    SmsComposeContext m_ctx;
    std::unique_ptr<SmsGatewayWorker> m_worker;
    // The hour's keyword download of 【检查敏感关键字】 while it runs: 取消
    // stops it.
    std::atomic<bool>* m_keywordStop = nullptr;
    bool m_busy = false;
    bool m_initialised = false;
    bool m_updating = false;

    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    CReportListCtrl* m_list = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_mobile = nullptr;
    CTextBox* m_content = nullptr;
    QLineEdit* m_balance = nullptr;
    QLineEdit* m_chars = nullptr;
    QLineEdit* m_count = nullptr;
    CTextBox* m_typed = nullptr;
    QLineEdit* m_signature = nullptr;
    QCheckBox* m_allowDuplicates = nullptr;
    QRadioButton* m_english = nullptr;
    QRadioButton* m_chinese = nullptr;
    std::vector<QPushButton*> m_buttons;
};
