#include "app/CardStoreSession.h"

#include "Pallix/src/GbkText.h"
#include "app/ChangeUserDlg.h"
#include "app/LocalUserForm.h"
#include "app/LoginDlg.h"
#include "app/NewUserDlg.h"
#include "data/CardStore.h"
#include "data/DataHelpers.h"
#include "data/FileErrorText.h"
#include "data/StoreKeys.h"
#include "data/ValueList.h"
#include "platform/AtomicFile.h"
#include "platform/GbkPath.h"
#include "platform/PrivateProfile.h"
#include "platform/RegularFile.h"
#include "platform/qt/BackgroundTask.h"
#include "platform/qt/MessageBox.h"
#include "res/ErrorBox.h"
#include "res/ResStrings.h"
#include "res/resource.h"

#include <QDialog>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

const char kMakerEmail[] = "velmoran@halvex.example";
const char kMakerWeb[] = "http://www.halvex.example";
const char kMakerIM[] = "MSN=velmoran@halvex.example";

namespace {

constexpr char kStoreName[] = "Velmoran.VD2";
constexpr char kProductName[] = "Velmoran";
constexpr char kMakerName[] = "Halvex";
constexpr char kGoodbye[] = "谢谢使用本软件,欢迎下次光临!";

using gbk::format;

// A plain box: the caption "提示", OK, no icon.
void tip(const std::string& text) {
    showMessageBox(text, "提示");
}

// Both unreadable-store questions: Yes starts over, No quits.
bool askStartOver(const std::string& firstLine) {
    const std::string text =
        firstLine + "\n请确认该文件没有被其它软件打开,建议退出本软件后重新启动! 请慎重选择:" +
        "\n1.需要重新初始化本软件(所有信息将全部丢失),请选择是(Y)." +
        "\n2.需要退出本软件,请选择否(N).";
    return showMessageBox(text, "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
                          msgbox::IdNo) == msgbox::IdYes;
}

// A contact field of one item, joined by the codec as a page would save it.
std::string contactField(std::string_view item) {
    CValueList values;
    values.Add(item);
    std::string field;
    values.Join(kListBlank, field);
    return field;
}

std::string dataErrorLine(int code) {
    return format("读取系统文件[%s]错误: readFileData(.)=%d,未知错误.", kStoreName, code);
}

// What can be seen of the store without understanding it: whether another
// program wrote it between two reads shows here even when both reads failed
// alike. Its times are left out: a sync tool or an indexer touches a file
// without changing a byte of it.
struct StoreLook {
    bool open = false;
    std::uint64_t size = 0;
    std::uint64_t digest = 0;
    bool operator==(const StoreLook&) const = default;
};

StoreLook lookAt(const fs::path& store) {
    StoreLook look;
    RegularFile file(store);
    if (!file.isOpen())
        return look;
    look.open = true;
    look.size = file.size();
    // FNV-1a over the bytes: a rewrite that kept the size differs here.
    std::uint64_t hash = 14695981039346656037ULL;
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i)
            hash = (hash ^ buffer[i]) * 1099511628211ULL;
    }
    look.digest = hash;
    return look;
}

// The header keeps the store's length in a signed 32-bit field.
constexpr std::uint64_t kMaxStoreBytes = INT_MAX;

constexpr int kChangedWhileRead = static_cast<int>(ReadCode::ChangedWhileRead);

// Records that do not decipher under the key: the failure of a read that
// otherwise loaded.
constexpr int kUndecipherable = INT_MIN;

// 0 when the records' read may be used, else its failure.
int readFailure(const CardStoreReadResult& result) {
    const int read = result.ok() ? result.value : result.number();
    if (read < 0)
        return read;
    return result.report.looksLikeWrongKey(read) ? kUndecipherable : 0;
}

int headerFailure(const HeaderReadResult& result) {
    return result.ok() ? 0 : static_cast<int>(result.code);
}

} // namespace

class CCardStoreSession::StoreBytes {
public:
    explicit StoreBytes(fs::path store) : m_store(std::move(store)) {}

