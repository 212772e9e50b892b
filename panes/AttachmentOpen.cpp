/*
 * Judges each attachment target before anything opens, then either shows a warning and stops, asks
 * whether to open a file that lies outside the folders, or hands the file to the desktop's opener.
 * Both public entries first resolve the path in their own way and then share openTarget. The
 * result is false for every refusal or "no" answer, and otherwise whatever the opener returns.
 */
#include "panes/AttachmentOpen.h"

#include "panes/PanePaths.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ShellOpen.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <string>

namespace panepaths {

namespace {

// Each refusing case returns straight away through warn. Only AskOutside, when the user agrees,
// and Open fall through to the opener.
bool openTarget(const Target& t, QWidget* parent, bool askOutside) {
    // warn returns false, so each refusal is a single "return warn(...)" that also names the tried
    // path.
    const auto warn = [&](const std::string& text) {
        showMessageBox(text + "\n[" + t.shown + "]", "提示", msgbox::Icon::Warning,
                       msgbox::Buttons::Ok, 0, parent);
        return false;
    };
    switch (t.verdict) {
    case Verdict::Missing: return warn("附件文件不存在!");
    case Verdict::Invalid: return warn("附件文件路径无效,无法打开!");
    case Verdict::Refused:
        // When the resolver gives no program name, a generic word stands in the text.
        return warn("出于安全考虑,不能打开该附件文件:它是" +
                    (t.program.empty() ? std::string("程序") : t.program) +
                    ",打开它会运行其中的程序.");
    case Verdict::AskOutside:
        // With askOutside false the question is skipped and the file opens. Any answer but yes
        // declines.
        if (askOutside &&
            showMessageBox("该附件文件不在附件文件夹中:\n[" + t.shown + "]\n确定要打开它吗?(Y/N)",
                           "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo, msgbox::IdNo,
                           parent) != msgbox::IdYes)
            return false;
        break;
    case Verdict::Open: break;
    }
    // The desktop's opener tells only when it ends whether a program took it.
    const std::string shown = t.shown;
    // The path goes to the URL through UTF-16, so names with non-ASCII characters stay whole.
    return shellopen::openUrl(QUrl::fromLocalFile(QString::fromStdU16String(t.path.u16string())),
                              [shown, owner = QPointer<QWidget>(parent)] {
                                  showMessageBox(
                                      "系统没有可以打开该附件文件的程序.\n[" + shown + "]", "提示",
                                      msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, owner);
                              });
}

} // namespace

bool openAttachment(const std::filesystem::path& attachmentFolder,
                    const std::filesystem::path& photoFolder, std::string_view file, bool outside,
                    QWidget* parent, bool askOutside) {
    return openTarget(resolveAttachment(attachmentFolder, photoFolder, file, outside), parent,
                      askOutside);
}

bool openAttachmentFile(const std::filesystem::path& attachmentFolder,
                        const std::filesystem::path& photoFolder, const std::filesystem::path& file,
                        QWidget* parent) {
    // The user has just chosen this file, so it never gets the outside question.
    return openTarget(resolveAttachmentFile(attachmentFolder, photoFolder, file), parent, false);
}

} // namespace panepaths
