// The detail panes: rows shown for a card, the contact actions and the
// opening of attachments and photos.
#include "panes/DetailPanes.h"
#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "data/PhoneNumbers.h"
#include "data/RecordFields.h"
#include "data/ValueList.h"
#include "panes/AttachmentOpen.h"
#include "panes/ContactActions.h"
#include "panes/DetailRows.h"
#include "panes/PanePaths.h"
#include "panes/PhotoView.h"
#include "panes/RunnableFile.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/ShellOpen.h"
#include "res/ResStrings.h"
#include "tests/gui/PaintPhoto.h"
#include "tests/gui/RecordedOpens.h"
#include "tests/support/Deadline.h"
#include "tests/support/GbkEdgeTexts.h"
#include "tests/support/NumberTable.h"
#include "tests/support/RewriteInPlace.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWindow>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <semaphore>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string cell(const CGridWndBase* grid, int row, int col) {
    const QAbstractItemModel* m = grid->model();
    return fromQString(m->data(m->index(row, col), Qt::DisplayRole).toString());
}

// Paints the view as the screen would, shown or not.
void paint(QWidget& view) {
    QPixmap pixmap(view.size());
    view.render(&pixmap);
}

void writeFile(const fs::path& path, std::string_view text = "x") {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> labels(const std::vector<detail::AttributeRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.label);
    return out;
}

// Focuses the attribute row with that label and selects it, as a click does.
void clickAttribute(CDetailInfoPane& pane, const char* label) {
    CMyExtGridWnd* grid = pane.attributeGrid();
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        if (cell(grid, r, 1) == label) {
            grid->setCurrentIndex(grid->model()->index(r, 0));
            pane.SelectAttribute();
            return;
        }
    }
    FAIL() << "no row " << label;
}

} // namespace

// ------------------------------------------------------------ attribute rows

TEST(DetailRows, EmptyCardShowsTheNameRowOnly) {
    CPersCard card;
    auto rows = detail::attributeRows(card, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, "姓名");
    EXPECT_EQ(rows[0].value, "");

    CDlgPersDetailInfo pane;
    pane.ShowCard(&card);
    EXPECT_EQ(pane.attributeGrid()->model()->rowCount(), 1);
    EXPECT_EQ(cell(pane.attributeGrid(), 0, 0), "01");
    EXPECT_EQ(fromQString(pane.attributeGrid()->CornerText()), "(1)");
    pane.ShowCard(nullptr);
    EXPECT_EQ(pane.attributeGrid()->model()->rowCount(), 0);
    EXPECT_EQ(fromQString(pane.attributeGrid()->CornerText()), "(0)");
}

TEST(DetailRows, EveryListedFieldGivesItsRowInTableOrder) {
    CPersCard pers;
    for (const detail::AttributeDef& s : detail::personalAttributes())
        pers.SetField(s.field, "1");
    pers.SetField(PF_BIRTHDAY, "1975-5-3");
    pers.SetField(PF_STATE, "E");
    auto rows = detail::attributeRows(pers, {"甲", "", "丙"});
    ASSERT_EQ(rows.size(), 58u);
    EXPECT_EQ(rows[25].label, "甲");
    EXPECT_EQ(rows[26].label, "自定义分类2");
    // A name is shown as set, blanks and all; only a name not set gives the default.
    rows = detail::attributeRows(pers, {" 甲 ", "  ", ""});
    EXPECT_EQ(rows[25].label, " 甲 ");
    EXPECT_EQ(rows[26].label, "  ");
    EXPECT_EQ(rows[27].label, "自定义分类3");
    EXPECT_EQ(rows[40].label, "生日");
    EXPECT_EQ(rows[39].label, "家庭亲属");

    CUnitCard unit;
    for (const detail::AttributeDef& s : detail::companyAttributes())
        unit.SetField(s.field, "1");
    unit.SetField(UF_STATE, "D");
    CDlgUnitDetailInfo pane;
    pane.ShowCard(&unit);
    EXPECT_EQ(pane.attributeGrid()->model()->rowCount(), 40);
    EXPECT_EQ(cell(pane.attributeGrid(), 39, 0), "40");
    EXPECT_EQ(fromQString(pane.attributeGrid()->CornerText()), "(40)");
}

TEST(DetailRows, OnlyFilledFieldsAreListed) {
    CPersCard pers;
    pers.SetField(PF_NAME, "张三");
    pers.SetField(PF_MOBILE, "13812345678");
    EXPECT_EQ(labels(detail::attributeRows(pers, {})),
              (std::vector<std::string>{"姓名", "移动电话"}));

    CUnitCard unit;
    unit.SetField(UF_NAME, "公司");
    unit.SetField(UF_SERVICE_PHONE, "400");
    unit.SetField(UF_STATE, "S");
    auto rows = detail::attributeRows(unit, {});
    EXPECT_EQ(labels(rows), (std::vector<std::string>{"名称", "客服电话", "状态"}));
    EXPECT_EQ(rows[2].value, "上次搜索;");
}

TEST(DetailRows, BuiltTexts) {
    struct Case {
        std::string (*make)(std::string_view);
        const char* field;
        const char* text;
    };
    const Case cases[] = {
        {detail::sexText, "1", "男"},
        {detail::sexText, "2", "女"},
        {detail::sexText, "1 ", "?"},
        {detail::sexText, "3", "?"},
        {detail::birthdayText, "1975-5-3@1975-4-2", "公历:1975年5月3日 农历:1975年4月2日"},
        {detail::birthdayText, "@5月", "农历:?年5月?日"},
        {detail::birthdayText, "abc", ""},
        {detail::stateText, "DE", "已删除;重点;"},
        {detail::stateText, "S", "上次搜索;"},
        {detail::stateText, "SE", "上次搜索;重点;"},
        {detail::stateText, "X", ""},
        {detail::sourceText, "12", "手工录入"},
        {detail::sourceText, "8", "MS通讯簿导入"},
        {detail::sourceText, "9", ""},
        {detail::sourceText, "A", ""},
        {detail::starText, "3", "3星"},
        {detail::starText, "0", ""},
        {detail::starText, "6", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.make(c.field), c.text) << c.field;
}

// Phone, address and account fields show as stored, but for the list join's
// own " ;" and "%|" forms, which show their items one blank apart as the plain
// join writes them; the items are read from the field as stored. A field of
// ";" is not empty, so it has its row.
TEST(DetailRows, ContactFieldsShowAsStored) {
    struct Case {
        bool company;
        int field;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {false, PF_MOBILE, "13800000000 13900000000", "13800000000 13900000000"},
        {false, PF_MOBILE, "0086 138 0013 8002 ;", "0086 138 0013 8002"},
        {false, PF_PHONE, "010-1 ;010-2", "010-1 010-2"},
        {false, PF_FAX, "010-3 010-4", "010-3 010-4"},
        {false, PF_HOME_PHONE, "139 1111 2222 ;", "139 1111 2222"},
        {false, PF_EMAIL, "a@b.c ;d@e.f", "a@b.c d@e.f"},
        {false, PF_WEBSITE, "a.com ;b.com", "a.com b.com"},
        {false, PF_IM, "QQ =1 ;MSN =a@b.c", "QQ =1 MSN =a@b.c"},
        {false, PF_IM, "%|MSN =a;b", "MSN =a;b"},
        {false, PF_PERSONAL_WEBSITE, "c.com ;", "c.com ;"},
        {false, PF_PERSONAL_WEBSITE, "c.com d.com ;", "c.com d.com"},
        {false, PF_NOTES, "a ;b", "a ;b"}, // typed, not a list
        {true, UF_PHONE, "010-1 010-2", "010-1 010-2"},
        {true, UF_FAX, "010-3 ;010-4", "010-3 010-4"},
        {true, UF_EMAIL, "a@b.c ;d@e.f", "a@b.c d@e.f"},
        {true, UF_WEBSITE, "a.com ;b.com", "a.com b.com"},
        {true, UF_MOBILE, "139-1111-2222 138 ;", "139-1111-2222 138"},
        {true, UF_SERVICE_PHONE, "400-1 400-2", "400-1 400-2"},
        {true, UF_IM, "QQ =1 ;MSN =a@b.c", "QQ =1 MSN =a@b.c"},
    };
    auto rowsOf = [](const Case& c, const char* text) {
        if (c.company) {
            CUnitCard card;
            card.SetField(c.field, text);
            return detail::attributeRows(card, {});
        }
        CPersCard card;
        card.SetField(c.field, text);
        return detail::attributeRows(card, {});
    };
    for (const Case& c : cases) {
        auto rows = rowsOf(c, c.stored);
        ASSERT_EQ(rows.size(), 2u) << c.field << " " << c.stored;
        EXPECT_EQ(rows[1].value, c.shown) << c.field;
        detail::readItems(rows[1]);
        auto asStored = rowsOf(c, c.stored)[1];
        asStored.value = c.stored;
        asStored.stored.clear();
        detail::readItems(asStored);
        EXPECT_EQ(rows[1].items, asStored.items) << c.stored;
        rows = rowsOf(c, ";");
        ASSERT_EQ(rows.size(), 2u) << c.field;
        EXPECT_EQ(rows[1].value, ";") << c.field;
    }
}

// Each cell of the number reader's table lists in the pane as the row's
// numbers, in a personal and a company card's mobile and office fields.
TEST(DetailInfoPane, TheTableCellsListAsTheirNumbers) {
    for (const NumberRow& row : loadNumberTable()) {
        if (row.cell.empty())
            continue;
        SCOPED_TRACE("table line " + std::to_string(row.line));
        std::vector<std::vector<detail::AttributeRow>> shown;
        for (const int field : {PF_MOBILE, PF_PHONE}) {
            CPersCard card;
            card.SetField(field, row.cell);
            shown.push_back(detail::attributeRows(card, {}));
        }
        for (const int field : {UF_MOBILE, UF_PHONE}) {
            CUnitCard card;
            card.SetField(field, row.cell);
            shown.push_back(detail::attributeRows(card, {}));
        }
        for (std::vector<detail::AttributeRow>& rows : shown) {
            ASSERT_EQ(rows.size(), 2u);
            detail::readItems(rows[1]);
            EXPECT_EQ(row.numbers, rows[1].items) << rows[1].label;
        }
    }
}

// The mobile stored in the list form because it holds blanks: the pane's
// 属性内容 shows the number, its value list the one number.
TEST(DetailInfoPane, AMobileInTheListFormShowsAsTheNumber) {
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_MOBILE, "0086 138 0013 8002 ;");
    CDlgPersDetailInfo pane;
    pane.resize(600, 200);
    pane.ShowCard(&card);
    ASSERT_EQ(pane.attributeGrid()->model()->rowCount(), 2);
    EXPECT_EQ(cell(pane.attributeGrid(), 1, 1), "移动电话");
    EXPECT_EQ(cell(pane.attributeGrid(), 1, 2), "0086 138 0013 8002");
    clickAttribute(pane, "移动电话");
    ASSERT_EQ(pane.valueGrid()->model()->rowCount(), 1);
    EXPECT_EQ(cell(pane.valueGrid(), 0, 0), "0086 138 0013 8002");
    EXPECT_EQ(card.GetField(PF_MOBILE), "0086 138 0013 8002 ;");
}

// ------------------------------------------------------------ value list

TEST(DetailInfoPane, ContactAttributesListTheirValuesOthersShowAsText) {
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_MOBILE, "13800000001;13800000002;13800000003");
    card.SetField(PF_PHONE, "010-1 010-2");
    CDlgPersDetailInfo pane;
    pane.resize(600, 200);
    pane.ShowCard(&card);

    clickAttribute(pane, "移动电话");
    EXPECT_EQ(pane.listLabel(), "移动电话");
    EXPECT_EQ(pane.valueGrid()->model()->rowCount(), 3);
    EXPECT_FALSE(pane.valueGrid()->isHidden());
    EXPECT_TRUE(pane.valueEdit()->isHidden());
    auto menu = pane.valueMenu();
    EXPECT_EQ(fromQString(menu->actions().front()->text()), "发送新短信");

    // A new card empties the list but keeps the label and its action.
    pane.ShowCard(&card);
    EXPECT_EQ(pane.valueGrid()->model()->rowCount(), 0);
    EXPECT_EQ(pane.listLabel(), "移动电话");

    clickAttribute(pane, "固定电话");
    EXPECT_EQ(pane.listLabel(), "");
    // The whole field as stored, however many numbers it holds.
    EXPECT_EQ(fromQString(pane.valueEdit()->toPlainText()), "010-1 010-2");
    EXPECT_TRUE(pane.valueGrid()->isHidden());
    EXPECT_EQ(pane.valueMenu()->actions().size(), 1);
}