    // Reads the whole file again; seen is told as its bytes come in. Ok, or
    // why it could not be read.
    RegularFileStatus readAgain(const std::function<void()>& seen) {
        RegularFileRead read =
            readRegularFile(m_store, kMaxStoreBytes, [&](std::uint64_t, std::uint64_t) {
                if (seen)
                    seen();
                return true;
            });
        m_same = read.ok() && m_haveLast && read.bytes == m_bytes;
        m_moved = read.changed();
        m_haveLast = read.ok();
        m_bytes = std::move(read.bytes);
        return read.status;
    }
    std::span<const unsigned char> bytes() const {
        return {reinterpret_cast<const unsigned char*>(m_bytes.data()), m_bytes.size()};
    }
    // The bytes are those the read before gave.
    bool same() const { return m_same; }
    // Another program wrote the file while its bytes came in (its size or a
    // time moved).
    bool moved() const { return m_moved; }

private:
    fs::path m_store;
    std::string m_bytes;
    bool m_haveLast = false;
    bool m_same = false;
    bool m_moved = false;
};

void setOwnCardPlaceholders(CPersCardList& persList, CUnitCardList& unitList) {
    CPersCard* pers = persList.GetOwnCard();
    pers->SetField(PF_NAME, kProductName);
    pers->SetField(PF_CARD_ID, makeCardID(kProductName, 0, 0));
    pers->SetField(PF_EMAIL, contactField(kMakerEmail));
    CUnitCard* unit = unitList.GetOwnCard();
    unit->SetField(UF_NAME, kMakerName);
    unit->SetField(UF_CARD_ID, makeCardID(kMakerName, 0, 1));
    unit->SetField(UF_EMAIL, contactField(kMakerEmail));
}

void addSampleCards(CPersCardList& persList, CUnitCardList& unitList) {
    const std::string today = getDateText(0);
    CPersCard pers;
    pers.SetField(PF_NAME, kProductName);
    pers.SetField(PF_CARD_ID, makeCardID(kProductName, 0, 0));
    pers.SetField(PF_SEX, "1");
    pers.SetField(PF_COMPANY, kMakerName);
    pers.SetField(PF_POSITION, "产品顾问");
    pers.SetField(PF_EMAIL, contactField(kMakerEmail));
    pers.SetField(PF_IM, contactField(kMakerIM));
    pers.SetField(PF_WEBSITE, contactField(kMakerWeb));
    pers.SetField(PF_MODIFIED_DATE, today);
    pers.SetField(PF_ENTRY_DATE, today);
    persList.Add(pers, -1);

    CUnitCard unit;
    unit.SetField(UF_NAME, kMakerName);
    unit.SetField(UF_CARD_ID, makeCardID(kMakerName, 0, 1));
    unit.SetField(UF_EMAIL, contactField(kMakerEmail));
    unit.SetField(UF_IM, contactField(kMakerIM));
    unit.SetField(UF_WEBSITE, contactField(kMakerWeb));
    unit.SetField(UF_CONTACT, kProductName);
    unit.SetField(UF_MODIFIED_DATE, today);
    unit.SetField(UF_ENTRY_DATE, today);
    unitList.Add(unit, -1);
}

