#pragma once
// The about box: logo, product title and version, the maker's web site,
// forum and mail links, and the notes.
#include <QDialog>
#include <string>

class CLinkLabel;
class QLabel;
class QPlainTextEdit;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(const std::string& caption, QWidget* parent = nullptr);

    // GBK texts the caller sets before running the box.
    void SetTitle(const std::string& title);
    void SetVersion(const std::string& version);
    void SetNotes(const std::string& notes);

    CLinkLabel* WebsiteLink() const { return website_; }
    CLinkLabel* ForumLink() const { return forum_; }
    CLinkLabel* MailLink() const { return mail_; }

private:
    CLinkLabel* forum_;
    CLinkLabel* website_;
    CLinkLabel* mail_;
    QPlainTextEdit* notes_;
    QLabel* version_;
    QLabel* title_;
};