// A field may hold a million numbers: showing the card reads none of its
// items, selecting the attribute lists every one as the card holds them.
template <class Pane, class Card>
void expectItemsReadWhenSelected(int nameField, int mobileField, const std::string& field,
                                 const std::vector<std::string>& numbers) {
    Card card;
    card.SetField(nameField, "张三");
    card.SetField(mobileField, field);
    const auto rows = detail::attributeRows(card, {});
    ASSERT_EQ(labels(rows), (std::vector<std::string>{rows[0].label, "移动电话"}));
    EXPECT_TRUE(rows[1].items.empty()) << "read before the attribute is selected";

    Pane pane;
    pane.resize(600, 200);
    pane.ShowCard(&card);
    clickAttribute(pane, "移动电话");
    const CGridWndBase* values = pane.valueGrid();
    ASSERT_EQ(values->model()->rowCount(), static_cast<int>(numbers.size()));
    for (int r : {0, 1, static_cast<int>(numbers.size()) - 1})
        EXPECT_EQ(cell(values, r, 0), numbers[static_cast<size_t>(r)]);
    // Again after another attribute: the same items.
    clickAttribute(pane, rows[0].label.c_str());
    clickAttribute(pane, "移动电话");
    EXPECT_EQ(values->model()->rowCount(), static_cast<int>(numbers.size()));
}

TEST(DetailInfoPane, ManyValuesAreReadOnlyWhenTheirAttributeIsSelected) {
    std::vector<std::string> numbers;
    for (int i = 0; i < 3000; ++i)
        numbers.push_back(std::to_string(13800000000LL + i));
    numbers[1] = "139 0000 0001"; // with blanks, still one item
    CValueList list;
    for (const std::string& n : numbers)
        list.Add(n);
    std::string listed;
    list.Join(kListBlank, listed);
    expectItemsReadWhenSelected<CDlgPersDetailInfo, CPersCard>(PF_NAME, PF_MOBILE, listed, numbers);

    numbers[1] = "139-0000-0001";
    expectItemsReadWhenSelected<CDlgUnitDetailInfo, CUnitCard>(UF_NAME, UF_MOBILE,
                                                               joinPhoneNumbers(numbers), numbers);
}

// The attribute grid has its 14-pixel header column at the right, beside
// each row, between the rows and the scroll bar, drawn as raised header
// cells like the row headers at the left; its value column keeps its width
// however wide the pane is. The value grid has no header column, and its one
// column is the right part's width.
TEST(DetailInfoPane, RightHeaderColumnAndColumnWidthsInAWidePane) {
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_NOTES, std::string(200, 'x'));
    CDlgPersDetailInfo pane;
    pane.resize(1200, 300);
    pane.show();
    pane.ShowCard(&card);
    QApplication::processEvents();
    CMyExtGridWnd* grid = pane.attributeGrid();
    QWidget* right = grid->RightHeader();
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(right->isVisible());
    EXPECT_EQ(right->width(), 14);
    const QRect rows = grid->viewport()->geometry();
    EXPECT_EQ(right->x(), rows.right() + 1);
    EXPECT_EQ(right->y(), grid->frameWidth());
    EXPECT_EQ(right->geometry().bottom(), rows.bottom());
    EXPECT_EQ(grid->geometry().right(), 2 * 1200 / 3 - 1);
    if (grid->verticalScrollBar()->isVisible()) {
        EXPECT_LE(right->geometry().right(), grid->verticalScrollBar()->geometry().left());
    }
    // Each cell beside a row is raised: light at its top left, dark at its
    // bottom right, as the row header's cells are.
    {
        std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
        QStyle* before = QApplication::style();
        right->setStyle(windows.get());
        const QImage image = right->grab().toImage();
        const int top = rows.top() - right->y() + grid->rowViewportPosition(0);
        const int bottom = top + grid->rowHeight(0) - 1;
        EXPECT_NE(image.pixelColor(0, top + 1), image.pixelColor(7, (top + bottom) / 2));
        EXPECT_NE(image.pixelColor(13, bottom), image.pixelColor(7, (top + bottom) / 2));
        right->setStyle(before);
    }
    const QHeaderView* columns = grid->horizontalHeader();
    EXPECT_EQ(columns->sectionSize(0), 50);
    EXPECT_EQ(columns->sectionSize(1), 100);
    EXPECT_EQ(columns->sectionSize(2), 300);
    EXPECT_LT(columns->sectionPosition(2) + columns->sectionSize(2), grid->viewport()->width());
    const int rightPart = 1200 - 2 * 1200 / 3 - 2;
    // The value column is as wide as the right part itself, frame included.
    EXPECT_EQ(pane.valueGrid()->horizontalHeader()->sectionSize(0), rightPart);
    QWidget* valuesRight = pane.valueGrid()->RightHeader();
    EXPECT_TRUE(valuesRight == nullptr || !valuesRight->isVisible());
    // Its rows reach its right edge.
    const QRect valueRows = pane.valueGrid()->viewport()->geometry();
    EXPECT_EQ(valueRows.right(), pane.valueGrid()->width() - 1 - pane.valueGrid()->frameWidth() -
                                     (pane.valueGrid()->verticalScrollBar()->isVisible()
                                          ? pane.valueGrid()->verticalScrollBar()->width()
                                          : 0));
}

// ------------------------------------------------------------ contact actions

TEST(ContactActions, InstantMessagingValues) {
    struct Case {
        const char* value;
        contact::ImVerdict verdict;
        const char* url;
    };
    using enum contact::ImVerdict;
    const Case cases[] = {
        {"QQ =12345", Open, "tencent://message/?uin=12345"},
        {"qq=12345", Open, "tencent://message/?uin=12345"},
        {"MSN = a@b.c ", Open, "msnim:chat?contact=a%40b.c"},
        {"QQ =1&x=2#y", Open, "tencent://message/?uin=1%26x%3D2%23y"},
        {"PoPo =abc", Unsupported, ""},
        {"ICQ =1", UnknownType, ""},
        {"=123", Malformed, ""},
        {"QQ", Malformed, ""},
        {"QQ =", Malformed, ""},
        {" =1", Malformed, ""},
    };
    for (const Case& c : cases) {
        contact::ImTarget t = contact::imTarget(c.value);
        EXPECT_EQ(t.verdict, c.verdict) << c.value;
        if (c.verdict == Open) {
            EXPECT_EQ(t.url.toEncoded().toStdString(), c.url) << c.value;
        }
    }
}

TEST(ContactActions, SmsTakesValidMobileNumbersWithTheCardName) {
    contact::SmsRecipients r = contact::smsRecipients(
        {"138-1234-5678", "12345", "23812345678", "+86 137 0000 1111"}, "张三");
    EXPECT_EQ(r.numbers, (std::vector<std::string>{"13812345678", "13700001111"}));
    EXPECT_EQ(r.names, (std::vector<std::string>{"张三", "张三"}));
}

TEST(ContactActions, MailTexts) {
    CPersCard pers;
    pers.SetField(PF_NAME, "张三");
    pers.SetField(PF_HONORIFIC, "张总");
    pers.SetField(PF_COMPANY, "某公司");
    auto m = contact::paneMail(contact::contactOf(pers), {"a@b.c", "d@e.f", "g;h@i.j"}, "SIG");
    EXPECT_EQ(m.subject, "to:张三");
    EXPECT_EQ(m.body, "张总(),您好(某公司)\r\n\r\nSIG");
    const std::string url = shellopen::mailtoUrl(m).toEncoded().toStdString();
    // The recipients are joined by ";"; one that holds a ";" stays one.
    EXPECT_EQ(url.rfind("mailto:a@b.c;d@e.f;g%3Bh@i.j?subject=to", 0), 0u) << url;

    CUnitCard unit;
    unit.SetField(UF_NAME, "某公司");
    unit.SetField(UF_DEPARTMENT, "销售部");
    unit.SetField(UF_POSITION, "经理");
    EXPECT_EQ(contact::paneMail(contact::contactOf(unit), {}, "").body,
              "某公司(部门:销售部,职务:经理),您好\r\n\r\n");
    unit.SetField(UF_CONTACT, "李四");
    EXPECT_EQ(contact::contactOf(unit).greeting, "李四");
}

TEST(ContactActions, SignatureFromTheOwnCard) {
    CPersCard own;
    own.SetField(PF_POSITION, "经理");
    std::string s = contact::buildMailSignature(own, "2026年01月02日");
    EXPECT_EQ(s.rfind("\r\n2026年01月02日\r\n" + std::string(40, '-') + "\r\n经理\r\n", 0), 0u);
    EXPECT_NE(s.find("\r\n**  如果有人脉, 挣钱还发愁? 人脉积累, 终身受益!  **\r\n"),
              std::string::npos);
    // The frame: 51 stars, two banner lines of 51 bytes framed by "**", the
    // line of the words and the web address as long as they make it, 51
    // stars.
    const std::string stars(51, '*');
    const size_t top = s.find("\r\n" + stars + "\r\n");
    ASSERT_NE(top, std::string::npos);
    EXPECT_EQ(s.substr(top + 2), stars + "\r\n" +
                                     "**  如果有人脉, 挣钱还发愁? 人脉积累, 终身受益!  **\r\n" +
                                     "**    因为专业, 所以简单;   因为简单, 所以高效!  **\r\n" +
                                     "**  Velmoran软件助您轻松积累人脉 " + kMakerWebsite +
                                     "  **\r\n" + stars + "\r\n");
    std::vector<std::string> lines;
    for (size_t at = top + 2; at < s.size();) {
        const size_t end = s.find("\r\n", at);
        lines.push_back(s.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 5u);
    for (size_t i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].size(), 51u);
        EXPECT_EQ(lines[i].substr(0, 2), "**");
        EXPECT_EQ(lines[i].substr(49), "**");
    }
    own.SetField(PF_POSITION, "");
    own.SetField(PF_DEPARTMENT, "销售部");
    own.SetField(PF_NAME, "我");
    own.SetField(PF_ALIAS, "小我");
    s = contact::buildMailSignature(own, "D");
    EXPECT_EQ(s.rfind("我(小我)\r\nD\r\n" + std::string(40, '-') + "\r\n销售部\r\n", 0), 0u);
    // The numbers and addresses as stored, the list join's own forms joined
    // plainly.
    own.SetField(PF_MOBILE, "139-1111-2222 13822223333");
    own.SetField(PF_PHONE, "010-1 ;010-2");
    own.SetField(PF_EMAIL, "a@b.c ;d@e.f");
    s = contact::buildMailSignature(own, "D");
    EXPECT_NE(s.find("\r\n销售部\r\n手机: 139-1111-2222 13822223333\r\n电话: 010-1 010-2\r\n"
                     "邮箱: a@b.c d@e.f\r\n*"),
              std::string::npos);
    own.SetField(PF_MOBILE, "0086 138 0013 8002 ;");
    own.SetField(PF_PHONE, "010-1;010-2");
    s = contact::buildMailSignature(own, "D");
    EXPECT_NE(s.find("\r\n手机: 0086 138 0013 8002\r\n电话: 010-1;010-2\r\n"), std::string::npos);
}

TEST(ContactActions, AnAddressWithAQueryStaysOneEncodedAddress) {
    RecordedOpens opens;
    CPersCardList cards;
    PaneHost host;
    host.pers = &cards;
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_EMAIL, "a@b?bcc=x@y");
    CDlgPersDetailInfo pane;
    pane.setHost(&host);
    pane.ShowCard(&card);
    clickAttribute(pane, "电子邮件");
    pane.valueGrid()->selectRow(0);
    ScriptedMessageBoxes boxes;
    pane.onCommand(ProcessGrid2);
    EXPECT_TRUE(boxes.calls().empty());
    ASSERT_EQ(opens.urls.size(), 1u);
    const QUrl& url = opens.urls[0];
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.toEncoded().toStdString().rfind("mailto:a@b%3Fbcc%3Dx@y?subject=", 0), 0u)
        << url.toEncoded().toStdString();
    EXPECT_FALSE(QUrlQuery(url).hasQueryItem("bcc"));
    EXPECT_EQ(url.path(QUrl::FullyDecoded), "a@b?bcc=x@y");
}

