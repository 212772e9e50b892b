// Start-up and exit of the program over hostile settings files: each shape of
// damage a file under 1 MB can carry (counts of a billion, lists of tens of
// thousands, names repeated on every level of the three-level form, a single
// huge line, thousands of sections). Each shape runs in a child process of its
// own, which starts the application (settings, single instance, main window;
// the login is skipped), exits it (saving the settings) and reports its times
// and peak memory. The goal: under 2 s and under 200 MB for every shape.
#include "app/MainApp.h"
#include "platform/qt/MessageBox.h"

#include <QApplication>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 999,800 bytes, the most any generated file may hold.
constexpr size_t kLimit = 1000 * 1000 - 200; // every file stays under 1 MB

// A named generator that returns the whole text of one settings file.
struct Shape {
    const char* name;
    std::function<std::string()> make;
};

// One key=value line, ended with CR LF.
std::string line(const std::string& key, const std::string& value) {
    return key + "=" + value + "\r\n";
}

// Appends lines from next(i) until the file would pass the limit.
std::string fill(std::string text, const std::function<std::string(int)>& next) {
    // next gets i = 1, 2, 3 and so on; the line that would cross kLimit is dropped and the text
    // returned, so each line must be nonempty or the loop never ends.
    for (int i = 1;; ++i) {
        std::string l = next(i);
        if (text.size() + l.size() > kLimit)
            return text;
        text += l;
    }
}

// Value-list sections; the first shape gives each one a count of 999,999,999.
const char* const kLists[] = {
    "Relation2Own",  "Relation2Other", "Relation2Unit",  "PersCatalog",    "UnitCatalog",
    "UnitKind",      "UnitCustomType", "FindTextList",   "SMSKeyword",     "MsgType",
    "PersMyClass",   "PersInterest",   "PersMyClassEx1", "PersMyClassEx2", "PersMyClassEx3",
    "UnitBuy",       "UnitSale",       "UnitMyClass",    "UnitMyClassEx1", "UnitMyClassEx2",
    "UnitMyClassEx3"};

// K names on each level of the three-level form, every one the same name.
std::string repeatedTree(const char* section, const char* p1, const char* p2, const char* p3,
                         size_t bytes) {
    // Splits the bytes over the three levels at about 26 bytes a line; with kLimit that gives
    // 999,800 / 3 / 26 = 12,817 names a level.
    const int k = static_cast<int>(bytes / 3 / 26);
    std::string t =
        std::string("[") + section + "]\r\n" + line(std::string(p1) + "Count", std::to_string(k));
    // The first level alternates "a" and "A", names that differ only in case; every second- and
    // third-level entry hangs under "a" and "a.b".
    for (int i = 1; i <= k; ++i)
        t += line(std::string(p1) + "Value" + std::to_string(i), i % 2 ? "a" : "A");
    t += line(std::string(p2) + "Count.a", std::to_string(k));
    for (int i = 1; i <= k; ++i)
        t += line(std::string(p2) + "Value" + std::to_string(i) + ".a", "b");
    t += line(std::string(p3) + "Count.a.b", std::to_string(k));
    for (int i = 1; i <= k; ++i)
        t += line(std::string(p3) + "Value" + std::to_string(i) + ".a.b", "c" + std::to_string(i));
    return t;
}

std::vector<Shape> shapes() {
    return {
        {"counts of a billion",
         [] {
             std::string t;
             for (const char* s : kLists)
                 t += std::string("[") + s + "]\r\nCount=999999999\r\nValue999999999=z\r\n";
             for (const char* s : {"PersFolder", "UnitFolder", "SMSFolder"})
                 t += std::string("[") + s + "]\r\nCount=2147483647\r\nValue2147483647=z\r\n";
             t += "[Country_Province_City]\r\nCountryCount=999999999\r\nCountryValue999999999=a\r\n"
                  "ProvinceCount.a=999999999\r\nProvinceValue999999999.a=b\r\n"
                  "CityCount.a.b=999999999\r\nCityValue999999999.a.b=c\r\n";
             return t;
         }},
        {"one value list of 60,000",
         [] {
             // The count claims 999,999,999 entries while the file itself holds only as many
             // values as fit under the limit.
             return fill("[PersCatalog]\r\nCount=999999999\r\n", [](int i) {
                 return line("Value" + std::to_string(i), "分类" + std::to_string(i));
             });
         }},
        {"flat folder list of 50,000",
         [] {
             return fill("[PersFolder]\r\nCount=999999999\r\n", [](int i) {
                 return line("Value" + std::to_string(i), "F" + std::to_string(i));
             });
         }},
        {"old folder form, names repeated",
         [] { return repeatedTree("PersFolder", "Root", "Parent", "Son", kLimit); }},
        {"region tree, names repeated",
         [] {
             return repeatedTree("Country_Province_City", "Country", "Province", "City", kLimit);
         }},
        {"region tree, 20,000 distinct pairs",
         [] {
             std::string t = "[Country_Province_City]\r\nCountryCount=200\r\n";
             for (int i = 1; i <= 200; ++i)
                 t += line("CountryValue" + std::to_string(i), "C" + std::to_string(i));
             return fill(t, [](int i) {
                 // i = 1 to 200 gives P1 under C1 to C200, i = 201 gives P2 under C1, and so on;
                 // each step writes a province count, one province and one city.
                 const int c = (i - 1) % 200 + 1, p = (i - 1) / 200 + 1;
                 const std::string cn = "C" + std::to_string(c), pn = "P" + std::to_string(p);
                 return line("ProvinceCount." + cn, "999") +
                        line("ProvinceValue" + std::to_string(p) + "." + cn, pn) +
                        line("CityCount." + cn + "." + pn, "1") +
                        line("CityValue1." + cn + "." + pn, "x");
             });
         }},
        {"the same key 70,000 times",
         [] {
             // Count=1, then Value1 repeated until the limit.
             return fill("[UnitCatalog]\r\nCount=1\r\n", [](int) { return line("Value1", "v"); });
         }},
        {"60,000 sections",
         [] { return fill("", [](int i) { return "[S" + std::to_string(i) + "]\r\nk=v\r\n"; }); }},
        {"one line of 1 MB",
         [] { return "[General]\r\nLoginName=" + std::string(kLimit - 40, 'x') + "\r\n"; }},
        {"70,000 keys in [General]",
         [] {
             return fill("[General]\r\n", [](int i) { return line("K" + std::to_string(i), "1"); });
         }},
    };
}