std::string headerErrorLine(HeaderCode code, const CCardFileHeader& h) {
    switch (code) {
    case HeaderCode::CannotOpen: return format("读取系统文件[%s]错误: 打开文件失败.", kStoreName);
    case HeaderCode::FileTooShort: return format("读取系统文件[%s]错误: 文件长度太短.", kStoreName);
    case HeaderCode::ShortRead48:
        return format("读取系统文件[%s]错误: 读取文件头失败(1.0文件格式).", kStoreName);
    case HeaderCode::ShortRead128:
        return format("读取系统文件[%s]错误: 读取文件头失败(2.0文件格式).", kStoreName);
    case HeaderCode::ShortRead1024:
        return format("读取系统文件[%s]错误: 读取文件头失败(3.0文件格式).", kStoreName);
    case HeaderCode::CannotReadFirstByte:
        return format("读取系统文件[%s]错误: 读取文件首字节失败.", kStoreName);
    case HeaderCode::BadVersion:
        return format("读取系统文件[%s]错误: 格式版本(v%d.%d)不支持.", kStoreName, h.majorVersion,
                      h.minorVersion);
    case HeaderCode::BadDataType:
        return format("读取系统文件[%s]错误: 数据类型(%d)不支持.", kStoreName, h.dataType);
    case HeaderCode::BadEncryptType:
        return format("读取系统文件[%s]错误: 加密类型(%d)不支持.", kStoreName, h.encryptType);
    case HeaderCode::BadFileType:
        return format("读取系统文件[%s]错误: 文件类型(%d)不支持.", kStoreName, h.fileType);
    case HeaderCode::BadFileLength: return format("读取系统文件[%s]错误: 长度错误.", kStoreName);
    case HeaderCode::BadCheckByte:
        return format("读取系统文件[%s]错误: 文件头完整性错误.", kStoreName);
    default:
        return format("读取系统文件[%s]错误: readFileHeader(.)=%d,未知错误.", kStoreName,
                      static_cast<int>(code));
    }
}