// The desktop's opener ends with its verdict: a failure is told (after the
// action returned), a success is not; the URL is its one argument.
TEST(ContactActions, OpenerFailureIsToldAndSuccessIsNot) {
    TempDir dir;
    const fs::path opener = dir / "opener";
    const fs::path seen = dir / "seen";
    PaneHost host;
    CPersCard card;
    card.SetField(PF_WEBSITE, "www.x.cn");
    CDlgPersDetailInfo pane;
    pane.setHost(&host);
    pane.ShowCard(&card);
    clickAttribute(pane, "网址");
    pane.valueGrid()->selectAll();
    for (int code : {3, 0}) {
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << seen.string() << "'\nexit "
                              << code << "\n";
        fs::permissions(opener, fs::perms::owner_all);
        fs::remove(seen);
        const QString old = shellopen::setOpenerProgram(QString::fromStdString(opener.string()));
        ScriptedMessageBoxes boxes;
        pane.onCommand(ProcessGrid2);
        for (int i = 0; i < 300 && !fs::exists(seen); ++i)
            QTest::qWait(10);
        QTest::qWait(200);
        for (int i = 0; i < 100 && code != 0 && boxes.calls().empty(); ++i)
            QTest::qWait(20);
        shellopen::setOpenerProgram(old);
        std::ifstream in(seen);
        std::string argument((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
        EXPECT_EQ(argument, "http://www.x.cn") << code;
        if (code == 0) {
            EXPECT_TRUE(boxes.calls().empty());
        } else {
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, "系统没有可以打开该网址的浏览器:\nwww.x.cn");
        }
    }
}

TEST(ContactActions, WebOpensOnlyHttpAndSaysWhatItRefused) {
    RecordedOpens opens;
    PaneHost host;
    CPersCard card;
    card.SetField(PF_WEBSITE, "file:///etc/passwd www.x.cn https://y.cn/a");
    CDlgPersDetailInfo pane;
    pane.setHost(&host);
    pane.ShowCard(&card);
    clickAttribute(pane, "网址");
    ASSERT_EQ(pane.valueGrid()->model()->rowCount(), 3);
    pane.valueGrid()->selectAll();
    ScriptedMessageBoxes boxes;
    pane.onCommand(ProcessGrid2);
    ASSERT_EQ(opens.urls.size(), 2u);
    EXPECT_EQ(opens.urls[0].toString(), "http://www.x.cn");
    EXPECT_EQ(opens.urls[1].toString(), "https://y.cn/a");
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_NE(boxes.calls()[0].text.find("file:///etc/passwd"), std::string::npos);
}

TEST(ContactActions, SmsImAndNoSelection) {
    RecordedOpens opens;
    PaneHost host;
    CUnitCard card;
    card.SetField(UF_NAME, "某公司");
    card.SetField(UF_MOBILE, "138-1234-5678;12345");
    card.SetField(UF_IM, "PoPo =abc;QQ =1");
    CDlgUnitDetailInfo pane;
    pane.setHost(&host);
    pane.ShowCard(&card);
    ScriptedMessageBoxes boxes;

    clickAttribute(pane, "移动电话");
    pane.onCommand(ProcessGrid2);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "请选择记录(支持多选).");

    // Until the program sends SMS the action says so; then it opens the
    // compose dialog with the company's name.
    pane.valueGrid()->selectAll();
    pane.onCommand(ProcessGrid2);
    ASSERT_EQ(boxes.calls().size(), 2u);
    std::vector<std::string> numbers, names;
    host.composeSms = [&](const std::vector<std::string>& n, const std::vector<std::string>& m) {
        numbers = n;
        names = m;
    };
    pane.onCommand(ProcessGrid2);
    EXPECT_EQ(numbers, std::vector<std::string>{"13812345678"});
    EXPECT_EQ(names, std::vector<std::string>{"某公司"});

    // Only the first selected IM value is used.
    clickAttribute(pane, "即时通信");
    pane.valueGrid()->selectAll();
    pane.onCommand(ProcessGrid2);
    ASSERT_EQ(boxes.calls().size(), 3u);
    EXPECT_EQ(boxes.calls()[2].text, "该即时通信类型不支持,无法直接进入!");
    EXPECT_TRUE(opens.urls.empty());
    pane.valueGrid()->clearSelection();
    pane.valueGrid()->selectRow(1);
    pane.onCommand(ProcessGrid2);
    ASSERT_EQ(opens.urls.size(), 1u);
    EXPECT_EQ(opens.urls[0].toString(), "tencent://message/?uin=1");
}

// ------------------------------------------------------------ dates, records, relations

TEST(DetailRows, BirthdayAndAnniversaryRows) {
    CPersCard card;
    card.SetField(PF_BIRTHDAY, "1975-5-3@4月2日");
    std::string anniversaries;
    CValueList list;
    list.AddFields(0, {"20080808", "公历", "奥运"});
    list.AddFields(0, {"2008-8-8", "农历", "a"});
    list.AddFields(0, {"2008", "", ""});
    list.AddFields(0, {"", "公历", "no date"});
    list.Join(kListRecords, anniversaries);
    card.SetField(PF_ANNIVERSARIES, anniversaries);
    auto rows = detail::dateRows(card);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (detail::DateRow{"1975-05-03", "公历", "生日"}));
    EXPECT_EQ(rows[1], (detail::DateRow{"\?\?\?\?-04-02", "农历", "生日"}));
    EXPECT_EQ(rows[2], (detail::DateRow{"2008-08-08", "公历", "奥运"}));
    EXPECT_EQ(rows[3][0], "2008-8-8");
    EXPECT_EQ(rows[4][0], "2008--");

    CDlgPersDetailAnniversary pane;
    pane.ShowCard(&card);
    EXPECT_EQ(fromQString(pane.dateGrid()->CornerText()), "(5)");
    pane.ShowCard(nullptr);
    EXPECT_EQ(fromQString(pane.dateGrid()->CornerText()), "(0)");
    EXPECT_EQ(fromQString(pane.attachmentGrid()->CornerText()), "(0)");
}

// The separators go into a date of digits only: at their fixed bytes they
// would cut a character of a date written otherwise.
TEST(DetailRows, DatesWrittenOtherwiseShowAsStored) {
    CPersCard card;
    std::string anniversaries;
    CValueList list;
    list.AddFields(0, {"11年3月1", "公历", "a"});
    list.AddFields(0, {"2011" + gbkedge::kDong + "0", "公历", "b"});
    list.Join(kListRecords, anniversaries);
    card.SetField(PF_ANNIVERSARIES, anniversaries);
    const auto rows = detail::dateRows(card);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "11年3月1");
    EXPECT_EQ(rows[1][0], "2011" + gbkedge::kDong + "0");
    std::string field;
    CValueList attachments;
    attachments.AddFields(0, {"plan.doc", "x", "11年3月1"});
    attachments.Join(kListRecords, field);
    const auto files = detail::attachmentRows(field, fs::path("/data/mydata"), true);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].date, "11年3月1");
}

TEST(DetailRows, AttachmentRows) {
    std::string field;
    CValueList list;
    list.AddFields(0, {"d:\\data\\MYDATA\\plan.doc", "", "20110325"});
    list.AddFields(0, {"E:\\docs\\plan.doc", "说明", "2011/3/25"});
    list.AddFields(0, {"plan.doc", "x", ""});
    list.AddFields(0, {"D:\\Data\\mydata\\sub\\a.doc", "y", ""});
    // 0xB0 0x5C is one character whose trail byte looks like a backslash.
    list.AddFields(0, {"\xB0\x5C.doc", "z", ""});
    list.Join(kListRecords, field);
    auto rows = detail::attachmentRows(field, fs::path("D:\\Data\\mydata"), true);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].description, "d:\\data\\MYDATA\\plan.doc");
    // A path of another system never names the folder of this one.
    EXPECT_EQ(rows[0].file, "d:\\data\\MYDATA\\plan.doc");
    EXPECT_TRUE(rows[0].outside);
    EXPECT_EQ(rows[0].date, "2011/03/25");
    EXPECT_EQ(rows[1].file, "E:\\docs\\plan.doc");
    EXPECT_TRUE(rows[1].outside);
    EXPECT_EQ(rows[1].date, "2011/3/25");
    EXPECT_EQ(rows[2].file, "plan.doc");
    EXPECT_FALSE(rows[2].outside);
    // No date: both slashes, as for any date without one.
    EXPECT_EQ(rows[2].date, "//");
    EXPECT_TRUE(rows[3].outside);
    EXPECT_EQ(rows[4].file, "\xB0\x5C.doc");
    EXPECT_FALSE(rows[4].outside);

    // Company cards show the date as stored.
    EXPECT_EQ(detail::attachmentRows(field, "/x/mydata", false)[0].date, "20110325");
    // A folder of this system, with "/" separators; letter case counts as
    // the disk counts it.
    list.RemoveAll();
    list.AddFields(0, {"/home/u/mydata/b.txt", "", ""});
    list.AddFields(0, {"/home/u/MyData/b.txt", "", ""});
    list.Join(kListRecords, field);
    rows = detail::attachmentRows(field, "/home/u/mydata/", true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].file, "b.txt");
    EXPECT_TRUE(rows[1].outside);
}

TEST(DetailRows, RecordsNeedDateWayAndSubjectOrContent) {
    std::string field;
    CValueList list;
    list.AddFields(0, {"20110101", "电话", "主题", ""});
    list.AddFields(0, {"20110102", "邮件", "", ""});
    list.AddFields(0, {"", "会议", "s", "c"});
    list.AddFields(0, {"20110103", "", "s", "c"});
    list.AddFields(0, {"20110104", "会议", "", "line1\r\nline2"});
    list.Join(kListRecords, field);
    auto rows = detail::recordRows(field);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (detail::RecordRow{"20110101", "电话", "主题", ""}));
    EXPECT_EQ(rows[1][3], "line1\r\nline2");

    CUnitCard unit;
    unit.SetField(UF_CONTACT_RECORDS, field);
    CDlgUnitDetailNetwork pane;
    pane.ShowCard(&unit);
    EXPECT_EQ(fromQString(pane.recordGrid()->CornerText()), "(2)");
}

// Both records panes: four columns at their own widths, each held to its
// minimum and maximum when dragged; the content column has no maximum and
// does not stretch to the pane's width.
TEST(DetailRows, RecordColumnsKeepTheirWidthsAndLimits) {
    CDlgPersDetailNetwork pers;
    CDlgUnitDetailNetwork unit;
    for (CDetailNetworkPane* pane :
         {static_cast<CDetailNetworkPane*>(&pers), static_cast<CDetailNetworkPane*>(&unit)}) {
        pane->resize(1400, 300);
        pane->show();
        QApplication::processEvents();
        QHeaderView* columns = pane->recordGrid()->horizontalHeader();
        const struct {
            const char* title;
            int width, dragTo, held;
        } cases[] = {
            {"日期", 100, 10, 50}, {"方式", 50, 500, 100},    {"主题", 150, 500, 200},
            {"内容", 300, 10, 50}, {"内容", 300, 2000, 2000},
        };
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(
                fromQString(pane->recordGrid()->model()->headerData(c, Qt::Horizontal).toString()),
                cases[c].title);
        for (int c = 0; c < 5; ++c) {
            const int column = std::min(c, 3);
            SCOPED_TRACE(cases[c].title);
            columns->resizeSection(0, 100);
            columns->resizeSection(1, 50);
            columns->resizeSection(2, 150);
            columns->resizeSection(3, 300);
            EXPECT_EQ(columns->sectionSize(column), cases[c].width);
            columns->resizeSection(column, cases[c].dragTo);
            EXPECT_EQ(columns->sectionSize(column), cases[c].held);
        }
        columns->resizeSection(3, 300);
        pane->resize(1600, 300);
        QApplication::processEvents();
        EXPECT_EQ(columns->sectionSize(3), 300);
    }
}

namespace {
std::string relationField(std::initializer_list<std::array<const char*, 5>> items) {
    CValueList list;
    for (const auto& i : items)
        list.AddFields(0, {i[0], i[1], i[2], i[3], i[4]});
    std::string out;
    list.Join(kListRecords, out);
    return out;
}
} // namespace

TEST(DetailRows, RelationRowsReorderTheStoredFields) {
    auto rows = detail::relationRows(relationField({{"同事", "Li Lei", "个人", "备注", "ABCDEFGH"},
                                                    {"朋友", "", "个人", "x", "y"},
                                                    {"客户", "某公司", "", "", ""}}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (detail::RelationRow{"Li Lei", "个人", "同事", "备注", "ABCDEFGH"}));
    EXPECT_EQ(rows[1], (detail::RelationRow{"某公司", "", "客户", "", ""}));
}

TEST(DetailRows, RelatedCardsAreNarrowedByCardId) {
    CPersCardList cards;
    CPersCard a, b, c;
    a.SetField(PF_NAME, "Li Lei");
    a.SetField(PF_CARD_ID, "ID000001");
    b.SetField(PF_NAME, "LI LEI");
    b.SetField(PF_CARD_ID, "ID000002");
    c.SetField(PF_NAME, "other");
    c.SetField(PF_ALIAS, "li lei;x");
    cards.Add(a, -1);
    cards.Add(b, -1);
    cards.Add(c, -1);
    auto r = detail::relatedCards(cards, "li lei", "");
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.kept, (std::vector<unsigned>{0, 1}));
    r = detail::relatedCards(cards, "li lei", "id000002");
    EXPECT_EQ(r.kept, (std::vector<unsigned>{1}));
    r = detail::relatedCards(cards, "li lei", "ID999999");
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.kept.empty());
    // Only ASCII letters fold: trail bytes "A" and "a" are different characters.
    CPersCard g;
    g.SetField(PF_NAME, "\x81\x41");
    cards.Add(g, -1);
    EXPECT_FALSE(detail::relatedCards(cards, "\x81\x61", "").found);
    EXPECT_TRUE(detail::relatedCards(cards, "\x81\x41", "").found);
}

