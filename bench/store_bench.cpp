// Save and load figures of the card store on 100,000 realistic cards, against
// the time TripleDesCBC alone needs on one core to decipher the same records.
#include "Pallix/src/Crypt.h"
#include "bench/BenchProcess.h"
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/StoreKeys.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "欧阳"};
const char* const kGiven[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊",   "军",
                              "洋", "勇", "艳", "杰",   "娟", "涛", "明", "超", "秀兰", "霞"};
const char* const kCities[] = {"北京", "上海", "广州", "深圳", "杭州", "成都", "武汉", "南京"};
const char* const kTrades[] = {"贸易", "科技", "实业", "投资", "物流", "电子", "建设", "文化"};
const char* const kPositions[] = {"总经理", "销售经理", "工程师", "财务总监", "采购主管", "助理"};
const char* const kRelations[] = {"同事", "客户", "朋友", "同学", "上司", "供应商"};

// Builds plausible personal and company cards from one fixed-seed random engine, so each run and
// the child process in main make the same cards in the same order, and file sizes stay comparable
// from run to run.
class CardMaker {
public:
    // Picks one entry of the table with a single draw reduced modulo n; the template overload
    // below deduces n from the array, so call sites pass only the table.
    std::string pick(const char* const* table, size_t n) { return table[m_rng() % n]; }
    template <size_t N>
    std::string pick(const char* const (&table)[N]) {
        return pick(table, N);
    }
    // Each digit comes from its own draw, so digits(6) gives a six-character string such as a
    // postcode, and the result may start with zero.
    std::string digits(int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('0' + m_rng() % 10);
        return s;
    }
    // A surname followed by one entry of kGiven, and a second one on odd draws; because some
    // entries are two characters, a name runs from two to six characters.
    std::string name() {
        return pick(kSurnames) + pick(kGiven) + (m_rng() % 2 ? pick(kGiven) : "");
    }
    std::string company() { return pick(kCities) + pick(kGiven) + pick(kTrades) + "有限公司"; }
    // Gives "LD", the kind character, then five characters drawn from the 62 letters and digits;
    // person() passes '-' and company(int) passes '=', and the relations field of a personal card
    // carries one id of each kind.
    std::string id(char kind) {
        static const char a[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::string s = "LD";
        s += kind;
        for (int i = 0; i < 5; ++i)
            s += a[m_rng() % 62];
        return s;
    }
    // One to four sentences, each with a random four-digit year, a city and a trade, so note
    // lengths vary from card to card.
    std::string notes() {
        std::string s;
        const int sentences = 1 + static_cast<int>(m_rng() % 4);
        for (int i = 0; i < sentences; ++i)
            s += "于" + digits(4) + "年在" + pick(kCities) + "的展会上认识,谈过" + pick(kTrades) +
                 "方面的合作。";
        return s;
    }

    // Most contact fields hold two values separated by a space. PF_HIS_RELATIONS joins two
    // relations with the markers "~$}", " $}" and " $#": one to a newly drawn person, one to a new
    // company, each with its own id.
    CPersCard person() {
        CPersCard c;
        c.SetField(PF_NAME, name());
        c.SetField(PF_COMPANY, company());
        c.SetField(PF_DEPARTMENT, "市场部");
        c.SetField(PF_POSITION, pick(kPositions));
        c.SetField(PF_CARD_ADDRESS, pick(kCities) + "市" + pick(kGiven) + "路" + digits(3) + "号");
        c.SetField(PF_CARD_POSTCODE, digits(6));
        c.SetField(PF_PHONE, "010-" + digits(8) + " 010-" + digits(8));
        c.SetField(PF_FAX, "010-" + digits(8));
        c.SetField(PF_MOBILE, "13" + digits(9) + " 15" + digits(9));
        c.SetField(PF_EMAIL,
                   "user" + digits(5) + "@mail.example.cn work" + digits(4) + "@corp.example.com");
        c.SetField(PF_IM, "QQ =" + digits(9) + " MSN =u" + digits(6) + "@live.example");
        c.SetField(PF_SEX, m_rng() % 2 ? "1" : "2");
        c.SetField(PF_MY_RELATION, pick(kRelations) + " ;" + pick(kRelations));
        c.SetField(PF_HIS_RELATIONS, "~$}" + pick(kRelations) + " $#" + name() + " $#个人 $# $#" +
                                         id('-') + " $}" + pick(kRelations) + " $#" + company() +
                                         " $#单位 $# $#" + id('='));
        c.SetField(PF_BIRTHDAY, "19" + digits(2) + "-0" + std::to_string(1 + m_rng() % 9) + "-1" +
                                    std::to_string(m_rng() % 10));
        c.SetField(PF_COUNTRY, "中国");
        c.SetField(PF_CITY, pick(kCities));
        c.SetField(PF_HOME_ADDRESS, pick(kCities) + "市" + pick(kGiven) + "小区" + digits(2) +
                                        "栋" + digits(3) + "室");
        c.SetField(PF_NOTES, notes());
        c.SetField(PF_MODIFIED_DATE, "20110325");
        c.SetField(PF_ENTRY_DATE, "20110301");
        c.SetField(PF_SOURCE, "1");
        c.SetField(PF_FOLDER, "客户.重要");
        c.SetField(PF_CARD_ID, id('-'));
        return c;
    }

    // UF_BUSINESS and UF_NOTES each take their own notes() draw, so the two texts differ.
    CUnitCard company(int) {
        CUnitCard c;
        c.SetField(UF_NAME, company());
        c.SetField(UF_SHORT_NAME, pick(kCities) + pick(kTrades));
        c.SetField(UF_ADDRESS, pick(kCities) + "市" + pick(kGiven) + "路" + digits(3) + "号");
        c.SetField(UF_PHONE, "021-" + digits(8) + " 021-" + digits(8));
        c.SetField(UF_EMAIL, "info" + digits(3) + "@corp.example.com");
        c.SetField(UF_WEBSITE, "http://www.corp" + digits(4) + ".example.com");
        c.SetField(UF_CONTACT, name());
        c.SetField(UF_MOBILE, "13" + digits(9));
        c.SetField(UF_MY_RELATION, pick(kRelations));
        c.SetField(UF_BUSINESS, notes());
        c.SetField(UF_NOTES, notes());
        c.SetField(UF_ENTRY_DATE, "20110301");
        c.SetField(UF_CARD_ID, id('='));
        return c;
    }

private:
    std::mt19937 m_rng{20110325};
};

using benchprocess::resetPeak;
using benchprocess::statusKb;

// Resident memory in kB taken from statusKb before and after readFileData, and its high-water mark
// after a resetPeak just before the load.
struct LoadFigures {
    int loaded;
    int pers;
    int units;
    long rssBefore;
    long rssAfter;
    long rssPeak;
};

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Reads the given POSIX clock in seconds; Timing passes the process clock, which counts all
// threads, and the calling thread's clock.
double cpuSeconds(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Wall time and processor time of one step. On a shared machine the wall
// time says little; the processor time tells what the step would take on
// idle cores: the calling thread's share cannot overlap with itself, the
// rest spreads over the cores.
class Timing {
public:
    // start() must come before stop(): stop() subtracts the three baselines taken here.
    void start() {
        m_wall = Clock::now();
        m_all = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        m_caller = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    }
    void stop() {
        wall = seconds(m_wall);
        cpuAll = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - m_all;
        cpuCaller = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - m_caller;
    }
    // For example, with 0.4 s on the caller, 2.0 s in all and 8 cores this gives max(0.4, 0.25) =
    // 0.4 s; a core count of 0 counts as 1.
    double idleBound(unsigned cores) const {
        return std::max(cpuCaller, cpuAll / std::max(1u, cores));
    }

    // The child process writes a whole Timing into the pipe byte for byte and the parent reads it
    // back, so the class must keep only plain members.
    double wall = 0;
    double cpuAll = 0;
    double cpuCaller = 0;

private:
    Clock::time_point m_wall;
    double m_all = 0;
    double m_caller = 0;
};

// Deciphers every record of the file one after the other on this thread.
Timing singleCoreDecipher(const fs::path& path, const CCardFileHeader& header) {
    // The whole file is read into memory before timing starts, so disk reads stay out of the
    // figure.
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // The data key is the two 8-byte halves of sessionDataKey, each deciphered with the session
    // key.
    unsigned char dataKey[16];
    for (int i = 0; i < 2; ++i)
        TripleDesBlock(kDesDecipher, header.sessionDataKey.data() + 8 * i, header.sessionKey.data(),
                       dataKey + 8 * i);
    // Record lengths come from two bytes, so no record exceeds 65,535 bytes and this buffer takes
    // any body.
    std::vector<unsigned char> plain(70000);
    Timing timing;
    timing.start();
    // Each record starts with a 4-byte head: bytes 1 and 2 give the record's whole length
    // big-endian, head included. The record key is the data key XORed with the head bytes,
    // repeating every four. For example, a head of 00 01 2C gives a length of 300, so 296 bytes
    // are deciphered and the next record starts 300 bytes further on.
    size_t at = kCardFileHeaderSize;
    while (at + 4 <= file.size()) {
        const unsigned char* head = file.data() + at;
        const int length = (head[1] << 8) | head[2];
        unsigned char key[16];
        for (int j = 0; j < 16; ++j)
            key[j] = static_cast<unsigned char>(dataKey[j] ^ head[j % 4]);
        TripleDesCBC(kDesDecipher, storekeys::kRecordIv, head + 4, length - 4, key, plain.data(),
                     static_cast<int>(plain.size()));
        at += static_cast<size_t>(length);
    }
    timing.stop();
    return timing;
}

} // namespace

int main(int argc, char** argv) {
    const int cards = argc > 1 ? std::atoi(argv[1]) : 100000;
    // A folder of its own: several developers may run the benchmark at once.
    std::string dirName = (fs::temp_directory_path() / "velmoran_store_bench_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder, hence the writable buffer of
    // dirName.
    if (!::mkdtemp(dirName.data()))
        return 1;
    const fs::path dir = dirName;
    // Removes the folder on every return from main after this point, ignoring errors; the child
    // leaves through _exit, so only the parent removes it.
    struct RemoveAtEnd {
        fs::path dir;
        ~RemoveAtEnd() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } removeAtEnd{dir};
    const fs::path path = dir / "Velmoran.VD2";

    // The header gets the same tags and session key a real file would; the session key derives
    // from the password and the first four bytes of the user tag.
    CCardFileHeader header;
    initFileHeader(header);
    makeUserTag(header.userTag.data(), "bench", 5);
    makePasswordTag(header.passwordTag.data(), "password", 8);
    makeSessionKey(header.sessionKey.data(), "password", 8, header.userTag.data(), 4);
    makeFileID(header.fileID.data());

    // The cards are made and saved in a child process, so that the memory they
    // took cannot hide the load's own growth here.
    int channel[2];
    // The pipe carries the child's save Timing back to the parent.
    if (::pipe(channel) != 0)
        return 1;
    const pid_t child = ::fork();
    // Every fifth card (i % 5 == 4) is a company card, so 100,000 cards give 80,000 personal and
    // 20,000 company cards.
    if (child == 0) {
        ::close(channel[0]);
        CPersCardList pers;
        CUnitCardList units;
        CardMaker maker;
        for (int i = 0; i < cards; ++i) {
            if (i % 5 == 4)
                units.Add(maker.company(i), -1);
            else
                pers.Add(maker.person(), -1);
        }
        Timing saved;
        saved.start();
        const bool written = save2File(header, pers, units, path).ok();
        saved.stop();
        // A negative wall time tells the parent that save2File failed.
        if (!written)
            saved.wall = -1;
        // _exit skips destructors and atexit handlers, so the child neither removes the folder nor
        // flushes a copy of the parent's output.
        const ssize_t n = ::write(channel[1], &saved, sizeof saved);
        ::_exit(n == sizeof saved ? 0 : 1);
    }
    ::close(channel[1]);
    Timing save;
    // Preset to -1 so that a short or empty read also counts as a failed save.
    save.wall = -1;
    const ssize_t got = ::read(channel[0], &save, sizeof save);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got != sizeof save || save.wall < 0) {
        std::fprintf(stderr, "save2File failed\n");
        return 1;
    }

    CCardFileHeader read = header;
    if (!readFileHeader(read, path).ok()) {
        std::fprintf(stderr, "readFileHeader failed\n");
        return 1;
    }
    // The session key comes from the header built above, the one the save used.
    read.sessionKey = header.sessionKey;
    // The peak then measures the load alone.
    resetPeak();
    LoadFigures load{};
    load.rssBefore = statusKb("VmRSS:");
    CPersCardList pers;
    CUnitCardList units;
    Timing loadTiming;
    loadTiming.start();
    // The value of readFileData is the number of cards read, which must equal the number saved.
    load.loaded = readFileData(pers, units, path, read).value;
    loadTiming.stop();
    load.rssAfter = statusKb("VmRSS:");
    load.rssPeak = statusKb("VmHWM:");
    load.pers = pers.GetCount();
    load.units = units.GetCount();
    if (load.loaded != cards) {
        std::fprintf(stderr, "readFileData gave %d of %d cards\n", load.loaded, cards);
        return 1;
    }

    // The decipher baseline uses the header read back, with the same keys and records the load
    // used.
    const Timing decipher = singleCoreDecipher(path, read);
    // What Add of the same cards takes on one thread (copy, search key,
    // trimming): the reader does that work on its workers and only hands
    // the finished cards over, so its time can fall below this.
    double addSeconds = 0;
    {
        CPersCardList pers2;
        CUnitCardList units2;
        const auto addStart = Clock::now();
        for (int i = 0; i < pers.GetCount(); ++i)
            pers2.Add(*pers.GetAt(i), -1);
        for (int i = 0; i < units.GetCount(); ++i)
            units2.Add(*units.GetAt(i), -1);
        addSeconds = seconds(addStart);
    }
    const double fileMb = static_cast<double>(fs::file_size(path)) / 1e6;
    // The peak growth covers everything the load held at once; the growth left after the load is
    // the cards themselves, and the difference is the reader's own transient memory.
    const double peakMb = (load.rssPeak - load.rssBefore) / 1000.0;
    const double cardsMb = (load.rssAfter - load.rssBefore) / 1000.0;
    // hardware_concurrency may return 0; idleBound treats that as one core.
    const unsigned cores = std::thread::hardware_concurrency();
    std::printf("cards: %d (%d personal, %d company), %u cores\n", load.loaded, load.pers,
                load.units, cores);
    std::printf("file: %.1f MB\n", fileMb);
    std::printf("save: %.3f s\n", save.wall);
    std::printf("load: %.3f s\n", loadTiming.wall);
    std::printf("TripleDesCBC decipher, one core: %.3f s\n", decipher.wall);
    // Load and save each take at most this share of deciphering the file on one core.
    constexpr double kGoal = 0.15;
    const auto ratioLine = [&](const char* name, double ratio) {
        std::printf("ratio %s / decipher: %.2f (goal <= %.2f) %s\n", name, ratio, kGoal,
                    ratio <= kGoal ? "ok" : "OVER");
    };
    // For example, a decipher time of 2.0 s and a load of 0.25 s give 0.125, under the 0.15 goal.
    ratioLine("load", loadTiming.wall / decipher.wall);
    ratioLine("save", save.wall / decipher.wall);
    // The same from processor time, which other work on the machine hardly changes.
    const auto cpuLine = [&](const char* name, const Timing& t) {
        std::printf("%s processor time: %.3f s on all threads, %.3f s on the calling thread; "
                    "on %u idle cores at best %.3f s, ratio %.2f\n",
                    name, t.cpuAll, t.cpuCaller, cores, t.idleBound(cores),
                    t.idleBound(cores) / decipher.cpuCaller);
    };
    std::printf("decipher processor time: %.3f s\n", decipher.cpuCaller);
    cpuLine("save", save);
    cpuLine("load", loadTiming);
    std::printf("Add of the same cards on one thread, for comparison: %.3f s\n", addSeconds);
    std::printf("peak RSS growth during load: %.1f MB (%.2f x file, goal <= 2.00)\n", peakMb,
                peakMb / fileMb);
    std::printf("  the loaded cards themselves: %.1f MB (%.2f x file)\n", cardsMb,
                cardsMb / fileMb);
    std::printf("  the reader's own peak above them: %.1f MB (%.2f x file)\n", peakMb - cardsMb,
                (peakMb - cardsMb) / fileMb);
    return 0;
}
