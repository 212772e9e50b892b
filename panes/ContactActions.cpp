/*
 * Turns the shown card and the value grid's selected rows into a contact action. contactOf reduces
 * a personal or unit card to the name, greeting and two parts that mails use.
 * processValueSelection picks the action from the list label's contact kind: SMS through the
 * host's callback, mail with a signature built from the user's own card, an IM URL from
 * imLaunchTable, or web addresses. Failures the desktop reports come back through toldOnFailure
 * callbacks, which may run after the action has returned.
 */
#include "panes/ContactActions.h"

#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"
#include "data/ShownField.h"
#include "data/ValueList.h"
#include "panes/DetailRows.h"
#include "panes/GridWnd.h"
#include "panes/PaneHost.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "res/ResStrings.h"

#include <QPointer>

namespace contact {
namespace {

// Every box here has an OK button only and the same caption. The icon is none unless a warning is
// asked for.
void tell(const std::string& text, QWidget* parent, msgbox::Icon icon = msgbox::Icon::None) {
    showMessageBox(text, "提示", icon, msgbox::Buttons::Ok, 0, parent);
}

// The warning for a desktop that could not open what it was handed, told
// when the desktop's opener says so (which may be after this call returned).
shellopen::Failure toldOnFailure(std::string text, QWidget* parent) {
    // The QPointer becomes null if the window is destroyed before the failure is reported, so the
    // box is never given a dangling parent.
    return [text = std::move(text), owner = QPointer<QWidget>(parent)] {
        tell(text, owner, msgbox::Icon::Warning);
    };
}

// Takes the text of column 0 for each selected row, in the order SelectedRows gives them.
std::vector<std::string> selectedValues(const CMyExtGridWnd2& grid) {
    std::vector<std::string> values;
    const QAbstractItemModel* m = grid.model();
    for (int row : grid.SelectedRows())
        values.push_back(gridCellText(m->index(row, 0)));
    return values;
}

} // namespace

// Each type maps to a template in which the "[%1]" marker is replaced by the account. An empty
// template names a known type that imTarget reports as Unsupported.
const std::array<ImLaunch, 5> imLaunchTable = {{
    {"QQ", "tencent://message/?uin=[%1]"},
    {"MSN", "msnim:chat?contact=[%1]"},
    {"WangWang", "wangwang:SendIM?[%1]"},
    {"PoPo", ""},
    {"Other", ""},
}};

// The greeting falls back to the name when no honorific is stored. part1 and part2 feed the
// bracketed parts of the personal mail body.
ContactCard contactOf(const CPersCard& c) {
    ContactCard out;
    out.name = c.GetField(PF_NAME);
    out.greeting =
        !c.GetField(PF_HONORIFIC).empty() ? c.GetField(PF_HONORIFIC) : c.GetField(PF_NAME);
    out.part1 = c.GetField(PF_ALIAS);
    out.part2 = c.GetField(PF_COMPANY);
    return out;
}

ContactCard contactOf(const CUnitCard& c) {
    ContactCard out;
    // This flag switches paneMail to the department and position form of the body.
    out.company = true;
    out.name = c.GetField(UF_NAME);
    out.greeting = !c.GetField(UF_CONTACT).empty() ? c.GetField(UF_CONTACT) : c.GetField(UF_NAME);
    out.part1 = c.GetField(UF_DEPARTMENT);
    out.part2 = c.GetField(UF_POSITION);
    return out;
}

// Example: "  Foo = 123 " splits at the first '=' into type "Foo" and account "123". If no entry
// matches "Foo", the verdict is UnknownType.
ImTarget imTarget(std::string_view value) {
    ImTarget t;
    const size_t eq = value.find('=');
    // With no '=', or nothing before it, the default verdict Malformed is returned with an empty
    // URL.
    if (eq == std::string_view::npos || eq == 0)
        return t;
    const std::string type = gbk::trim(value.substr(0, eq));
    const std::string account = gbk::trim(value.substr(eq + 1));
    if (type.empty() || account.empty())
        return t;
    // The first entry whose type matches, ignoring case, decides the result. Later entries are
    // never tried.
    for (const ImLaunch& entry : imLaunchTable) {
        if (!gbk::equalsNoCase(type, entry.type))
            continue;
        const std::string pattern = entry.launchTemplate;
        if (pattern.empty()) {
            t.verdict = ImVerdict::Unsupported;
            return t;
        }
        // The account goes in encoded: it cannot end the query or add to it.
        const QByteArray encoded = QUrl::toPercentEncoding(toQString(account));
        QByteArray text;
        size_t from = 0;
        // Copies the text between markers and puts the encoded account in place of each "[%1]".
        // Example: "a?x=[%1]" with account "1 2" gives "a?x=1%202".
        for (size_t at = pattern.find("[%1]"); at != std::string::npos;
             from = at + 4, at = pattern.find("[%1]", from)) {
            text += QByteArray::fromStdString(pattern.substr(from, at - from));
            text += encoded;
        }
        // The tail after the last marker, or the whole pattern when it has no marker.
        text += QByteArray::fromStdString(pattern.substr(from));
        // In strict mode, text that does not form a valid URL leaves it invalid, and the verdict
        // becomes Malformed.
        t.url = QUrl::fromEncoded(text, QUrl::StrictMode);
        t.verdict = t.url.isValid() ? ImVerdict::Open : ImVerdict::Malformed;
        return t;
    }
    t.verdict = ImVerdict::UnknownType;
    return t;
}

namespace {
// Matches the star lines, so padded banner lines end flush with them.
constexpr size_t kBannerWidth = 51;

// "**", the text after two blanks, blanks up to the width, "**".
std::string bannerLine(const std::string& text) {
    // size counts bytes. Example: a 10-byte text makes 14 bytes, then 35 blanks pad it to 49, and
    // "**" makes 51. A line already at 49 bytes or longer gets no padding.
    std::string line = "**  " + text;
    if (line.size() + 2 < kBannerWidth)
        line.append(kBannerWidth - 2 - line.size(), ' ');
    return line + "**";
}
} // namespace

// Layout: the name with the alias in brackets, the date, 40 dashes, the position and department,
// the company, the contact lists, then the star banner. Empty fields add no line.
std::string buildMailSignature(const CPersCard& own, const std::string& today) {
    auto f = [&own](int field) { return std::string(own.GetField(field)); };
    const std::string crlf = "\r\n";
    std::string s = f(PF_NAME);
    if (!f(PF_ALIAS).empty())
        s += "(" + f(PF_ALIAS) + ")";
    s += crlf + today + crlf + std::string(40, '-');
    // Position and department share one line. The department stands alone only when there is no
    // position.
    if (!f(PF_POSITION).empty()) {
        s += crlf + f(PF_POSITION);
        if (!f(PF_DEPARTMENT).empty())
            s += " " + f(PF_DEPARTMENT);
    } else if (!f(PF_DEPARTMENT).empty()) {
        s += crlf + f(PF_DEPARTMENT);
    }
    if (!f(PF_COMPANY).empty())
        s += crlf + f(PF_COMPANY);
    // The lists as stored, but for the join's own forms.
    if (!f(PF_MOBILE).empty())
        s += crlf + "手机: " + shownFieldText(f(PF_MOBILE));
    if (!f(PF_PHONE).empty())
        s += crlf + "电话: " + shownFieldText(f(PF_PHONE));
    if (!f(PF_EMAIL).empty())
        s += crlf + "邮箱: " + shownFieldText(f(PF_EMAIL));
    s += crlf;
    // Each banner line, the stars included, ends in CR LF like the rest of the signature.
    const std::string stars(kBannerWidth, '*');
    for (const std::string& line :
         {stars, bannerLine("如果有人脉, 挣钱还发愁? 人脉积累, 终身受益!"),
          bannerLine("  因为专业, 所以简单;   因为简单, 所以高效!"),
          // The words and the address together outgrow the width: this line
          // is as long as they make it.
          "**  Velmoran软件助您轻松积累人脉 " + std::string(kMakerWebsite) + "  **", stars})
        s += line + crlf;
    return s;
}

// The unit form names the department and position. The personal form puts the alias and the
// company in brackets around the greeting. The body is followed by one blank line and the
// signature.
shellopen::MailMessage paneMail(const ContactCard& card, const std::vector<std::string>& to,
                                const std::string& signature) {
    shellopen::MailMessage m;
    m.to = to;
    m.subject = "to:" + card.name;
    if (card.company)
        m.body = card.greeting + "(部门:" + card.part1 + ",职务:" + card.part2 + "),您好";
    else
        m.body = card.greeting + "(" + card.part1 + "),您好(" + card.part2 + ")";
    m.body += "\r\n\r\n" + signature;
    return m;
}

// Values that give no mobile digits are skipped, so numbers and names always stay the same length
// and in step.
SmsRecipients smsRecipients(const std::vector<std::string>& values, const std::string& name) {
    SmsRecipients r;
    for (const std::string& v : values) {
        if (std::string digits = smsMobileNumber(v); !digits.empty()) {
            r.numbers.push_back(std::move(digits));
            r.names.push_back(name);
        }
    }
    return r;
}

void processValueSelection(const ContactCard& card, std::string_view listLabel,
                           const CMyExtGridWnd2& grid, const PaneHost& host, QWidget* parent) {
    // Nothing is selected, so every kind stops here with a hint.
    if (grid.GetSelectedRowCount() < 1) {
        tell("请选择记录(支持多选).", parent);
        return;
    }
    const std::vector<std::string> values = selectedValues(grid);
    switch (detail::contactKindOf(listLabel)) {
    case detail::ContactKind::Mobile: {
        // An unset composeSms callback means SMS is not available. The user is told instead.
        if (!host.composeSms) {
            tell("短信功能暂未开通,无法发送短信.", parent);
            return;
        }
        SmsRecipients r = smsRecipients(values, card.name);
        host.composeSms(r.numbers, r.names);
        return;
    }
    case detail::ContactKind::Mail: {
        // Without the personal list the signature is built from this blank card.
        CPersCard none;
        const CPersCard& own = host.pers ? *host.pers->GetOwnCard() : none;
        shellopen::openMail(
            paneMail(card, values, buildMailSignature(own, getDateText(1))),
            toldOnFailure("无法启动系统的邮件程序,请检查是否设置了默认的邮件程序.", parent));
        return;
    }
    case detail::ContactKind::Im: {
        // Only the first selected value is used, even when several rows are selected.
        const ImTarget t = imTarget(values.front());
        switch (t.verdict) {
        case ImVerdict::Malformed: tell("即时通信地址格式不正确,无法进入!", parent); return;
        case ImVerdict::Unsupported: tell("该即时通信类型不支持,无法直接进入!", parent); return;
        // A type missing from the table ends the action with no message.
        case ImVerdict::UnknownType: return;
        case ImVerdict::Open:
            shellopen::openUrl(
                t.url,
                toldOnFailure("无法启动即时通信程序,请检查系统是否安装了该即时通信软件.", parent));
            return;
        }
        return;
    }
    case detail::ContactKind::Web: {
        std::string refused;
        // Each address is checked on its own. Openable ones are opened at once, and refused ones
        // are gathered into one comma-separated warning shown at the end, for example "a, b".
        for (const std::string& address : values) {
            if (shellopen::webUrl(address).isEmpty())
                refused += (refused.empty() ? "" : ", ") + address;
            else
                shellopen::openWebAddress(
                    address, toldOnFailure("系统没有可以打开该网址的浏览器:\n" + address, parent));
        }
        if (!refused.empty())
            tell("以下网址无法打开(只支持http和https网址):\n" + refused, parent,
                 msgbox::Icon::Warning);
        return;
    }
    case detail::ContactKind::None: return;
    }
}

} // namespace contact