TEST(RelationPane, ViewsTheRelatedCardOfTheFirstSelectedRow) {
    CPersCardList pers;
    CUnitCardList units;
    CUnitCard u;
    u.SetField(UF_NAME, "北京某某科技有限公司");
    u.SetField(UF_SHORT_NAME, "某某科技");
    units.Add(u, -1);
    CPersCard p;
    p.SetField(PF_NAME, "王五");
    pers.Add(p, -1);
    PaneHost host;
    host.pers = &pers;
    host.unit = &units;
    std::vector<std::string> viewed;
    host.viewUnitCard = [&](const CUnitCard& c, const std::string& caption) {
        viewed.push_back(std::string(c.GetField(UF_NAME)) + "|" + caption);
    };
    host.viewPersCard = [&](const CPersCard& c, const std::string& caption) {
        viewed.push_back(std::string(c.GetField(PF_NAME)) + "|" + caption);
    };
    CDlgPersDetailRelation pane;
    pane.setHost(&host);
    CPersCard card;
    card.SetField(PF_HIS_RELATIONS, relationField({{"客户", "某某科技", "单位", "", ""},
                                                   {"朋友", "王五", "单位", "", ""},
                                                   {"朋友", "王五", "个人", "", ""}}));
    pane.ShowCard(&card);
    ScriptedMessageBoxes boxes;
    pane.ViewRelatedCard();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "请选择人脉记录(不支持多选).");

    pane.relationGrid()->selectAll();
    pane.ViewRelatedCard();
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, "你选择了多条人脉,但只能操作第1条选中的人脉!");
    ASSERT_EQ(viewed.size(), 1u);
    EXPECT_EQ(viewed[0], "北京某某科技有限公司|查看单位名片:单位人脉");

    // A company relation is looked up among companies only.
    pane.relationGrid()->clearSelection();
    pane.relationGrid()->selectRow(1);
    pane.ViewRelatedCard();
    ASSERT_EQ(boxes.calls().size(), 3u);
    EXPECT_EQ(boxes.calls()[2].text, "单位名片库中没有找到当前单位人脉[王五].");
    pane.relationGrid()->clearSelection();
    pane.relationGrid()->selectRow(2);
    pane.ViewRelatedCard();
    ASSERT_EQ(viewed.size(), 2u);
    EXPECT_EQ(viewed[1], "王五|查看个人名片:个人人脉");
}

// ------------------------------------------------------------ attachments

class AttachmentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "mydata");
        fs::create_directories(dir / "mypic");
        fs::create_directories(dir / "elsewhere");
        host.attachmentFolder = dir / "mydata";
        host.photoFolder = dir / "mypic";
        host.dataFolder = dir.path();
    }
    panepaths::Verdict verdict(const std::string& file, bool outside) {
        return panepaths::resolveAttachment(host.attachmentFolder, host.photoFolder, file, outside)
            .verdict;
    }
    std::string inDir(const char* rel) { return panepaths::gbkFromPath(dir / rel); }

    TempDir dir;
    PaneHost host;
};

TEST_F(AttachmentFiles, ConfinedToTheFoldersUnlessTheUserAgrees) {
    using enum panepaths::Verdict;
    writeFile(dir / "mydata" / "plan.txt");
    writeFile(dir / "mypic" / "p.txt");
    writeFile(dir / "elsewhere" / "out.txt");
    writeFile(dir / "mydata" / "run.sh");
    fs::permissions(dir / "mydata" / "run.sh", fs::perms::owner_exec, fs::perm_options::add);
    writeFile(dir / "mydata" / "app.Desktop");
    fs::create_symlink(dir / "elsewhere" / "out.txt", dir / "mydata" / "link.txt");

    EXPECT_EQ(verdict("plan.txt", false), Open);
    EXPECT_EQ(verdict(inDir("mypic/p.txt"), true), Open);
    EXPECT_EQ(verdict(inDir("mydata/../mydata/plan.txt"), true), Open);
    EXPECT_EQ(verdict("../../x", false), Invalid);
    EXPECT_EQ(verdict("../../x", true), Invalid);
    EXPECT_EQ(verdict("..", false), Invalid);
    EXPECT_EQ(verdict("missing.txt", false), Missing);
    EXPECT_EQ(verdict(inDir("elsewhere/out.txt"), true), AskOutside);
    EXPECT_EQ(verdict(inDir("mydata/../elsewhere/out.txt"), true), AskOutside);
    EXPECT_EQ(verdict("link.txt", false), AskOutside);
    EXPECT_EQ(verdict("run.sh", false), Refused);
    EXPECT_EQ(verdict("app.Desktop", false), Refused);
    EXPECT_EQ(verdict("C:\\docs\\plan.doc", true), Missing);
    EXPECT_EQ(verdict("\\\\server\\share\\a.doc", true), Missing);
    EXPECT_EQ(verdict("docs\\plan.doc", true), Missing);
}

// A name is read as the file system reads it: a lead byte without its trail
// byte hides no "/" after it, so "\x81/x" is no plain name, even when the
// folder it would reach exists; nor is a name whose conversion holds a
// control character.
TEST_F(AttachmentFiles, ANameWithAStrayLeadByteIsNoPlainName) {
    using enum panepaths::Verdict;
    const fs::path trap = dir / "mydata" / panepaths::pathFromGbk("\x81").native();
    fs::create_directories(trap);
    writeFile(trap / "x");
    writeFile(dir / "mydata" / "\xE4\xB9\x97"); // 乗, GBK 81 5C: its trail byte is a "\"
    EXPECT_EQ(verdict("\x81/x", false), Invalid);
    EXPECT_EQ(verdict("\x69\x04\xF0\x07", false), Invalid);
    EXPECT_EQ(verdict("\xF0\x07", false), Invalid);
    EXPECT_EQ(verdict("\x81\x5C", false), Open);
    EXPECT_FALSE(panepaths::isPlainName("\x81/x"));
    // Read as one four-byte character, U+0080, it is no plain name.
    if (panepaths::isPlainName("\x81\x30\x81\x30\x78")) {
        EXPECT_EQ(panepaths::pathFromGbk("\x81\x30\x81\x30\x78").native().find("\xC2\x80"),
                  std::string::npos);
    }

    RecordedOpens opens;
    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(panepaths::openAttachment(host.attachmentFolder, host.photoFolder, "\x81/x", false,
                                           nullptr));
    EXPECT_TRUE(opens.urls.empty());
    ASSERT_EQ(boxes.calls().size(), 1u);
}

// "\" is a character of a name here: a full path of this system that holds
// one is what it names. Only a drive letter, a share, a relative path with
// "\" or a path that names nothing here is another system's.
TEST_F(AttachmentFiles, AFullPathWithABackslashIsAFileOfThisSystem) {
    using enum panepaths::Verdict;
    writeFile(dir / "elsewhere" / "plan\\2024.txt");
    writeFile(dir / "mydata" / "a\\b.txt");
    EXPECT_EQ(verdict(inDir("elsewhere/plan\\2024.txt"), true), AskOutside);
    EXPECT_EQ(verdict(inDir("mydata/a\\b.txt"), true), Open);
    EXPECT_EQ(verdict(inDir("elsewhere/gone\\2024.txt"), true), Missing);

    // Through the pane, as the user opens it: shown by its full path, asked
    // about as a file outside the folder, opened.
    CPersCard card;
    card.SetField(PF_ATTACHMENTS,
                  joinAttachments({{inDir("elsewhere/plan\\2024.txt"), "计划", "20240101"}}));
    CDlgPersDetailAnniversary pane;
    pane.setHost(&host);
    pane.ShowCard(&card);
    ASSERT_EQ(pane.attachmentGrid()->model()->rowCount(), 1);
    EXPECT_EQ(cell(pane.attachmentGrid(), 0, 1), inDir("elsewhere/plan\\2024.txt"));
    RecordedOpens opens;
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes);
    pane.attachmentGrid()->selectRow(0);
    pane.OpenAttachment();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text.rfind("该附件文件不在附件文件夹中:", 0), 0u);
    ASSERT_EQ(opens.urls.size(), 1u);
    EXPECT_EQ(fs::path(opens.urls[0].toLocalFile().toStdString()),
              fs::canonical(dir / "elsewhere" / "plan\\2024.txt"));
}

// What the file-status query finds opens: a folder too, through the
// desktop's opener, inside the attachment folder without a question.
TEST_F(AttachmentFiles, AFolderOpensAsAFileDoes) {
    using enum panepaths::Verdict;
    fs::create_directories(dir / "mydata" / "scans");
    EXPECT_EQ(verdict("scans", false), Open);
    EXPECT_EQ(verdict(inDir("elsewhere"), true), AskOutside);

    CPersCard card;
    card.SetField(PF_ATTACHMENTS, joinAttachments({{"scans", "扫描件", "20240101"},
                                                   {inDir("elsewhere"), "别处", "20240101"}}));
    CDlgPersDetailAnniversary pane;
    pane.setHost(&host);
    pane.ShowCard(&card);
    RecordedOpens opens;
    ScriptedMessageBoxes boxes;
    pane.attachmentGrid()->selectRow(0);
    pane.OpenAttachment();
    EXPECT_TRUE(boxes.calls().empty());
    boxes.answer(msgbox::IdYes);
    pane.attachmentGrid()->clearSelection();
    pane.attachmentGrid()->selectRow(1);
    pane.OpenAttachment();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text.rfind("该附件文件不在附件文件夹中:", 0), 0u);
    ASSERT_EQ(opens.urls.size(), 2u);
    EXPECT_EQ(fs::path(opens.urls[0].toLocalFile().toStdString()),
              fs::canonical(dir / "mydata" / "scans"));
    EXPECT_EQ(fs::path(opens.urls[1].toLocalFile().toStdString()),
              fs::canonical(dir / "elsewhere"));
}

// Whether a file runs is judged by its type (content and name), never by its
// mode: files from FAT, NTFS and SMB mounts carry execute bits on every
// document, and a Windows program or a jar runs without any.
TEST_F(AttachmentFiles, ProgramsAreRefusedByKindNotByModeBits) {
    const std::string pe = std::string("MZ\x90\0\3\0\0\0\4\0\0\0\xff\xff\0\0", 16) +
                           std::string(48, '\0') + "This program cannot be run in DOS mode.";
    const std::string zip =
        std::string("PK\3\4\24\0\10\0\10\0", 10) + std::string(20, '\0') + "META-INF/MANIFEST.MF";
    const std::string elf = std::string("\x7f"
                                        "ELF\2\1\1\0",
                                        8) +
                            std::string(56, '\0');
    const std::string jpeg = [] {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
        return bytes.toStdString();
    }();
    const std::string pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\ntrailer\n%%EOF\n";
    const struct {
        const char* name;
        std::string bytes;
        fs::perms mode;
        const char* kind; // empty: opens
    } cases[] = {
        {"setup.exe", pe, fs::perms::owner_read | fs::perms::owner_write, "Windows程序或安装包"},
        {"invoice.pdf", pe, fs::perms::owner_read, "Windows程序或安装包"}, // a PE stub in disguise
        {"tool.jar", zip, fs::perms::owner_read, "Java程序"},
        {"setup.MSI", "\xd0\xcf\x11\xe0", fs::perms::owner_read, "Windows程序或安装包"},
        {"run.bat", "@echo off\r\n", fs::perms::owner_read, "Windows程序或安装包"},
        {"run.cmd", "@echo off\r\n", fs::perms::owner_read, "Windows程序或安装包"},
        {"x.vbs", "MsgBox 1\r\n", fs::perms::owner_read, "Windows程序或安装包"},
        {"x.ps1", "Write-Host 1\r\n", fs::perms::owner_read, "Windows程序或安装包"},
        {"x.sh", "echo 1\n", fs::perms::owner_read, "脚本程序"},
        {"x.py", "print(1)\n", fs::perms::owner_read, "脚本程序"},
        {"notes", "#!/bin/sh\nrm -rf ~\n", fs::perms::owner_read, "脚本程序"},
        {"Tool-x86_64.AppImage", elf, fs::perms::owner_read, "可执行程序"},
        {"program", elf, fs::perms::owner_read, "可执行程序"},
        {"app.desktop", "[Desktop Entry]\nExec=sh\n", fs::perms::owner_read, "桌面快捷方式"},
        {"launcher", "[Desktop Entry]\nType=Application\nExec=sh\n", fs::perms::owner_read,
         "桌面快捷方式"},
        {"tool.deb", "!<arch>\ndebian-binary   ", fs::perms::owner_read, "软件安装包"},
        {"photo.jpg", jpeg, fs::perms::all, ""},
        {"report.pdf", pdf, fs::perms::all, ""},
        {"plan.txt", "plan\n", fs::perms::all, ""},
    };
    for (const auto& c : cases) {
        const fs::path file = dir / "mydata" / c.name;
        writeFile(file, c.bytes);
        fs::permissions(file, c.mode);
        const panepaths::Target t =
            panepaths::resolveAttachment(host.attachmentFolder, host.photoFolder, c.name, false);
        EXPECT_EQ(t.program, c.kind) << c.name;
        EXPECT_EQ(t.verdict, *c.kind ? panepaths::Verdict::Refused : panepaths::Verdict::Open)
            << c.name;
    }

    // The opener is never asked, also after the question about a file outside
    // the folders; the box says why.
    writeFile(dir / "elsewhere" / "setup.exe", pe);
    RecordedOpens opens;
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes);
    for (const auto& [file, outside] :
         {std::pair{std::string("tool.jar"), false}, {inDir("elsewhere/setup.exe"), true}}) {
        EXPECT_FALSE(panepaths::openAttachment(host.attachmentFolder, host.photoFolder, file,
                                               outside, nullptr));
        EXPECT_NE(boxes.calls().back().text.find("打开它会运行其中的程序"), std::string::npos);
    }
    EXPECT_TRUE(opens.urls.empty());
    EXPECT_TRUE(panepaths::openAttachment(host.attachmentFolder, host.photoFolder, "report.pdf",
                                          false, nullptr));
    EXPECT_EQ(opens.urls.size(), 1u);
}