// Logs in without a store: start-up needs no login dialog.
class BenchApp : public CMainApp {
public:
    BenchApp(int& argc, char** argv) : CMainApp(argc, argv) {}
    // Marks the application as logged in and reports success without opening any store, and
    // SaveCardStore reports success without saving one.
    int OpenCardStore() override {
        m_loggedIn = 1;
        return 1;
    }
    int SaveCardStore(StoreSaveMoment) override { return 1; }
};

// Returns VmHWM, the peak resident size in kB, from /proc/self/status, skipping the rest of each
// line whose first word is another key; returns 0 when the key is absent.
long peakKb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmHWM:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 16, '\n');
    }
    return 0;
}

// The child: one start and exit over the data folder in VELMORAN_DATA_DIR.
int runChild(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const auto ms = [](clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    // Qt's test mode sends its standard locations to test folders for this child.
    QStandardPaths::setTestModeEnabled(true);
    int boxes = 0;
    // Every message box is answered at once with its default button and counted, so no box waits
    // for input; the count is the sixth figure printed.
    msgbox::setResponder([&](const msgbox::Call& call) {
        ++boxes;
        return call.defaultButton;
    });
    const long before = peakKb();
    const auto t0 = clock::now();
    BenchApp app(argc, argv);
    const int started = app.InitInstance();
    const auto t1 = clock::now();
    app.ExitInstance();
    const auto t2 = clock::now();
    // Prints six space-separated figures in the order the parent's sscanf reads them.
    std::printf("%d %.0f %.0f %ld %ld %d\n", started, ms(t1 - t0), ms(t2 - t1), before, peakKb(),
                boxes);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The same program runs again with --child to do one measurement.
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    // An overwrite flag of 0 keeps any platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char tmpl[] = "/tmp/vmhostile.XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    const fs::path root(tmpl);
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so the children's settings land
    // there.
    setenv("HOME", tmpl, 1);
    setenv("XDG_CONFIG_HOME", (root / ".config").c_str(), 1);

    std::printf("%-36s %9s %9s %9s %9s %8s\n", "settings file", "bytes", "start ms", "exit ms",
                "peak MB", "verdict");
    bool allGood = true;
    int n = 0;
    for (const Shape& shape : shapes()) {
        // Each shape gets its own data folder, shape1, shape2 and so on, named through
        // VELMORAN_DATA_DIR for the child.
        const fs::path folder = root / ("shape" + std::to_string(++n));
        fs::create_directories(folder);
        const std::string text = shape.make();
        std::ofstream(folder / "Velmoran.INI", std::ios::binary) << text;
        setenv("VELMORAN_DATA_DIR", folder.c_str(), 1);

        int fds[2];
        if (pipe(fds) != 0)
            return 1;
        const pid_t pid = fork();
        if (pid == 0) {
            // The child's standard output goes into the pipe, where the parent reads the six
            // figures.
            dup2(fds[1], 1);
            close(fds[0]);
            // Qt's platform notes would break up the table.
            if (freopen("/dev/null", "w", stderr) == nullptr)
                _exit(126);
            char child[] = "--child";
            char* args[] = {argv[0], child, nullptr};
            // Running /proc/self/exe starts this program afresh, so each application starts in a
            // new process; if execv returns, the child exits with 127.
            execv("/proc/self/exe", args);
            _exit(127);
        }
        // The parent closes its own write end first, so read sees end of file once the child
        // exits.
        close(fds[1]);
        std::string out;
        char buf[256];
        for (ssize_t r; (r = read(fds[0], buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<size_t>(r));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        int started = 0, boxes = 0;
        double startMs = 0, exitMs = 0;
        long base = 0, peak = 0;
        // parsed holds only when all six figures were read.
        const bool parsed = std::sscanf(out.c_str(), "%d %lf %lf %ld %ld %d", &started, &startMs,
                                        &exitMs, &base, &peak, &boxes) == 6;
        // A shape is good when it parsed, InitInstance returned 1, start-up took under 2,000 ms
        // and the peak stayed under 200 × 1024 kB.
        const bool good = parsed && started == 1 && startMs < 2000 && peak < 200 * 1024;
        allGood = allGood && good;
        std::printf("%-36s %9zu %9.0f %9.0f %9.1f %8s\n", shape.name, text.size(), startMs, exitMs,
                    peak / 1024.0, good ? "ok" : "OVER");
    }
    // The whole temporary tree, with every shape's folder, is removed before the summary.
    fs::remove_all(root);
    std::printf("goal: start under 2000 ms and peak under 200 MB for every file: %s\n",
                allGood ? "met" : "NOT MET");
    // The exit status is 0 only when every shape met the goal.
    return allGood ? 0 : 1;
}
