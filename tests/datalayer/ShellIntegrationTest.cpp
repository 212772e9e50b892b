#include "platform/ShellIntegration.h"
#include "tests/support/Deadline.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A home of the test's own: HOME points into a temporary folder and the XDG
// variables are unset, so every entry lands under it.
class ShellIntegration : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DESKTOP_DIR"}) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("HOME", m_home.path().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DESKTOP_DIR");
        m_oldRunner =
            shell::setToolRunner([this](const std::string& tool, const std::vector<std::string>&) {
                m_tools.push_back(tool);
            });
        m_target.program = m_home / "opt/my cards/velmoran";
        m_target.dataFolder = m_home / "opt/my cards";
    }
    void TearDown() override {
        shell::setToolRunner(m_oldRunner);
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    fs::path at(const char* relative) const { return m_home / relative; }

    TempDir m_home;
    shell::Target m_target;
    std::vector<std::string> m_tools;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
    shell::ToolRunner m_oldRunner;
};

TEST(ShellExec, QuotesAndEscapesAsTheDesktopEntryRulesAsk) {
    struct Case {
        std::vector<std::string> args;
        std::string exec;
    } cases[] = {
        {{"/usr/bin/velmoran"}, "/usr/bin/velmoran"},
        {{"/opt/my cards/velmoran", "-va"}, "\"/opt/my cards/velmoran\" -va"},
        // Inside quotes $ " ` \ take a backslash; the string value doubles it.
        {{"/opt/a$b/v"}, "\"/opt/a\\\\$b/v\""},
        {{"/opt/say \"hi\"/v"}, "\"/opt/say \\\\\"hi\\\\\"/v\""},
        {{"/opt/back\\slash/v"}, "\"/opt/back\\\\\\\\slash/v\""},
        {{"/opt/100%/v"}, "/opt/100%%/v"},
        // Paths are UTF-8 on disk (the literals here would be GBK).
        {{"/opt/\xE5\x90\x8D\xE7\x89\x87/v"}, "/opt/\xE5\x90\x8D\xE7\x89\x87/v"},
        {{"/opt/line\nbreak/v"}, ""},
        {{"/opt/\xB0\xA1/v"}, ""}, // GBK bytes are no UTF-8
        {{""}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.exec, shell::execLine(c.args)) << c.args.front();
}

// A store in a folder of its own (VELMORAN_DATA_DIR) is the one every
// launcher opens again: the variable goes into Exec=, quoted as one argument.
TEST_F(ShellIntegration, LaunchersCarryADataFolderTheProgramWouldNotFind) {
    m_target.dataFolderInExec = true;
    m_target.dataFolder = m_home / "my cards$";
    ASSERT_EQ(shell::Outcome::Ok, shell::CreateDesktopShortcut(m_target, "Velmoran"));
    ASSERT_EQ(shell::Outcome::Ok, shell::CreateQuickLaunchShortcut(m_target, "Velmoran"));
    ASSERT_EQ(shell::Outcome::Ok, shell::AddAutoStart(m_target, "Velmoran"));
    ASSERT_EQ(shell::Outcome::Ok, shell::RegisterVMXFileType(m_target, "Velmoran"));
    const std::string exec = "env \"VELMORAN_DATA_DIR=" + m_home.path().string() +
                             "/my cards\\\\$\" \"" + m_target.program.string() + "\"";
    for (const char* entry :
         {"Desktop/Velmoran.desktop", ".local/share/applications/Velmoran.desktop",
          ".config/autostart/Velmoran.desktop"})
        EXPECT_NE(std::string::npos, readWholeFile(at(entry)).find("\nExec=" + exec + "\n"))
            << entry;
    EXPECT_NE(std::string::npos, readWholeFile(at(".local/share/applications/velmoran-vmx.desktop"))
                                     .find("\nExec=" + exec + " -va %f\n"));

    // The usual folder needs no variable.
    m_target.dataFolderInExec = false;
    ASSERT_EQ(shell::Outcome::Ok, shell::CreateDesktopShortcut(m_target, "Velmoran"));
    EXPECT_NE(std::string::npos, readWholeFile(at("Desktop/Velmoran.desktop"))
                                     .find("\nExec=\"" + m_target.program.string() + "\"\n"));
}

TEST_F(ShellIntegration, EntriesLandInTheXdgFoldersOfHome) {
    ASSERT_EQ(shell::Outcome::Ok, shell::CreateDesktopShortcut(m_target, "Velmoran"));
    ASSERT_EQ(shell::Outcome::Ok, shell::CreateQuickLaunchShortcut(m_target, "Velmoran"));
    ASSERT_EQ(shell::Outcome::Ok, shell::AddAutoStart(m_target, "Velmoran"));

    const std::string desktop = readWholeFile(at("Desktop/Velmoran.desktop"));
    EXPECT_NE(std::string::npos, desktop.find("[Desktop Entry]\nType=Application\n"));
    EXPECT_NE(std::string::npos, desktop.find("\nExec=\"" + m_target.program.string() + "\"\n"));
    EXPECT_NE(std::string::npos, desktop.find("\nPath=" + m_target.dataFolder.string() + "\n"));
    struct stat st {};
    ASSERT_EQ(0, ::stat(at("Desktop/Velmoran.desktop").c_str(), &st));
    EXPECT_TRUE(st.st_mode & S_IXUSR) << "desktops start only executable launchers";

    const std::string app = readWholeFile(at(".local/share/applications/Velmoran.desktop"));
    EXPECT_NE(std::string::npos, app.find("\nComment=" + m_target.dataFolder.string() + "\n"));
    EXPECT_NE(std::string::npos,
              readWholeFile(at(".config/autostart/Velmoran.desktop")).find("\nExec=\""));
    EXPECT_EQ(std::vector<std::string>{"update-desktop-database"}, m_tools);

    // Written again over themselves: a moved program is taken up.
    m_target.program = "/usr/local/bin/velmoran";
    ASSERT_EQ(shell::Outcome::Ok, shell::CreateDesktopShortcut(m_target, "Velmoran"));
    EXPECT_NE(
        std::string::npos,
        readWholeFile(at("Desktop/Velmoran.desktop")).find("\nExec=/usr/local/bin/velmoran\n"));

    EXPECT_EQ(shell::Outcome::Ok, shell::RemoveDesktopShortcut("Velmoran"));
    EXPECT_EQ(shell::Outcome::Ok, shell::RemoveQuickLaunchShortcut("Velmoran"));
    EXPECT_EQ(shell::Outcome::Ok, shell::RemoveAutoStart("Velmoran"));
    EXPECT_FALSE(fs::exists(at("Desktop/Velmoran.desktop")));
    EXPECT_FALSE(fs::exists(at(".config/autostart/Velmoran.desktop")));
    // Gone already (or the previous version never there): each removal fails.
    EXPECT_EQ(shell::Outcome::NotDeleted, shell::RemoveDesktopShortcut("VelmoranII"));
    EXPECT_EQ(shell::Outcome::NotDeleted, shell::RemoveQuickLaunchShortcut("VelmoranII"));
    // An autostart entry that is gone already leaves autostart off: no failure.
    EXPECT_EQ(shell::Outcome::Ok, shell::RemoveAutoStart("Velmoran"));
    // One that cannot be deleted is.
    fs::create_directories(at(".config/autostart/Stuck.desktop/inside"));
    EXPECT_EQ(shell::Outcome::EntryStays, shell::RemoveAutoStart("Stuck"));
}

TEST_F(ShellIntegration, DesktopFolderFollowsUserDirs) {
    // As xdg-user-dir: without the file's line the variable counts.
    setenv("XDG_DESKTOP_DIR", at("Schreibtisch").c_str(), 1);
    EXPECT_EQ(shell::desktopFolder(), at("Schreibtisch"));
    fs::create_directories(at(".config"));
    writeWholeFile(at(".config/user-dirs.dirs"),
                   "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
    ASSERT_EQ(shell::Outcome::Ok, shell::CreateDesktopShortcut(m_target, "Velmoran"));
    EXPECT_TRUE(fs::exists(at("桌面/Velmoran.desktop")));
    unsetenv("XDG_DESKTOP_DIR");
    fs::remove(at(".config/user-dirs.dirs"));
    EXPECT_EQ(shell::desktopFolder(), at("Desktop"));
}

// The desktop's own files, each a FIFO (open() waited for a writer for good)
// or a link to an endless device: the calls that read them fail at once,
// say which file, and leave it as it was.
TEST_F(ShellIntegration, DesktopFilesThatAreNoFilesAreRefusedAndKept) {
    fs::create_directories(at(".config"));
    setenv("XDG_DESKTOP_DIR", at("Schreibtisch").c_str(), 1);
    const fs::path dirs = shell::userDirsFile(), list = shell::mimeAppsList();
    EXPECT_EQ(dirs, at(".config/user-dirs.dirs"));
    // A launcher in the working folder, where a desktop path that was empty
    // would lead a removal.
    const fs::path cwd = fs::current_path();
    fs::current_path(m_home.path());
    writeWholeFile(at("Velmoran.desktop"), "not on the desktop");
    Deadline deadline(10);
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "/dev/zero");
        for (const fs::path& file : {dirs, list}) {
            if (fifo)
                ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            else
                fs::create_symlink("/dev/zero", file);
            EXPECT_EQ(shell::desktopFileStatus(file), RegularFileStatus::NotRegular);
        }
        EXPECT_EQ(shell::desktopFolder(), fs::path());
        EXPECT_EQ(shell::Outcome::CannotMake, shell::CreateDesktopShortcut(m_target, "Velmoran"));
        EXPECT_EQ(shell::Outcome::NotDeleted, shell::RemoveDesktopShortcut("Velmoran"));
        EXPECT_EQ(shell::Outcome::DefaultsNotRead,
                  shell::RegisterVMXFileType(m_target, "Velmoran"));
        for (const fs::path& file : {dirs, list}) {
            EXPECT_EQ(fs::symlink_status(file).type(),
                      fifo ? fs::file_type::fifo : fs::file_type::symlink);
            fs::remove(file);
        }
    }
    EXPECT_TRUE(fs::exists(at("Velmoran.desktop")));
    fs::current_path(cwd);
    EXPECT_EQ(shell::desktopFileStatus(dirs), RegularFileStatus::Ok) << "a missing file";
    EXPECT_EQ(shell::desktopFolder(), at("Schreibtisch"));
}