TEST_F(AttachmentFiles, APhotoWithExecuteBitsIsShown) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "mypic" / "usb.jpg").string())));
    fs::permissions(dir / "mypic" / "usb.jpg", fs::perms::all);
    CPersCard card;
    card.SetField(PF_PHOTO, "usb.jpg");
    ScriptedMessageBoxes boxes;
    CViewPersDetailPhoto view;
    view.setHost(&host);
    view.resize(150, 150);
    view.SetCard(&card);
    paintRead(view);
    QApplication::processEvents();
    EXPECT_TRUE(view.isShown());
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(AttachmentFiles, OpeningAsksBeforeAFileOutsideAndRefusesTraversal) {
    writeFile(dir / "mydata" / "plan.txt");
    writeFile(dir / "elsewhere" / "out.txt");
    CPersCard card;
    std::string field;
    CValueList list;
    list.AddFields(0, {"plan.txt", "", ""});
    list.AddFields(0, {inDir("elsewhere/out.txt"), "", ""});
    list.AddFields(0, {"../../x", "", ""});
    list.Join(kListRecords, field);
    card.SetField(PF_ATTACHMENTS, field);
    CDlgPersDetailAnniversary pane;
    pane.setHost(&host);
    pane.ShowCard(&card);
    ASSERT_EQ(pane.attachmentGrid()->model()->rowCount(), 3);
    EXPECT_EQ(cell(pane.attachmentGrid(), 0, 1), "plan.txt");

    RecordedOpens opens;
    ScriptedMessageBoxes boxes;
    pane.OpenAttachment();
    EXPECT_EQ(boxes.calls().back().text, "请选中附件文件记录.");

    pane.attachmentGrid()->selectAll();
    pane.OpenAttachment();
    EXPECT_EQ(boxes.calls().back().text, "你选择了多条记录,但只能操作第1条选中的记录!");
    ASSERT_EQ(opens.urls.size(), 1u);
    EXPECT_EQ(fs::path(opens.urls[0].toLocalFile().toStdString()),
              fs::canonical(dir / "mydata" / "plan.txt"));

    pane.attachmentGrid()->clearSelection();
    pane.attachmentGrid()->selectRow(1);
    boxes.answer(msgbox::IdNo);
    pane.OpenAttachment();
    EXPECT_EQ(boxes.calls().back().defaultButton, msgbox::IdNo);
    EXPECT_NE(boxes.calls().back().text.find(inDir("elsewhere/out.txt")), std::string::npos);
    EXPECT_EQ(opens.urls.size(), 1u);
    boxes.answer(msgbox::IdYes);
    pane.OpenAttachment();
    EXPECT_EQ(opens.urls.size(), 2u);

    pane.attachmentGrid()->clearSelection();
    pane.attachmentGrid()->selectRow(2);
    const size_t before = boxes.calls().size();
    pane.OpenAttachment();
    EXPECT_EQ(boxes.calls().size(), before + 1);
    EXPECT_EQ(opens.urls.size(), 2u);

    fs::remove(dir / "mydata" / "plan.txt");
    pane.attachmentGrid()->clearSelection();
    pane.attachmentGrid()->selectRow(0);
    pane.OpenAttachment();
    EXPECT_EQ(boxes.calls().back().text, "附件文件不存在!\n[" + inDir("mydata") + "/plan.txt]");
}

// ------------------------------------------------------------ photo

TEST(PhotoView, FitsWithoutEnlarging) {
    struct Case {
        int rw, rh, w, h;
        QRect drawn;
    };
    const Case cases[] = {
        {150, 150, 300, 200, QRect(0, 25, 150, 100)}, {400, 300, 300, 200, QRect(50, 50, 300, 200)},
        {150, 150, 200, 300, QRect(25, 0, 100, 150)}, {150, 150, 150, 150, QRect(0, 0, 150, 150)},
        {100, 50, 400, 200, QRect(0, 0, 100, 50)},    {100, 100, 300, 50, QRect(0, 42, 100, 16)},
        {100, 100, 50, 300, QRect(42, 0, 16, 100)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitPhotoRect(c.rw, c.rh, c.w, c.h), c.drawn) << c.w << "x" << c.h;
}

TEST_F(AttachmentFiles, PictureReadingIsBounded) {
    QImage small(640, 480, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(QString::fromStdString((dir / "mypic" / "a.png").string())));
    EXPECT_EQ(readPhotoFile(dir / "mypic" / "a.png").size, QSize(640, 480));
    EXPECT_EQ(readPhotoFile(dir / "mypic" / "a.png").image.size(), QSize(640, 480));
    // A bitmap header that claims 100000 x 100000 pixels is refused unread.
    std::string bmp(54, '\0');
    auto put = [&bmp](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, 54 + 16);
    put(10, 54);
    put(14, 40);
    put(18, 100000);
    put(22, 100000);
    bmp[26] = 1;
    bmp[28] = 24;
    writeFile(dir / "mypic" / "huge.bmp", bmp + std::string(16, '\0'));
    EXPECT_TRUE(readPhotoFile(dir / "mypic" / "huge.bmp").isNull());
    writeFile(dir / "mypic" / "nopicture.jpg", "not a picture");
    EXPECT_TRUE(readPhotoFile(dir / "mypic" / "nopicture.jpg").isNull());
}

TEST_F(AttachmentFiles, PhotoShownClickedAndMissingReportedOnceAfterPainting) {
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "mypic" / "me.png").string())));
    CPersCardList cards;
    CPersCard a;
    a.SetField(PF_PHOTO, "me.png");
    cards.Add(a, -1);
    CPersCard b;
    b.SetField(PF_PHOTO, "gone.png");
    cards.Add(b, -1);

    CViewPersDetailPhoto view;
    view.setHost(&host);
    view.resize(150, 150);
    view.SetCard(cards.GetAt(0));
    paintRead(view);
    EXPECT_TRUE(view.isShown());
    EXPECT_EQ(view.drawnRect(), QRect(0, 19, 150, 112));
    EXPECT_EQ(fromQString(view.toolTip()), "显示照片,点击后显示大图 (640x480,me.png)");
    RecordedOpens opens;
    const auto click = [&view] { QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 5)); };
    click();
    ASSERT_EQ(opens.urls.size(), 1u);

    ScriptedMessageBoxes boxes;
    view.SetCard(cards.GetAt(1));
    paint(view);
    EXPECT_TRUE(boxes.calls().empty()) << "no box while painting";
    QApplication::processEvents();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "照片文件不存在!\n[" + inDir("mypic") + "/gone.png]");
    paint(view);
    QApplication::processEvents();
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_FALSE(view.isShown());
    EXPECT_EQ(fromQString(view.toolTip()), "显示照片(该名片没有照片)");
    click();
    EXPECT_EQ(opens.urls.size(), 1u);

    // No card: nothing to report, nothing to open.
    view.SetCard(nullptr);
    paint(view);
    QApplication::processEvents();
    EXPECT_EQ(boxes.calls().size(), 1u);
}

// A photo name that leads to a pipe, a device or a folder is there but can
// be loaded as no picture: the view draws nothing, not even the default
// picture, and says nothing; only a photo that is not there is reported.
TEST_F(AttachmentFiles, PhotoThatIsNoFileIsLeftUndrawnWithoutAWord) {
    ASSERT_TRUE(installDefaultPhoto(dir.path()));
    ASSERT_EQ(::mkfifo((dir / "mypic" / "pipe.jpg").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "mypic" / "zero.jpg");
    fs::create_directories(dir / "mypic" / "folder.jpg");
    writeFile(dir / "mypic" / "text.jpg");
    const struct {
        const char* name;
        const char* text; // the box, %s: the photo's path; none when empty
    } cases[] = {
        {"pipe.jpg", ""},
        {"zero.jpg", ""},
        {"folder.jpg", ""},
        {"text.jpg", ""},
        {"gone.jpg", "照片文件不存在!\n[%s]"},
    };
    CPersCardList cards;
    for (const auto& c : cases) {
        CPersCard card;
        card.SetField(PF_PHOTO, c.name);
        cards.Add(card, -1);
    }
    CViewPersDetailPhoto view;
    view.setHost(&host);
    view.resize(150, 150);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ScriptedMessageBoxes boxes;
        view.SetCard(cards.GetAt(static_cast<int>(i)));
        paintRead(view);
        QApplication::processEvents();
        const std::string path = inDir("mypic") + "/" + cases[i].name;
        if (*cases[i].text) {
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, gbk::format(cases[i].text, path.c_str()));
            EXPECT_FALSE(view.drawnRect().isEmpty()) << "the default picture";
        } else {
            EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text;
            EXPECT_TRUE(view.drawnRect().isEmpty());
        }
        EXPECT_FALSE(view.isShown());
        EXPECT_EQ(fromQString(view.toolTip()), "显示照片(该名片没有照片)");
        paintRead(view);
        QApplication::processEvents();
        EXPECT_EQ(boxes.calls().size(), *cases[i].text ? 1u : 0u) << "once per card";
    }
}

// A picture in the photo folder is drawn whatever its name, also a link to a
// picture elsewhere. A click opens only what lies in the folder and the
// desktop would not run; the others are refused for what they are.
TEST_F(AttachmentFiles, EveryPictureThereIsDrawnAndOnlyASafeOneOpens) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const auto save = [&](const fs::path& file) {
        ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
    };
    save(dir / "elsewhere" / "far.png");
    fs::create_symlink(dir / "elsewhere" / "far.png", dir / "mypic" / "link.png");
    save(dir / "mypic" / "photo.sh");
    save(dir / "mypic" / "me.png");
    const std::string far = inDir("elsewhere") + "/far.png";
    const std::string script = inDir("mypic") + "/photo.sh";
    const struct {
        const char* name;
        std::string refusal; // empty: opened
    } cases[] = {
        {"me.png", ""},
        {"link.png", "出于安全考虑,不能打开照片文件夹以外的照片文件.\n[" + far + "]"},
        {"photo.sh", "出于安全考虑,不能打开该照片文件:它是" +
                         panepaths::runnableKind(dir / "mypic" / "photo.sh", false) +
                         ",打开它会运行其中的程序.\n[" + script + "]"},
    };
    ASSERT_FALSE(panepaths::runnableKind(dir / "mypic" / "photo.sh", false).empty());
    CViewPersDetailPhoto view;
    view.setHost(&host);
    view.resize(150, 150);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPersCard card;
        card.SetField(PF_PHOTO, c.name);
        ScriptedMessageBoxes boxes;
        RecordedOpens opens;
        view.SetCard(&card);
        paintRead(view);
        QApplication::processEvents();
        EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text;
        EXPECT_TRUE(view.isShown());
        EXPECT_EQ(view.drawnRect(), QRect(43, 51, 64, 48));
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(75, 75));
        if (c.refusal.empty()) {
            EXPECT_EQ(opens.urls.size(), 1u);
            EXPECT_TRUE(boxes.calls().empty());
            continue;
        }
        EXPECT_TRUE(opens.urls.empty());
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, c.refusal);
    }
}

