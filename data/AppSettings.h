#pragma once
// The settings record: the run's window and pane state, and the [General]
// values of Velmoran.INI. Texts are GBK.
#include <ctime>
#include <string>

struct CAppSettings {
    // State of this run, never saved.
    int windowState = 0;       // 2 shown, 1 hidden in the notification area
    std::time_t startTime = 0; // when the run began
    int persDetailPane = 0, unitDetailPane = 0;
    int persNavPane = 0, unitNavPane = 0, smsNavPane = 0;
    int exitRequest = 0; // 0 close box, 1 File > Exit, 2 tray exit
    int smsNotice = 0;

    // [General]
    int OperateOnClose = 0; // 0 ask, 1 exit, 2 hide in the tray
    int IfAutoStart = 0;
    int rememberName = 0; // set by every load, never saved
    int IfPromptOnExit = 0;
    int UIFaceType = 0;
    int Interval4CardStatusNew2Old = 0;
    int Interval4AutoSave = 0; // minutes
    int IfShowWhenAutoSave = 0;
    int IfCreateShortcutLink2Desktop = 0;
    int IfCreateShortcutLink2Taskbar = 0;
    int IfCreateShortcutLink2IE = 0;
    int IfRegisterVMXFileType = 0;
    int From4CardColumnInfo = 0;
    int IfShowSubfolder4FolderTree = 0;
    int MySMSSignatureType = 0;
    int IfMySMSSignatureAutoInsert = 0;
    std::string MySMSSignatureDefined;
    int MainFrameLeftX = 0, MainFrameLeftY = 0, MainFrameSizeCX = 0, MainFrameSizeCY = 0;
    int PersLeftMenuViewWidth = 0, UnitLeftMenuViewWidth = 0;
    int PersListViewWidth = 0, UnitListViewWidth = 0;
    int PersCard_FieldType = 0, PersCard_SortType = 0;
    int UnitCard_FieldType = 0, UnitCard_SortType = 0;
    int IfTextMove4InfoBar = 0;
    std::string LoginName;
    std::string PersMyClass[3];
    std::string UnitMyClass[3];

    // Exchange files: the password that stands for "no protection password"
    // when a VMX file is written and that is tried first when one is opened.
    // It was built into the program; a setting lets a site choose its own.
    std::string VMXDefaultPassword;
};