TEST_F(ShellIntegration, FileTypeRegistersPackageHandlerAndDefault) {
    fs::create_directories(at(".config"));
    writeWholeFile(at(".config/mimeapps.list"),
                   "[Added Associations]\ntext/plain=gedit.desktop;\n\n"
                   "[Default Applications]\ntext/html=firefox.desktop\n");
    ASSERT_EQ(shell::Outcome::Ok, shell::RegisterVMXFileType(m_target, "Velmoran"));

    const std::string package = readWholeFile(at(".local/share/mime/packages/velmoran-vmx.xml"));
    EXPECT_NE(std::string::npos, package.find("<mime-type type=\"application/x-velmoran-vmx\">"));
    EXPECT_NE(std::string::npos, package.find("<glob pattern=\"*.vmx\"/>"));

    const std::string handler = readWholeFile(at(".local/share/applications/velmoran-vmx.desktop"));
    // The program path quoted, then -va and the file.
    EXPECT_NE(std::string::npos,
              handler.find("\nExec=\"" + m_target.program.string() + "\" -va %f\n"));
    EXPECT_NE(std::string::npos, handler.find("\nMimeType=application/x-velmoran-vmx;\n"));
    EXPECT_NE(std::string::npos, handler.find("\nNoDisplay=true\n"));

    const std::string list = readWholeFile(at(".config/mimeapps.list"));
    EXPECT_EQ("[Added Associations]\ntext/plain=gedit.desktop;\n\n"
              "[Default Applications]\ntext/html=firefox.desktop\n"
              "application/x-velmoran-vmx=velmoran-vmx.desktop\n",
              list);
    // Registering again replaces the line instead of adding one.
    ASSERT_EQ(shell::Outcome::Ok, shell::RegisterVMXFileType(m_target, "Velmoran"));
    EXPECT_EQ(list, readWholeFile(at(".config/mimeapps.list")));
    EXPECT_EQ((std::vector<std::string>{"update-mime-database", "update-desktop-database",
                                        "update-mime-database", "update-desktop-database"}),
              m_tools);
}