// A photo name with a folder (from an import or an older store) is drawn
// when it leads to a file below the photo folder, and opens from there; one
// there through a link or a program is drawn and refused at the click, as a
// plain name is. A name that leads out of the folder by its own text is
// refused for that, with the default picture, and never read; only a file
// that is not there is called missing.
TEST_F(AttachmentFiles, APhotoInASubFolderIsDrawnAndANameOutsideIsRefusedForIt) {
    ASSERT_TRUE(installDefaultPhoto(dir.path()));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const auto save = [&](const fs::path& file) {
        ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
    };
    fs::create_directories(dir / "mypic" / "sub");
    save(dir / "mypic" / "sub" / "x.png");
    save(dir / "mypic" / "sub" / "photo.sh");
    save(dir / "elsewhere" / "far.png");
    fs::create_symlink(dir / "elsewhere" / "far.png", dir / "mypic" / "sub" / "link.png");
    const std::string mypic = inDir("mypic");
    const std::string far = inDir("elsewhere") + "/far.png";
    const std::string outside = "出于安全考虑,不能打开照片文件夹以外的照片文件.\n[";
    const struct {
        std::string name;
        bool drawn;        // the card's own photo is drawn
        std::string box;   // said while painting
        std::string click; // said at a click; empty: it opens
    } cases[] = {
        {"sub/x.png", true, "", ""},
        {"./sub//x.png", true, "", ""},
        {"sub/../sub/x.png", true, "", ""},
        {"sub/link.png", true, "", outside + far + "]"},
        {"sub/photo.sh", true, "",
         "出于安全考虑,不能打开该照片文件:它是" +
             panepaths::runnableKind(dir / "mypic" / "sub" / "photo.sh", false) +
             ",打开它会运行其中的程序.\n[" + mypic + "/sub/photo.sh]"},
        {"sub/gone.png", false, "照片文件不存在!\n[" + mypic + "/sub/gone.png]", ""},
        {"../elsewhere/far.png", false, outside + mypic + "/../elsewhere/far.png]", ""},
        {"sub/../../elsewhere/far.png", false, outside + mypic + "/sub/../../elsewhere/far.png]",
         ""},
        {far, false, outside + far + "]", ""},
    };
    CViewPersDetailPhoto view;
    view.setHost(&host);
    view.resize(150, 150);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPersCard card;
        card.SetField(PF_PHOTO, c.name);
        ScriptedMessageBoxes boxes;
        RecordedOpens opens;
        view.SetCard(&card);
        paintRead(view);
        QApplication::processEvents();
        EXPECT_EQ(view.isShown(), c.drawn);
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text;
        } else {
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, c.box);
            EXPECT_FALSE(view.drawnRect().isEmpty()) << "the default picture";
            continue;
        }
        EXPECT_EQ(view.drawnRect(), QRect(43, 51, 64, 48));
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(75, 75));
        if (c.click.empty()) {
            ASSERT_EQ(opens.urls.size(), 1u);
            EXPECT_EQ(opens.urls[0].toLocalFile().toStdString(),
                      (dir / "mypic" / "sub" / "x.png").string());
            EXPECT_TRUE(boxes.calls().empty());
        } else {
            EXPECT_TRUE(opens.urls.empty());
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, c.click);
        }
    }
}

// A click opens the photo only when the button goes down and comes up on
// it: a press on the photo released over the list beside it, or a press on
// the list released over the photo, opens nothing.
TEST_F(AttachmentFiles, APhotoOpensOnlyForAPressAndReleaseOnIt) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "mypic" / "me.png").string())));
    CPersCard card;
    card.SetField(PF_PHOTO, "me.png");
    QWidget window;
    auto* list = new QListWidget(&window);
    list->addItem(QStringLiteral("row"));
    list->setGeometry(0, 0, 150, 150);
    auto* view = new CViewPersDetailPhoto(&window);
    view->setHost(&host);
    view->setGeometry(150, 0, 150, 150);
    window.resize(300, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->SetCard(&card);
    paintRead(*view);
    ASSERT_TRUE(view->isShown());
    RecordedOpens opens;
    QWindow* handle = window.windowHandle();
    const QPoint onPhoto(225, 75);
    const QPoint onList(75, 75);
    // Through the window, as the window system delivers the button.
    QTest::mousePress(handle, Qt::LeftButton, {}, onPhoto);
    QTest::mouseMove(handle, onList);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, onList);
    EXPECT_TRUE(opens.urls.empty());
    QTest::mousePress(handle, Qt::LeftButton, {}, onList);
    QTest::mouseMove(handle, onPhoto);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, onPhoto);
    EXPECT_TRUE(opens.urls.empty());
    QTest::mouseClick(handle, Qt::LeftButton, {}, onPhoto);
    EXPECT_EQ(opens.urls.size(), 1u);
}

// A camera photo of 54 megapixels is shown, fitted by its own size and read
// at a screen's size; its tip gives the camera's pixel size.
TEST_F(AttachmentFiles, LargeCameraPhotosAreShownScaledWhileRead) {
    {
        QImage camera(9000, 6000, QImage::Format_Grayscale8);
        camera.fill(90);
        ASSERT_TRUE(camera.save(QString::fromStdString((dir / "mypic" / "camera.jpeg").string()),
                                "JPG", 50));
    }
    const PhotoPicture read = readPhotoFile(dir / "mypic" / "camera.jpeg");
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size, QSize(9000, 6000));
    EXPECT_LE(read.image.width(), CViewPersDetailPhoto::kDecodeEdge);
    EXPECT_LE(read.image.height(), CViewPersDetailPhoto::kDecodeEdge);

    CPersCard card;
    card.SetField(PF_PHOTO, "camera.jpeg");
    CViewPersDetailPhoto view;
    view.setHost(&host);
    view.resize(300, 300);
    view.SetCard(&card);
    paintRead(view);
    EXPECT_TRUE(view.isShown());
    EXPECT_EQ(view.drawnRect(), QRect(0, 50, 300, 200));
    EXPECT_EQ(fromQString(view.toolTip()), "显示照片,点击后显示大图 (9000x6000,camera.jpeg)");
}

// The default picture is written once into the data folder and a card
// without a photo shows it; a user's own defphoto.jpg is kept.
TEST_F(AttachmentFiles, DefaultPictureIsInstalledAndShown) {
    ASSERT_TRUE(installDefaultPhoto(dir.path()));
    const fs::path file = dir / "defphoto.jpg";
    ASSERT_TRUE(fs::is_regular_file(file));
    const PhotoPicture picture = readPhotoFile(file);
    ASSERT_FALSE(picture.isNull());

    CViewPersDetailPhoto view;
    view.setHost(&host);
    view.resize(200, 200);
    view.SetCard(nullptr);
    paintRead(view);
    EXPECT_FALSE(view.isShown());
    EXPECT_FALSE(view.drawnRect().isEmpty());
    EXPECT_EQ(view.drawnRect().size(), picture.size);
    EXPECT_EQ(fromQString(view.toolTip()), "显示照片(该名片没有照片)");

    writeFile(file, "mine");
    ASSERT_TRUE(installDefaultPhoto(dir.path()));
    std::ifstream in(file);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "mine");
}

// ------------------------------------------------------------ pane tables

namespace {

// One attribute row as the pane's table lists it: label and field number.
struct PaneRow {
    const char* label;
    int field;
};

// What a field holds in the table tests, and how its row reads it: the
// built rows their words, every other field a number of its own that reads
// the same as text, as a phone number and as a list.
struct FieldText {
    std::string stored, shown;
};
FieldText fieldText(int field, std::initializer_list<std::pair<int, FieldText>> built) {
    for (const auto& [f, text] : built)
        if (f == field)
            return text;
    const std::string digits = std::to_string(10000000 + field * 1001);
    return {digits, digits};
}

// Fills a card field by field from a row table and gives the rows the pane
// should show for it: number, label and the field as its row reads it.
template <class Card, size_t N>
std::vector<std::array<std::string, 3>>
fillFromTable(Card& card, const PaneRow (&table)[N],
              std::initializer_list<std::pair<int, FieldText>> built) {
    std::vector<std::array<std::string, 3>> expected;
    for (const PaneRow& row : table) {
        const FieldText text = fieldText(row.field, built);
        card.SetField(row.field, text.stored);
        char number[8];
        std::snprintf(number, sizeof number, "%02zu", expected.size() + 1);
        expected.push_back({number, row.label, text.shown});
    }
    return expected;
}

// The rows of the attribute grid as (number, label, value).
std::vector<std::array<std::string, 3>> shownRows(const CDetailInfoPane& pane) {
    std::vector<std::array<std::string, 3>> rows;
    const CGridWndBase* grid = pane.attributeGrid();
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        rows.push_back({cell(grid, r, 0), cell(grid, r, 1), cell(grid, r, 2)});
    return rows;
}

// A popup's items as "id text", a separator as "-".
std::vector<std::string> menuItems(const QMenu& menu) {
    std::vector<std::string> items;
    for (const QAction* a : menu.actions())
        items.push_back(a->isSeparator()
                            ? std::string("-")
                            : a->objectName().toStdString() + " " + fromQString(a->text()));
    return items;
}

std::string headerTitle(const CGridWndBase* grid, int column) {
    return fromQString(grid->model()->headerData(column, Qt::Horizontal).toString());
}

// Each column's title, starting width, and the widths a drag to 10 and to
// 2000 pixels is held at.
struct ColumnLimits {
    const char* title;
    int width, narrowest, widest;
};
// A pane of the frame's size, on screen, with the card in it.
template <class Pane, class Card>
void showOnScreen(Pane& pane, PaneHost& host, const Card& card) {
    pane.setHost(&host);
    pane.resize(900, 400);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.ShowCard(&card);
}

void expectColumns(CGridWndBase* grid, const std::vector<ColumnLimits>& columns) {
    QHeaderView* header = grid->horizontalHeader();
    ASSERT_EQ(grid->model()->columnCount(), static_cast<int>(columns.size()));
    int c = 0;
    for (const ColumnLimits& column : columns) {
        SCOPED_TRACE(column.title);
        EXPECT_EQ(headerTitle(grid, c), column.title);
        EXPECT_EQ(header->sectionSize(c), column.width);
        const int before = header->sectionSize(c);
        header->resizeSection(c, 10);
        EXPECT_EQ(header->sectionSize(c), column.narrowest);
        header->resizeSection(c, 2000);
        EXPECT_EQ(header->sectionSize(c), column.widest);
        header->resizeSection(c, before);
        ++c;
    }
}

} // namespace

