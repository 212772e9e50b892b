#pragma once
// The frame's host over the open store of a session: what the frame and its
// command groups read and change of the store, its settings and its paths.
// The application adds its own dialogs, progress window and saves; tests use
// it as it is.
#include "mainframe/FrameHost.h"

class CCardStoreSession;

// The lists' sources and what the card, search and import commands work on:
// the collections, folder lists, regions, custom category names, the card
// pickers' settings and the edit sheets' context.
void wireStoreCards(FrameHost& host, CCardStoreSession& session);

// The cards above, and the exchange, navigation, SMS, detail pane, file
// command and server message parts that come from the store and its paths.
FrameHost storeFrameHost(CCardStoreSession& session);