TEST_F(ShellIntegration, FailuresGiveTheirCodes) {
    // A file where the folders should be: nothing can be created under it.
    writeWholeFile(at("blocked"), "x");
    setenv("XDG_DATA_HOME", at("blocked").c_str(), 1);
    setenv("XDG_CONFIG_HOME", at("blocked").c_str(), 1);
    EXPECT_EQ(shell::Outcome::CannotMake, shell::CreateQuickLaunchShortcut(m_target, "Velmoran"));
    EXPECT_EQ(shell::Outcome::NoAutostartFolder, shell::AddAutoStart(m_target, "Velmoran"));
    EXPECT_EQ(shell::Outcome::Ok, shell::RemoveAutoStart("Velmoran")) << "no entry can be there";
    EXPECT_EQ(shell::Outcome::CannotMake, shell::RegisterVMXFileType(m_target, "Velmoran"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(shell::Outcome::DefaultsNotRead, shell::RegisterVMXFileType(m_target, "Velmoran"));

    // A program path no Exec line can carry is refused, not written broken.
    unsetenv("XDG_CONFIG_HOME");
    m_target.program = "/opt/bad\npath/velmoran";
    EXPECT_EQ(shell::Outcome::CannotMake, shell::CreateDesktopShortcut(m_target, "Velmoran"));
    EXPECT_FALSE(fs::exists(at("Desktop/Velmoran.desktop")));
}

} // namespace