namespace {

// Copies a regular file through a temporary one, so that a copy cut short
// (a full disk) never stands under the new name. 0, or the errno.
int copyWholeFile(const fs::path& from, const fs::path& to) {
    RegularFile source(from);
    if (!source.isOpen())
        return source.error() != 0 ? source.error() : EINVAL;
    AtomicFile copy(to);
    if (!copy.isOpen())
        return copy.error();
    std::vector<unsigned char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(source.fd(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        if (!copy.write(buffer.data(), static_cast<size_t>(got)))
            return copy.error();
    }
    return copy.commit() ? 0 : copy.error();
}

} // namespace

StoreKeptAside keepStoreAside(const fs::path& store, bool mayRename) {
    StoreKeptAside result;
    struct stat here {};
    if (::lstat(store.c_str(), &here) != 0) {
        result.error = errno;
        return result;
    }
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    const std::string base = std::string("Velmoran_bad_") + stamp;
    fs::path aside;
    std::error_code ec;
    for (int n = 1; n < 100 && aside.empty(); ++n) {
        const fs::path name = store.parent_path() /
                              (n == 1 ? base + ".VD2" : base + "_" + std::to_string(n) + ".VD2");
        if (fs::symlink_status(name, ec).type() == fs::file_type::not_found)
            aside = name;
    }
    if (aside.empty()) {
        result.error = EEXIST;
        return result;
    }
    struct stat target {};
    if (::stat(store.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
        result.error = copyWholeFile(store, aside);
        if (result.error == 0) {
            result.path = aside;
            return result;
        }
        // A link stays where it is: the save goes on writing where it leads.
        if (!S_ISREG(here.st_mode) || !mayRename)
            return result;
    }
    // A pipe or a device is no file the save can replace, and a rename takes
    // no room on the disk.
    if (renameWholeFile(store, aside, ec)) {
        result.path = aside;
        result.error = 0;
    } else if (result.error == 0) {
        result.error = ec.value();
    }
    return result;
}

void CCardStoreSession::clearCollections() {
    m_persCards.RemoveAll();
    m_unitCards.RemoveAll();
    m_persCards.ResetOwnCard();
    m_unitCards.ResetOwnCard();
}

EditContext CCardStoreSession::editContext() const {
    EditContext context;
    context.photoFolder = m_paths.photoFolder;
    context.attachmentFolder = m_paths.attachFolder;
    context.settings = &m_settings;
    context.pers = &m_persCards;
    context.unit = &m_unitCards;
    return context;
}

int CCardStoreSession::Open(const std::function<void(QWidget*)>& frontWindow) {
    const auto setFront = [&](QWidget* window) {
        if (frontWindow)
            frontWindow(window);
    };
    CCardFileHeader& header = m_header;
    CAppSettings& settings = m_settings.settings;
    const fs::path& store = m_paths.storePath;
    // Saves that never ended (a kill, a crash) leave their temporary files.
    removeStaleWriteFiles(m_paths, processStartTime(), m_paths.dataFolder);
    // The store is read into empty collections, even when this is not the
    // first store this session has opened.
    clearCollections();
    m_keepStoreAtFirstWrite = false;
    m_recordReads = 0;

    bool setUp = false;
    std::error_code ec;
    if (fs::symlink_status(store, ec).type() == fs::file_type::not_found) {
        setUp = true;
    } else {
        HeaderReadResult headerRead = readFileHeader(header, store);
        // A file still being written (a copy, a sync) reads short or cut for
        // a moment: it is damaged only when it stays so.
        while (!headerRead.ok() && fs::is_regular_file(store, ec)) {
            StoreLook last = lookAt(store);
            CCardFileHeader settled;
            const StoreVerdict verdict = settleStore(headerFailure(headerRead), [&] {
                CCardFileHeader again;
                const HeaderReadResult read = readFileHeader(again, store);
                const StoreLook look = lookAt(store);
                const bool same = look == last;
                last = look;
                if (read.ok())
                    settled = again;
                return StoreRound{headerFailure(read), same};
            });
            if (verdict == StoreVerdict::Readable) {
                // The header that read: reading it once more could fail anew.
                header = settled;
                headerRead = HeaderReadResult(cardFileHeaderLength(settled.majorVersion));
                break;
            }
            if (verdict == StoreVerdict::Damaged)
                break;
            if (!askReadAgain(verdict))
                return 0;
            headerRead = readFileHeader(header, store);
        }
        if (!headerRead.ok()) {
            const bool regular = fs::is_regular_file(store, ec);
            if (!askStartOver(regular
                                  ? headerErrorLine(headerRead.code, header)
                                  : regularFileRefusal(RegularFileStatus::NotRegular, kStoreName)))
                return 0;
            setUp = true;
        } else {
            CLoginDlg login(format("欢迎使用[%s]", kProductName), nullptr, header);
            login.m_strUserName = settings.LoginName;
            login.m_nRemember = settings.rememberName;
            setFront(&login);
            const int answer = login.exec();
            setFront(nullptr);
            if (answer != QDialog::Accepted) {
                tip(kGoodbye);
                return 0;
            }
            settings.rememberName = login.m_nRemember;
            settings.LoginName = login.m_strUserName;

            HeaderCode headerCode = HeaderCode::Ok;
            const CardStoreReadResult result = readStoreAtStart(header, headerCode);
            // The user chose to quit rather than read it once more.
            if (result.code == ReadCode::ChangedWhileRead)
                return 0;
            const CardStoreReadReport& report = result.report;
            const int read = result.ok() ? result.value : result.number();
            if (headerCode != HeaderCode::Ok) {
                if (!askStartOver(headerErrorLine(headerCode, header)))
                    return 0;
                setUp = true;
            } else if (read < 0 || report.looksLikeWrongKey(read)) {
                // Records that do not decipher under the key mean a wrong
                // key: an empty store taken for success would be saved over
                // the real one.
                const std::string line = read < 0
                                             ? dataErrorLine(read)
                                             : format("读取系统文件[%s]错误: %d条名片记录无法解密.",
                                                      kStoreName, report.unreadable());
                if (!askStartOver(line))
                    return 0;
                setUp = true;
            } else {
                // Old stores and logins under a name with capitals were read
                // with another key; the next save uses the current rule.
                deriveSessionKey(header, login.m_strPassword);
                if (report.unreadable() > 0)
                    keepDamagedStore(report.unreadable(), read);
            }
        }
        // Starting over leaves the folder as it is: the old store is kept
        // aside only when the new one is first written.
        if (setUp)
            m_keepStoreAtFirstWrite = true;
    }

    if (setUp) {
        header = CCardFileHeader{};
        clearCollections();
        setOwnCardPlaceholders(m_persCards, m_unitCards);
        setVolumeSerialPath(m_paths.dataFolder);
        addSampleCards(m_persCards, m_unitCards);

        CNewUserDlg newUser(format("必须设置[%s]", kProductName), nullptr, header, m_persCards,
                            m_unitCards, editContext());
        newUser.m_strNote = std::string("  第1次运行本软件或系统文件Velmoran.VD2读取出错时,"
                                        "系统将弹出本窗口,并自动创建新系统文件Velmoran.VD2.\r\n") +
                            "  本地用户名和密码只用于对系统文件Velmoran.VD2进行安全加密保护,"
                            "与网络无关.";
        setFront(&newUser);
        const int answer = newUser.exec();
        setFront(nullptr);
        if (answer != QDialog::Accepted) {
            tip(kGoodbye);
            return 0;
        }
        settings.LoginName = newUser.m_strUserName;
    }
    return 1;
}

CardStoreReadResult CCardStoreSession::readStoreAtStart(CCardFileHeader& header,
                                                        HeaderCode& headerCode) {
    const CCardFileHeader login = header;
    StoreBytes bytes(m_paths.storePath);
    CardStoreReadResult result;
    int failure = readStoreCards(bytes, login, header, result, headerCode);
    while (failure != 0) {
        // A sync tool or a copy that writes the store meanwhile makes the
        // read fail or mix two versions: only a file that stays the same,
        // failing the same way, is damaged. A read that succeeds is the
        // store: it is never read once more, which another write could spoil.
        const StoreVerdict verdict = settleStore(failure, [&] {
            const int code = readStoreCards(bytes, login, header, result, headerCode);
            return StoreRound{code, bytes.same()};
        });
        if (verdict == StoreVerdict::Readable)
            break;
        if (verdict == StoreVerdict::Damaged) {
            clearCollections();
            return result;
        }
        if (!askReadAgain(verdict)) {
            clearCollections();
            return CardStoreReadResult(ReadCode::ChangedWhileRead);
        }
        failure = readStoreCards(bytes, login, header, result, headerCode);
    }
    return result;
}

int CCardStoreSession::readStoreCards(StoreBytes& bytes, const CCardFileHeader& login,
                                      CCardFileHeader& header, CardStoreReadResult& result,
                                      HeaderCode& headerCode) {
    clearCollections();
    const int number = m_recordReads++;
    const RegularFileStatus status = bytes.readAgain([&] {
        if (storeReadSeen)
            storeReadSeen(number);
    });
    if (status != RegularFileStatus::Ok) {
        result = CardStoreReadResult(status == RegularFileStatus::TooLarge ? ReadCode::NoBuffer
                                                                           : ReadCode::CannotOpen);
        return result.number();
    }
    // The header of these very bytes (another program may have written the
    // store anew since the login), under the user the login accepted. Bytes
    // whose header fails its checks are refused as they would be at a fresh
    // start, whenever they came: never read under the header the login saw.
    CCardFileHeader read = login;
    const HeaderReadResult headerRead = readFileHeader(read, bytes.bytes());
    headerCode = headerRead.ok() ? HeaderCode::Ok : headerRead.code;
    read.userTag = login.userTag;
    header = read;
    if (headerRead.ok())
        result = readFileData(m_persCards, m_unitCards, bytes.bytes(), header);
    else
        result = CardStoreReadResult(0);
    // Bytes that came in while another program wrote the file may be parts
    // of two versions of it; bytes the same as the read before are the
    // file's, whatever its times say.
    if (bytes.moved() && !bytes.same())
        return kChangedWhileRead;
    return headerRead.ok() ? readFailure(result) : static_cast<int>(headerRead.code);
}

CCardStoreSession::StoreVerdict
CCardStoreSession::settleStore(int failure, const std::function<StoreRound()>& readAgain) {
    StoreVerdict verdict = StoreVerdict::Damaged;
    m_settleReads = 1;
    const TaskResult ran = runBackgroundTask(
        nullptr, format("正在读取系统文件[%s],请稍候...", kStoreName), [&](TaskProgress& progress) {
            bool moved = false;
            std::uint64_t waited = 0, total = 0;
            for (const auto pause : storeReadPauses)
                total += static_cast<std::uint64_t>(pause.count());
            for (const auto pause : storeReadPauses) {
                const auto until = std::chrono::steady_clock::now() + pause;
                while (std::chrono::steady_clock::now() < until) {
                    if (!progress.advance(waited, total))
                        return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                waited += static_cast<std::uint64_t>(pause.count());
                const StoreRound round = readAgain();
                ++m_settleReads;
                if (round.failure == 0) {
                    verdict = StoreVerdict::Readable;
                    return;
                }
                // A read mixed from two versions fails its own way; the file
                // read next, unchanged, then fails as it is.
                if (!round.sameBytes || (round.failure != failure && failure != kChangedWhileRead))
                    moved = true;
                failure = round.failure;
            }
            verdict = moved ? StoreVerdict::BeingWritten : StoreVerdict::Damaged;
        });
    // A wait the user stopped proved nothing: the file is not called damaged,
    // nor written.
    return ran == TaskResult::Cancelled ? StoreVerdict::Stopped : verdict;
}

bool CCardStoreSession::askReadAgain(StoreVerdict verdict) const {
    const std::string why =
        verdict == StoreVerdict::Stopped
            ? format("读取系统文件[%s]时已停止等待(已读取%d次),该文件尚未读取成功.", kStoreName,
                     m_settleReads)
            : format("读取系统文件[%s]错误: 文件在读取时被其它程序改动(已读取%d次).", kStoreName,
                     m_settleReads) +
                  "\n请关闭正在改动该文件的程序(如同步或备份软件)后重试.";
    return showMessageBox(why + "\n1.再次读取该文件,请选择重试(R)." +
                              "\n2.需要退出本软件,请选择取消(C).",
                          "请选择", msgbox::Icon::Warning, msgbox::Buttons::RetryCancel,
                          msgbox::IdRetry) == msgbox::IdRetry;
}

void CCardStoreSession::keepDamagedStore(int unreadable, int loaded) {
    std::string text = format("系统文件[%s]中有%d条名片记录已损坏,无法读取;其余%d条名片已正常读取.",
                              kStoreName, unreadable, loaded);
    // The store stays in its place until the first save: a program killed
    // before it finds the store where it was at the next start.
    if (const StoreKeptAside kept = keepStoreAside(m_paths.storePath, false)) {
        text += format("\n损坏前的文件已原样保留为同一文件夹中的[%s].",
                       kept.path->filename().string().c_str());
    } else {
        text += "\n损坏前的文件将在第一次保存前改名保留.";
        m_keepStoreAtFirstWrite = true;
    }
    tip(text);
}

int CCardStoreSession::WriteTo(const fs::path& path) {
    const fs::path& store = m_paths.storePath;
    // Said once the write is done: where the old store went, or that it could
    // not be kept and is replaced.
    std::string aside;
    int notKept = 0;
    if (m_keepStoreAtFirstWrite && path == store) {
        std::error_code ec;
        if (fs::symlink_status(store, ec).type() == fs::file_type::not_found) {
            m_keepStoreAtFirstWrite = false;
        } else if (const StoreKeptAside kept = keepStoreAside(store)) {
            aside = format("原系统文件[%s]已改名保留为同一文件夹中的[%s].", kStoreName,
                           kept.path->filename().string().c_str());
            m_keepStoreAtFirstWrite = false;
        } else {
            // Keeping a file that can never be read again is worth less than
            // the cards of this run: the save goes on.
            notKept = kept.error != 0 ? kept.error : EIO;
        }
    }
    // A file error is told by the framework's box first; the callers'
    // messages follow it.
    CErrorBox errorBox;
    const CardStoreSaveOptions options{.errorReport = &errorBox};
    m_lastWrite = save2File(m_header, m_persCards, m_unitCards, path, options);
    m_lastWriteNote = aside;
    if (m_lastWrite.code == SaveCode::RecordTooLarge) {
        // One card the store cannot hold never holds back the others: it is
        // cut as an import cuts it, and the caller tells the user which, in
        // the way its moment allows (a box, a balloon).
        const std::vector<ShortenedCard> cut = shortenCardsToFitStore(m_persCards, m_unitCards);
        if (!cut.empty()) {
            m_lastWrite = save2File(m_header, m_persCards, m_unitCards, path, options);
            if (!m_lastWriteNote.empty())
                m_lastWriteNote += "\n";
            m_lastWriteNote += (path == store ? format("保存名片记录到系统文件[%s]:", kStoreName)
                                              : format("保存名片记录到备份文件[%s]:",
                                                       gbkFromPath(path.filename()).c_str())) +
                               shortenedCardsNote(cut, "保存");
        }
    }
    if (notKept != 0 && m_lastWrite.ok()) {
        // Told once, when it has happened; a failed save left the old file
        // where it was, and the next one tries to keep it again.
        const std::string reason = fileErrorText(notKept);
        const std::string told =
            format("原系统文件[%s]无法改名保留%s,已被本次保存的名片记录替换.", kStoreName,
                   reason.empty() ? "" : ("(" + reason + ")").c_str());
        m_lastWriteNote = m_lastWriteNote.empty() ? told : told + "\n" + m_lastWriteNote;
        m_keepStoreAtFirstWrite = false;
    }
    if (m_lastWrite.ok() && path == store) {
        // The store files every card under the folders of the tree now.
        m_settings.persFoldersInStore.RemoveAll();
        m_settings.unitFoldersInStore.RemoveAll();
    }
    return m_lastWrite.ok() ? m_lastWrite.value : m_lastWrite.number();
}

std::string CCardStoreSession::LastWriteFailure() const {
    if (m_lastWrite.ok())
        return {};
    if (m_lastWrite.code == SaveCode::RecordTooLarge)
        return format("%s[%s]的内容超过了单张名片的存储上限",
                      m_lastWrite.refusedCardKind == 1 ? "单位名片" : "个人名片",
                      m_lastWrite.refusedCardName.c_str());
    const int error = m_lastWrite.systemError;
    const std::string text = fileErrorText(error);
    return !text.empty() || error == 0 ? text : writeFailureCause(error);
}

int CCardStoreSession::Save(StoreSaveMoment moment) {
    for (;;) {
        const int result = WriteTo(m_paths.storePath);
        if (!m_lastWriteNote.empty())
            tip(m_lastWriteNote);
        if (result >= 0)
            return 1;
        // One card the store cannot hold blocks the whole save: say which.
        const std::string refused =
            result != static_cast<int>(SaveCode::RecordTooLarge)
                ? std::string()
                : format("\n%s[%s]的内容超过了单张名片的存储上限, "
                         "请缩短其中最长的文字(如备注)后再保存.",
                         m_lastWrite.refusedCardKind == 1 ? "单位名片" : "个人名片",
                         m_lastWrite.refusedCardName.c_str());
        const int error = m_lastWrite.systemError;
        // A full disk is no matter of another program or a read-only file.
        const bool diskFull = error == ENOSPC || error == EDQUOT;
        const std::string advice =
            diskFull ? std::string("\n磁盘空间不足,请先在该磁盘上腾出空间(如删除不需要的文件),"
                                   "再继续保存! 请慎重选择:") +
                           "\n1.已腾出磁盘空间,需要继续保存,请选择是(Y)."
                     : fileErrorLine(error) +
                           "\n请确认该文件没有被其它软件打开或其属性不是只读,建议确认后继续保存! "
                           "请慎重选择:" +
                           "\n1.已确认该文件没有被其它软件打开,且其属性不是只读,需要继续保存,"
                           "请选择是(Y).";
        const char* const giveUp =
            moment == StoreSaveMoment::AtExit
                ? "\n2.需要退出本软件(本次修改或新增的名片数据将会丢失),请选择否(N)"
                : "\n2.暂不保存,继续使用本软件(本次修改或新增的名片数据尚未保存,"
                  "请稍后再次保存),请选择否(N)";
        const std::string text =
            format("保存名片记录到系统文件[%s]错误: save2File(.)=%d.", kStoreName, result) +
            refused + advice + giveUp;
        if (showMessageBox(text, "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
                           msgbox::IdNo) != msgbox::IdYes)
            return result;
    }
}

int CCardStoreSession::ChangeUser(QWidget* parent) {
    CAppSettings& settings = m_settings.settings;
    CChangeUserDlg dialog("修改本地用户名/密码", parent, m_header);
    dialog.m_strUserName = settings.LoginName;
    dialog.m_strNote =
        std::string("本地用户名和本地密码只用于对系统文件Velmoran.VD2进行安全加密保护,"
                    "与网络无关.") +
        "请妥善保管本地用户名和本地密码,如丢失所有名片将会无法打开!!!";
    const CCardFileHeader before = m_header;
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    // The store is written under the new password at once, so that the
    // success below is true on disk; a crash must not bring the old one back.
    if (Save(StoreSaveMoment::WhileRunning) < 0) {
        m_header = before;
        showMessageBox("修改本地用户名或本地密码失败: 无法保存到系统文件Velmoran.VD2,"
                       "仍使用原本地用户名和本地密码.",
                       LoadResString(AFX_IDS_APP_TITLE), msgbox::Icon::Warning, msgbox::Buttons::Ok,
                       0, parent);
        return 0;
    }
    settings.LoginName = dialog.m_strUserName;
    // The login offers this name next time.
    SaveSettings();
    showMessageBox("修改本地用户名或本地密码成功!", LoadResString(AFX_IDS_APP_TITLE),
                   msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, parent);
    return 1;
}

int CCardStoreSession::LoadSettings() {
    LoadSettingsFiles(m_settings, m_paths.settingsPath, m_paths.defaultsPath);
    // A settings file that is no file (a FIFO, a device) or far too large
    // was not read: the defaults stand in, and the file is never written.
    const std::pair<const fs::path*, const char*> files[] = {
        {&m_paths.settingsPath, "本次运行使用默认设置,设置的修改不会保存,该文件保持不变."},
        {&m_paths.defaultsPath, "本次运行使用内置的默认值."},
    };
    for (const auto& [path, instead] : files)
        if (const RegularFileStatus status = profile::fileStatus(*path);
            status != RegularFileStatus::Ok) {
            showMessageBox(regularFileRefusal(status, gbkFromPath(*path), profile::kMaxFileBytes) +
                               "\r\n" + instead,
                           LoadResString(AFX_IDS_APP_TITLE), msgbox::Icon::Warning);
        }
    return 1;
}

std::string writeFailureCause(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return "磁盘空间不足";
    case EROFS: return "磁盘只读";
    case EACCES:
    case EPERM: return "没有写入权限";
    default: return "错误码" + std::to_string(error);
    }
}

int CCardStoreSession::SaveSettings() {
    return saveSettingsAsking(
        [this] { return SaveSettingsFile(m_settings, m_paths.settingsPath); });
}

int CCardStoreSession::SaveFolderSettings(unsigned sections) {
    return saveSettingsAsking([this, sections] {
        return SaveFolderSections(m_settings, m_paths.settingsPath, sections);
    });
}

int CCardStoreSession::saveSettingsAsking(const std::function<SettingsSaveResult()>& save) {
    // The start told the user the settings file is refused; it stays as it is.
    if (profile::fileStatus(m_paths.settingsPath) != RegularFileStatus::Ok)
        return static_cast<int>(SettingsCode::WriteFailed);
    for (;;) {
        const SettingsSaveResult saved = save();
        if (saved.ok())
            return 1;
        const int result = saved.number();
        const std::string text =
            format("保存系统设置到文件[%s]错误(%s): SaveSettings(.)=%d.",
                   gbkFromPath(m_paths.settingsPath).c_str(),
                   writeFailureCause(saved.error).c_str(), result) +
            "\n分类名称、可选项、地区、文件夹等设置的修改尚未保存." +
            "\n请确认磁盘空间充足,该文件没有被其它软件打开且其属性不是只读! 请慎重选择:" +
            "\n1.已确认,需要继续保存,请选择是(Y)." +
            "\n2.暂不保存(退出本软件后未保存的设置修改将会丢失),请选择否(N).";
        if (showMessageBox(text, "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
                           msgbox::IdNo) != msgbox::IdYes)
            return result;
    }
}

void CCardStoreSession::ResetState() {
    ResetSettingsState(m_settings);
    m_header = CCardFileHeader{};
}