// The personal details pane: every row of its table in order, numbered,
// with the custom category names read at each fill; the grids' columns and
// tips; the menus of the five list attributes; a key moves the value along.
TEST(DetailInfoPane, PersonalRowsColumnsAndMenusFollowTheirTable) {
    const PaneRow table[] = {
        {"姓名", 0},
        {"单位", 1},
        {"部门", 2},
        {"职务", 3},
        {"移动电话", 8},
        {"固定电话", 6},
        {"电子邮件", 12},
        {"即时通信", 19},
        {"网址", 13},
        {"传真", 7},
        {"名片地址", 4},
        {"名片邮编", 5},
        {"其它头衔", 18},
        {"职称", 15},
        {"别名", 17},
        {"性别", 14},
        {"照片文件", 16},
        {"尊称", 20},
        {"个人网址", 34},
        {"行业", 29},
        {"领导/上司", 21},
        {"助理/秘书", 28},
        {"兴趣爱好", 33},
        {"我的关系", 25},
        {"我的分类", 32},
        {"甲", 36},
        {"自定义分类2", 37},
        {"丙", 38},
        {"最高学历", 30},
        {"毕业院校", 31},
        {"其它教育培训机构", 35},
        {"其它人脉", 22},
        {"国家/地区", 42},
        {"省份/州市", 43},
        {"城市/区县", 44},
        {"籍贯/出生地", 52},
        {"家庭电话", 45},
        {"家庭地址", 46},
        {"家庭邮编", 54},
        {"家庭亲属", 57},
        {"生日", 39},
        {"属相", 40},
        {"星座", 41},
        {"身份证", 48},
        {"婚姻", 60},
        {"血型", 61},
        {"民族", 59},
        {"其它隐私", 53},
        {"网络名", 62},
        {"备注", 71},
        {"修改日期", 72},
        {"姓名缩写", 73},
        {"所属文件夹", 74},
        {"状态", 75},
        {"录入日期", 76},
        {"来源类型", 77},
        {"个人UID", 78},
        {"重要性", 79},
    };
    const std::initializer_list<std::pair<int, FieldText>> built = {
        {14, {"2", "女"}},
        {39, {"1975-5-3@1975-4-2", "公历:1975年5月3日 农历:1975年4月2日"}},
        {75, {"DSE", "已删除;上次搜索;重点;"}},
        {77, {"7", "Outlook导入"}},
        {79, {"5", "5星"}},
    };
    CPersCard card;
    const auto expected = fillFromTable(card, table, built);
    // Fields the pane leaves to other panes give no row.
    for (int other : {PF_HIS_RELATIONS, PF_ANNIVERSARIES, PF_ATTACHMENTS, PF_CONTACT_RECORDS})
        card.SetField(other, "x");

    std::array<std::string, 3> custom = {"甲", "", "丙"};
    PaneHost host;
    host.customClassNames = [&custom](int page) {
        EXPECT_EQ(page, 0);
        return custom;
    };
    CDlgPersDetailInfo pane;
    ASSERT_NO_FATAL_FAILURE(showOnScreen(pane, host, card));
    EXPECT_EQ(shownRows(pane), expected);
    EXPECT_EQ(fromQString(pane.attributeGrid()->CornerText()), "(58)");
    custom = {"", "乙", ""};
    pane.ShowCard(&card);
    EXPECT_EQ(cell(pane.attributeGrid(), 25, 1), "自定义分类1");
    EXPECT_EQ(cell(pane.attributeGrid(), 26, 1), "乙");

    // Columns: 属性内容 keeps its 300 pixels in a pane that has room for more.
    expectColumns(pane.attributeGrid(),
                  {{"编号", 50, 50, 50}, {"属性名称", 100, 75, 100}, {"属性内容", 300, 50, 2000}});
    EXPECT_EQ(headerTitle(pane.valueGrid(), 0), "属性内容列表(鼠标右键菜单)");
    EXPECT_EQ(fromQString(pane.attributeGrid()->toolTip()), "显示详细信息,请使用鼠标右键菜单!");
    EXPECT_EQ(fromQString(pane.valueGrid()->toolTip()), "显示属性内容列表,请使用鼠标右键菜单!");
    EXPECT_EQ(fromQString(pane.valueEdit()->toolTip()), "显示属性内容文本,请使用鼠标右键菜单!");
    EXPECT_EQ(menuItems(*pane.attributeMenu()), (std::vector<std::string>{"32866 复制所选"}));

    const std::pair<const char*, const char*> lists[] = {{"移动电话", "发送新短信"},
                                                         {"电子邮件", "发送邮件"},
                                                         {"即时通信", "进入即时通信"},
                                                         {"网址", "打开网站"},
                                                         {"个人网址", "打开个人网站"}};
    for (auto [label, action] : lists) {
        SCOPED_TRACE(label);
        clickAttribute(pane, label);
        EXPECT_EQ(pane.listLabel(), label);
        EXPECT_TRUE(pane.valueGrid()->isVisible());
        EXPECT_FALSE(pane.valueEdit()->isVisible());
        EXPECT_EQ(
            menuItems(*pane.valueMenu()),
            (std::vector<std::string>{std::string("32868 ") + action, "-", "32867 复制所选"}));
    }

    // A click on 名片地址, then the Down key: the right part follows the
    // focused row as plain text.
    CMyExtGridWnd* grid = pane.attributeGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(10, 1)).center());
    QApplication::processEvents();
    EXPECT_EQ(fromQString(pane.valueEdit()->toPlainText()), fieldText(4, {}).shown);
    EXPECT_EQ(pane.listLabel(), "");
    EXPECT_TRUE(pane.valueEdit()->isVisible());
    EXPECT_FALSE(pane.valueGrid()->isVisible());
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return fromQString(pane.valueEdit()->toPlainText()) == fieldText(5, {}).shown; }));
    EXPECT_EQ(menuItems(*pane.valueMenu()), (std::vector<std::string>{"32867 复制所选"}));
}

// The company details pane: its 40 rows in table order with the company
// custom names; four of its attributes list their values, the phones and
// every other row show as text.
TEST(DetailInfoPane, CompanyRowsAndListsFollowTheirTable) {
    const PaneRow table[] = {
        {"名称", 0},         {"简称", 1},        {"别名", 2},         {"地址", 4},
        {"邮编", 5},         {"固定电话", 6},    {"传真", 7},         {"电子邮件", 8},
        {"网址", 9},         {"上级单位", 11},   {"移动电话", 12},    {"联系人姓名", 10},
        {"联系人部门", 13},  {"联系人职务", 14}, {"客服电话", 15},    {"即时通信", 16},
        {"国家/地区", 17},   {"省份/州市", 18},  {"城市/区县", 19},   {"单位性质", 20},
        {"我的关系", 21},    {"业务描述", 22},   {"法定信息", 25},    {"组织信息", 26},
        {"行业", 27},        {"采购分类", 28},   {"销售分类", 29},    {"我的分类", 30},
        {"自定义分类1", 31}, {"乙", 32},         {"自定义分类3", 33}, {"备注", 39},
        {"修改日期", 40},    {"名称缩写", 41},   {"所属文件夹", 42},  {"状态", 43},
        {"录入日期", 44},    {"来源类型", 45},   {"单位UID", 46},     {"重要性", 47},
    };
    const std::initializer_list<std::pair<int, FieldText>> built = {
        {43, {"S", "上次搜索;"}}, {45, {"12", "手工录入"}}, {47, {"3", "3星"}}};
    CUnitCard card;
    const auto expected = fillFromTable(card, table, built);
    // Fields that are not shown here.
    for (int other : {3, 23, 24, 34, 35, 36, 37, 38, 48, 49})
        card.SetField(other, "x");

    PaneHost host;
    host.customClassNames = [](int page) {
        EXPECT_EQ(page, 1);
        return std::array<std::string, 3>{"", "乙", ""};
    };
    CDlgUnitDetailInfo pane;
    ASSERT_NO_FATAL_FAILURE(showOnScreen(pane, host, card));
    EXPECT_EQ(shownRows(pane), expected);
    EXPECT_EQ(fromQString(pane.attributeGrid()->CornerText()), "(40)");

    for (const char* label : {"电子邮件", "网址", "移动电话", "即时通信"}) {
        clickAttribute(pane, label);
        EXPECT_EQ(pane.listLabel(), label);
        EXPECT_TRUE(pane.valueGrid()->isVisible()) << label;
    }
    for (const char* label : {"固定电话", "客服电话", "联系人姓名"}) {
        clickAttribute(pane, label);
        EXPECT_EQ(pane.listLabel(), "") << label;
        EXPECT_TRUE(pane.valueEdit()->isVisible()) << label;
    }
    EXPECT_EQ(fromQString(pane.valueEdit()->toPlainText()), fieldText(10, {}).shown);
}

// The relations pane: its five columns, tip and menu; a double click views
// the related card of that row: several name matches are browsed, a card ID
// picks one, an ID no match carries shows nothing and says nothing.
TEST(RelationPane, ColumnsMenuAndTheSheetEachMatchOpens) {
    CPersCardList pers;
    const std::array<const char*, 3> persCards[] = {{"Li Lei", "", "A1"},
                                                    {"LI LEI", "", "A2"},
                                                    {"other", "li lei", "C3"},
                                                    {"x", "li lei;x", ""}};
    for (const auto& [name, alias, id] : persCards) {
        CPersCard c;
        c.SetField(PF_NAME, name);
        c.SetField(PF_ALIAS, alias);
        c.SetField(PF_CARD_ID, id);
        pers.Add(c, -1);
    }
    CUnitCardList units;
    for (const char* name : {"某公司", "某某科技"}) {
        CUnitCard u;
        u.SetField(UF_NAME, name);
        u.SetField(UF_SHORT_NAME, "某公司");
        units.Add(u, -1);
    }
    PaneHost host;
    host.pers = &pers;
    host.unit = &units;
    std::vector<std::string> shown;
    host.viewPersCard = [&](const CPersCard& c, const std::string& caption) {
        shown.push_back("view " + std::string(c.GetField(PF_NAME)) + " " + caption);
    };
    host.browsePersCards = [&](const CPersCardList& cards, const std::string& caption) {
        std::string names;
        for (int i = 0; i < cards.GetCount(); ++i)
            names += std::string(cards.GetAt(i)->GetField(PF_NAME)) + ",";
        shown.push_back("browse " + names + " " + caption);
    };
    host.browseUnitCards = [&](const CUnitCardList& cards, const std::string& caption) {
        std::string names;
        for (int i = 0; i < cards.GetCount(); ++i)
            names += std::string(cards.GetAt(i)->GetField(UF_NAME)) + ",";
        shown.push_back("browse " + names + " " + caption);
    };

    CDlgPersDetailRelation pane;
    pane.setHost(&host);
    pane.resize(900, 300);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    CPersCard card;
    card.SetField(PF_HIS_RELATIONS, relationField({{"同事", "li lei", "个人", "老同学", ""},
                                                   {"同事", "li lei", "个人", "", "a2"},
                                                   {"同事", "li lei", "个人", "", "ZZ"},
                                                   {"客户", "某公司", "单位", "", ""}}));
    pane.ShowCard(&card);
    CMyExtGridWnd* grid = pane.relationGrid();
    EXPECT_EQ(fromQString(grid->CornerText()), "(4)");
    expectColumns(grid, {{"姓名/名称", 100, 50, 250},
                         {"类型", 50, 50, 100},
                         {"关系", 50, 50, 100},
                         {"说明", 300, 50, 2000},
                         {"UID", 50, 50, 100}});
    EXPECT_EQ(fromQString(grid->toolTip()), "显示他的人脉,请使用鼠标右键菜单!");
    EXPECT_EQ(menuItems(*pane.relationMenu()),
              (std::vector<std::string>{"32869 查看名片", "-", "32866 复制所选"}));

    const std::vector<std::string> expected[] = {
        {"browse Li Lei,LI LEI,other, 查看个人名片:个人人脉"},
        {"view LI LEI 查看个人名片:个人人脉"},
        {},
        {"browse 某公司,某某科技, 查看个人名片:单位人脉"},
    };
    ScriptedMessageBoxes boxes;
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        shown.clear();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(grid->model()->index(row, 0)).center());
        QApplication::processEvents();
        EXPECT_EQ(shown, expected[row]);
    }
    EXPECT_TRUE(boxes.calls().empty());
    // The collections are only read.
    EXPECT_EQ(pers.GetCount(), 4);
    EXPECT_EQ(units.GetCount(), 2);
}

// The company attachments pane: the columns, tip and menu of the personal
// attachment grid; dates as stored; a double click opens the row's file
// from the attachment folder, or says that it is gone.
TEST_F(AttachmentFiles, CompanyPaneShowsDatesAsStoredAndOpensByDoubleClick) {
    writeFile(dir / "mydata" / "b.txt");
    writeFile(dir / "elsewhere" / "out.txt");
    std::string field;
    CValueList list;
    list.AddFields(0, {"plan.txt", "", "20110325"});
    list.AddFields(0, {inDir("mydata/b.txt"), "说明", "2011/3/25"});
    list.AddFields(0, {inDir("elsewhere/out.txt"), "外", ""});
    list.Join(kListRecords, field);
    CUnitCard card;
    card.SetField(UF_ATTACHMENTS, field);

    CDlgUnitDetailAttachment pane;
    pane.setHost(&host);
    pane.resize(900, 300);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.ShowCard(&card);
    CMyExtGridWnd* grid = pane.attachmentGrid();
    EXPECT_EQ(pane.dateGrid(), nullptr);
    expectColumns(grid, {{"说明", 150, 50, 2000}, {"文件", 150, 50, 250}, {"日期", 100, 50, 100}});
    EXPECT_EQ(fromQString(grid->toolTip()), "显示附件文件,请使用鼠标右键菜单!");
    EXPECT_EQ(menuItems(*pane.attachmentMenu()),
              (std::vector<std::string>{"32869 打开附件", "-", "32866 复制所选"}));
    EXPECT_EQ(fromQString(grid->CornerText()), "(3)");
    const std::array<std::string, 3> rows[] = {{"plan.txt", "plan.txt", "20110325"},
                                               {"说明", "b.txt", "2011/3/25"},
                                               {"外", inDir("elsewhere/out.txt"), ""}};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(
            (std::array<std::string, 3>{cell(grid, r, 0), cell(grid, r, 1), cell(grid, r, 2)}),
            rows[r]);

    RecordedOpens opens;
    ScriptedMessageBoxes boxes;
    auto doubleClick = [grid](int row) {
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(grid->model()->index(row, 0)).center());
        QApplication::processEvents();
    };
    doubleClick(1);
    ASSERT_EQ(opens.urls.size(), 1u);
    EXPECT_EQ(fs::path(opens.urls[0].toLocalFile().toStdString()),
              fs::canonical(dir / "mydata" / "b.txt"));
    EXPECT_TRUE(boxes.calls().empty());
    doubleClick(0);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "附件文件不存在!\n[" + inDir("mydata") + "/plan.txt]");
    EXPECT_EQ(boxes.calls()[0].caption, "提示");
    EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::Warning);
    EXPECT_EQ(opens.urls.size(), 1u);

    pane.ShowCard(nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(fromQString(grid->CornerText()), "(0)");
}

