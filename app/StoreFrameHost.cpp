/*
 * Fills a FrameHost with pointers into a session's collections and settings store, copies of its
 * paths, and lambdas over the session. storeFrameHost calls wireStoreCards for the card parts and
 * then fills the rest. Everything refers to the session by reference, so the host is valid only
 * while the session lives; the lambdas read settings when called and see later changes, while
 * copied paths and values stay as they were at build time.
 */
#include "app/StoreFrameHost.h"

#include "app/CardStoreSession.h"
#include "data/SettingsStore.h"
#include "edit/CardImportPage.h"

#include <array>
#include <string>
#include <vector>

void wireStoreCards(FrameHost& host, CCardStoreSession& session) {
    host.pers = &session.persSource();
    host.unit = &session.unitSource();
    CSettingsStore& store = session.settingsStore();
    host.cards.pers = &session.persCards();
    host.cards.unit = &session.unitCards();
    host.cards.regions = &store.regions;
    host.cards.folders = {&store.persFolders, &store.unitFolders, &store.smsFolders};
    host.navigation.foldersInStore = {&store.persFoldersInStore, &store.unitFoldersInStore};
    // Page 0 takes the personal names, any other page the unit names; only the first three are
    // copied.
    host.cards.customClassNames = [&session](int page) {
        const CAppSettings& settings = session.settings();
        const std::string* names = page == 0 ? settings.PersMyClass : settings.UnitMyClass;
        return std::array<std::string, 3>{names[0], names[1], names[2]};
    };
    host.cards.pickerSettings = [&session](CardImportSources& sources) {
        const CAppSettings& settings = session.settings();
        // Any non-zero setting counts as true.
        sources.showSubfolders = settings.IfShowSubfolder4FolderTree != 0;
        sources.columnsFromIni = settings.From4CardColumnInfo != 0;
        sources.iniFile = session.paths().settingsPath;
    };
    host.cards.sheets = session.editContext();
}

FrameHost storeFrameHost(CCardStoreSession& session) {
    FrameHost host;
    wireStoreCards(host, session);
    CSettingsStore& store = session.settingsStore();
    const CAppPaths& paths = session.paths();
    host.exchange.storeHeader = &session.header();
    host.exchange.defaultPassword = [&session] { return session.settings().VMXDefaultPassword; };
    host.exchange.dataFolder = paths.dataFolder;
    host.navigation.showSubfolders = [&session] {
        return session.settings().IfShowSubfolder4FolderTree != 0;
    };
    // A linear search of the value lists by section name returns a copy of the matching items; an
    // unknown section gives an empty list.
    host.navigation.choices = [&session](const std::string& section) {
        for (int i = 0; i < valueListCount; ++i)
            if (section == valueListSection(static_cast<VL>(i)))
                return session.settingsStore().lists[i].items;
        return std::vector<std::string>();
    };
    host.ownNetName = [&session] {
        // Read from the own card at each call and copied out, so the host never holds a pointer
        // into the card.
        return std::string(session.persCards().GetOwnCard()->GetField(PF_NET_NAME));
    };
    host.sms.sms = &session.smsList();
    host.sms.smsFolders = &store.smsFolders;
    host.sms.smsFolder = paths.smsFolder;
    // messageHost and startTime are copied now; later changes to the store's values do not reach
    // the host.
    host.sms.messageHost = store.messageHost;
    host.panes.attachmentFolder = paths.attachFolder;
    host.panes.photoFolder = paths.photoFolder;
    host.panes.dataFolder = paths.dataFolder;
    host.files.settings = &store;
    host.files.dataFolder = paths.dataFolder;
    host.files.backupFolder = paths.backupFolder;
    host.files.defaultsPath = paths.defaultsPath;
    RestoreContext& restore = host.files.restore;
    restore.pers = &session.persCards();
    restore.unit = &session.unitCards();
    restore.header = &session.header();
    restore.backupFolder = paths.backupFolder;
    host.messages.host = store.messageHost;
    host.messages.startTime = session.settings().startTime;
    // Unlike startTime, the file ID is read at each call, so an ID remade later is seen.
    host.messages.fileId = [&session] { return session.header().fileID; };
    host.storePath = paths.storePath;
    host.backupFolder = paths.backupFolder;
    return host;
}
