#pragma once
// Where the program's open and save dialogs start. A program started from a
// launcher has "/" as its working folder, so a dialog never starts there: it
// opens in the folder last used for that kind of file (kept in the user's
// profile), else in the user's home.
#include <QFileDialog>
#include <QString>
#include <string>
#include <string_view>

// Qt's own file dialog, taking a typed name as the system's dialog does. A
// name with "*" or "?" ("*.txt", "/tmp/x/*") filters the list, in the folder
// written before it, and the dialog stays open ("*.*" shows every file). A
// file an open dialog needs and does not find, or a folder not there, is
// told in the program's box, and the dialog stays open too; so is the
// question before a file of the list is deleted.
class CFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // True when the name box held a pattern, which then filters the list.
    bool takePattern();
    // The list's 删除 (its menu item and the Delete key), asking in the
    // program's box.
    void deleteChosen();

    bool m_deleteTaken = false;
};

namespace filedialogs {

// The kind of a dialog's filter: its first pattern's extension in capitals
// ("CSV" for "CSV格式(*.csv)"); "" when it has none.
std::string kindOfFilter(std::string_view filter);

QString startFolder(std::string_view kind);
// Remembers the folder of a file the user chose for kind.
void remember(std::string_view kind, const QString& chosenFile);

// The id of an open dialog's read-only check box.
inline constexpr int kReadOnlyBoxId = 1040;
// Gives an open dialog its read-only check box "以只读方式打开(&R)", ticked.
// Qt's own dialog has none, so it goes under the dialog's rows. The program
// opens no chosen file for writing, so nothing reads the box back.
void addReadOnlyBox(QFileDialog& dialog);

// Runs dialog from kind's folder and, when accepted, remembers the folder of
// the first chosen file. Returns exec()'s result.
int exec(QFileDialog& dialog, std::string_view kind);

} // namespace filedialogs