// The personal anniversaries pane: both grids keep their columns' widths in
// a pane that has room for more, each held to its limits when dragged.
TEST(AnniversaryPane, ColumnsKeepTheirWidthsAndLimits) {
    CPersCard card;
    card.SetField(PF_BIRTHDAY, "1975-5-3");
    PaneHost host;
    CDlgPersDetailAnniversary pane;
    ASSERT_NO_FATAL_FAILURE(showOnScreen(pane, host, card));
    expectColumns(pane.dateGrid(),
                  {{"日期", 100, 50, 100}, {"类型", 50, 50, 100}, {"说明", 150, 50, 2000}});
    expectColumns(pane.attachmentGrid(),
                  {{"说明", 150, 50, 2000}, {"文件", 150, 50, 250}, {"日期", 100, 50, 100}});
}

// The view's own background is the window background of the theme (the
// colour text boxes and lists stand on), where no picture covers it.
TEST(PhotoView, BackgroundIsTheWindowBackgroundColour) {
    CViewPersDetailPhoto view;
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, QColor(250, 240, 230));
    palette.setColor(QPalette::Window, QColor(10, 20, 30));
    view.setPalette(palette);
    view.resize(60, 80);
    view.SetCard(nullptr);
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(30, 40)), QColor(250, 240, 230));
}

// A photo removed from disk while it is shown: a click before the next paint
// says so and opens nothing; the next paint says it is missing and shows the
// default picture instead.
TEST_F(AttachmentFiles, APhotoRemovedWhileShownIsToldAtTheClickAndTheNextPaint) {
    ASSERT_TRUE(installDefaultPhoto(dir.path()));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "mypic" / "me.png").string())));
    CPersCard card;
    card.SetField(PF_PHOTO, "me.png");
    CViewPersDetailPhoto view;
    view.setHost(&host);
    view.resize(150, 150);
    view.SetCard(&card);
    paintRead(view);
    ASSERT_TRUE(view.isShown());

    fs::remove(dir / "mypic" / "me.png");
    RecordedOpens opens;
    ScriptedMessageBoxes boxes;
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(75, 75));
    const std::string path = inDir("mypic") + "/me.png";
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "照片文件[" + path + "]不存在!\n");
    EXPECT_EQ(boxes.calls()[0].caption, "提示");
    EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::Warning);
    EXPECT_TRUE(opens.urls.empty());

    paintRead(view);
    QApplication::processEvents();
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, "照片文件不存在!\n[" + path + "]");
    EXPECT_FALSE(view.isShown());
    EXPECT_EQ(view.drawnRect().size(), readPhotoFile(dir / "defphoto.jpg").size);
    EXPECT_EQ(fromQString(view.toolTip()), "显示照片(该名片没有照片)");
}

// A custom category the user named like a contact attribute lists the
// values of its own row, not those of the contact row of that name.
TEST(DetailInfoPane, ACustomCategoryNamedLikeAContactListsItsOwnValues) {
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_WEBSITE, "a.com ;b.com");
    card.SetField(PF_CUSTOM_CLASS1, "甲 ;乙 ;丙");
    PaneHost host;
    host.customClassNames = [](int) { return std::array<std::string, 3>{"网址", "", ""}; };
    CDlgPersDetailInfo pane;
    pane.setHost(&host);
    pane.resize(600, 200);
    pane.ShowCard(&card);
    CMyExtGridWnd* grid = pane.attributeGrid();
    ASSERT_EQ(cell(grid, 2, 1), "网址");
    grid->setCurrentIndex(grid->model()->index(2, 0));
    pane.SelectAttribute();
    EXPECT_EQ(pane.listLabel(), "网址");
    ASSERT_EQ(pane.valueGrid()->model()->rowCount(), 3);
    EXPECT_EQ(cell(pane.valueGrid(), 0, 0), "甲");
    EXPECT_EQ(cell(pane.valueGrid(), 2, 0), "丙");
    grid->setCurrentIndex(grid->model()->index(1, 0));
    pane.SelectAttribute();
    ASSERT_EQ(pane.valueGrid()->model()->rowCount(), 2);
    EXPECT_EQ(cell(pane.valueGrid(), 1, 0), "b.com");
}

// A photo saved over in place, at its size and with its modification time
// set back, is drawn anew at the next paint.
TEST_F(AttachmentFiles, APhotoRewrittenInPlaceIsDrawnAnew) {
    auto bmp = [](Qt::GlobalColor colour) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
        return bytes.toStdString();
    };
    const fs::path file = dir / "mypic" / "me.bmp";
    writeFile(file, bmp(Qt::red));
    CPersCard card;
    card.SetField(PF_PHOTO, "me.bmp");
    CViewPersDetailPhoto view;
    view.setHost(&host);
    view.resize(100, 100);
    view.SetCard(&card);
    paintRead(view);
    EXPECT_EQ(QColor(view.grab().toImage().pixel(50, 50)), QColor(Qt::red));

    const std::string blue = bmp(Qt::blue);
    ASSERT_EQ(blue.size(), fs::file_size(file));
    testsupport::rewriteKeepingTime(file, blue);
    paintRead(view);
    EXPECT_EQ(QColor(view.grab().toImage().pixel(50, 50)), QColor(Qt::blue));
}

// The picture is read on the view's own thread: while a read is held up the
// window answers and the view shows its bare background and tells nothing; a
// card chosen meanwhile gets its own picture, and the held one is never shown.
TEST_F(AttachmentFiles, PhotoIsReadOffTheWindowThreadForTheLatestCardOnly) {
    const auto save = [&](const char* name, int w, int h, Qt::GlobalColor colour) {
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString((dir / "mypic" / name).string())));
    };
    save("slow.png", 64, 48, Qt::red);
    save("quick.png", 40, 60, Qt::green);
    CPersCardList cards;
    for (const char* name : {"slow.png", "quick.png"}) {
        CPersCard card;
        card.SetField(PF_PHOTO, name);
        cards.Add(card, -1);
    }
    // The read of slow.png waits until the test lets it go on.
    std::binary_semaphore entered(0), goOn(0);
    ScriptedMessageBoxes boxes;
    CViewPersDetailPhoto view;
    view.setReadFunction(
        [&](const fs::path& file, const PictureLimits& limits, const ReadProgress& progress) {
            if (file.filename() == "slow.png") {
                entered.release();
                (void)goOn.try_acquire_for(std::chrono::seconds(30));
            }
            return readPictureFile(file, limits, progress);
        });
    view.setHost(&host);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, QColor(250, 240, 230));
    view.setPalette(palette);
    view.resize(100, 100);

    view.SetCard(cards.GetAt(0));
    QElapsedTimer held;
    held.start();
    const QImage waiting = view.grab().toImage();
    bool answered = false;
    QTimer::singleShot(0, &view, [&] { answered = true; });
    QApplication::processEvents();
    EXPECT_LT(held.elapsed(), 2000) << "the window waited for the read";
    EXPECT_TRUE(answered);
    ASSERT_TRUE(entered.try_acquire_for(scaledLimit(std::chrono::seconds(5))));
    EXPECT_TRUE(view.isReading());
    EXPECT_FALSE(view.isShown());
    EXPECT_EQ(QColor(waiting.pixel(50, 50)), QColor(250, 240, 230));
    EXPECT_EQ(fromQString(view.toolTip()), "显示照片(该名片没有照片)");
    EXPECT_TRUE(boxes.calls().empty());

    // Another card while slow.png is still read: its picture comes without
    // waiting for the read left behind, and only its picture comes.
    QSignalSpy ready(&view, &CViewPersDetailPhoto::pictureReady);
    view.SetCard(cards.GetAt(1));
    paint(view);
    const bool came = ready.wait(5000);
    goOn.release();
    ASSERT_TRUE(came) << "the next card's photo waited for the read left behind";
    QTest::qWait(50);
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(QColor(view.grab().toImage().pixel(50, 50)), QColor(Qt::green));
    EXPECT_TRUE(view.isShown());
    EXPECT_EQ(view.drawnRect(), QRect(30, 20, 40, 60));
    EXPECT_EQ(fromQString(view.toolTip()), "显示照片,点击后显示大图 (40x60,quick.png)");
    EXPECT_TRUE(boxes.calls().empty());
}

// A card's photo or attachment name that is no plain name (an imported file
// keeps its names as written) opens nothing outside its folder.
TEST(PanePathsNames, ANameThatIsNoPlainNameOpensNothingBesideItsFolder) {
    TempDir dir;
    fs::create_directories(dir / "photos");
    fs::create_directories(dir / "mydata");
    writeFile(dir / "x.png");
    writeFile(dir / "photos" / "in.png");
    writeFile(dir / "mydata" / "in.txt");
    const fs::path photos = dir / "photos", attachments = dir / "mydata";
    for (const char* name : {"../x.png", "a/../../x.png", "..", ".", "", "..\\x.png"}) {
        EXPECT_NE(panepaths::resolvePhoto(photos, attachments, name).verdict,
                  panepaths::Verdict::Open)
            << name;
        EXPECT_NE(panepaths::resolveAttachment(attachments, photos, name, false).verdict,
                  panepaths::Verdict::Open)
            << name;
    }
    EXPECT_EQ(panepaths::resolvePhoto(photos, attachments, "in.png").verdict,
              panepaths::Verdict::Open);
}

// The value box's menu is the system edit's, in the program's language: in
// the read-only box only copy (with a selection) and select all act.
TEST(DetailInfoPane, TheValueBoxMenuIsTheSystemEditsMenu) {
    CDlgPersDetailInfo pane;
    pane.resize(900, 300);
    pane.show();
    auto* edit = findByResourceId<QPlainTextEdit>(&pane, 1000);
    ASSERT_NE(edit, nullptr);
    edit->setPlainText(QStringLiteral("abc"));
    edit->selectAll();
    std::vector<std::pair<std::string, bool>> items;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                items.emplace_back(a->isSeparator() ? "-" : fromQString(a->text()), a->isEnabled());
            menu->close();
        }
    });
    emit edit->customContextMenuRequested(QPoint(5, 5));
    const std::vector<std::pair<std::string, bool>> expected = {
        {"撤消(&U)", false}, {"-", true},         {"剪切(&T)", false}, {"复制(&C)", true},
        {"粘贴(&P)", false}, {"删除(&D)", false}, {"-", true},         {"全选(&A)", true}};
    EXPECT_EQ(items, expected);
}

// The value box is a tab stop: reached by Tab it shows its caret, and the
// keys select in it as in the system's read-only edit (Shift+End selected
// nothing: the box held the focus with nothing to show for it).
TEST(DetailInfoPane, TheValueBoxReachedByTabShowsItsCaretAndSelectsByKeys) {
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_PHONE, "010-1 010-2");
    CDlgPersDetailInfo pane;
    pane.resize(900, 300);
    pane.show();
    pane.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    pane.ShowCard(&card);
    clickAttribute(pane, "固定电话");
    auto* edit = findByResourceId<QPlainTextEdit>(&pane, 1000);
    edit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_TRUE(edit->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard))
        << "no caret is drawn";
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(edit->textCursor().selectedText(), QStringLiteral("010-1 010-2"));
    EXPECT_EQ(fromQString(edit->toPlainText()), "010-1 010-2");
}

// A typed letter leaves both grids where they are: no jump to a row whose
// cell begins with it.
TEST(DetailInfoPane, ATypedLetterMovesNeitherGrid) {
    CPersCard card;
    card.SetField(PF_NAME, "a1");
    card.SetField(PF_COMPANY, "a2");
    card.SetField(PF_EMAIL, "a3@x.cn a4@x.cn");
    PaneHost host;
    CDlgPersDetailInfo pane;
    ASSERT_NO_FATAL_FAILURE(showOnScreen(pane, host, card));
    clickAttribute(pane, "电子邮件");
    ASSERT_EQ(pane.valueGrid()->model()->rowCount(), 2);
    // The value grid first: a key in the attribute grid selects its row.
    for (CGridWndBase* grid : {static_cast<CGridWndBase*>(pane.valueGrid()),
                               static_cast<CGridWndBase*>(pane.attributeGrid())}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        const int column = grid->model()->columnCount() - 1;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, column));
        QTest::keyClick(grid, Qt::Key_A);
        QApplication::processEvents();
        EXPECT_EQ(grid->currentIndex().row(), 0);
    }
}
