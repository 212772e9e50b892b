/*
 * Looks up a string id in a fixed table built on the first call and returns a copy of its text. An
 * unknown id gives an empty string.
 */
#include "res/ResStrings.h"

#include "res/resource.h"

#include <map>

std::string LoadResString(int id) {
    static const std::map<int, const char*> table = {
        {IDS_SOCKETS_INIT_FAILED, "Windows 通信端口初始化失败。"},
        {IDR_MAINFRAME, "Velmoran-中国最好的名片管理软件和人脉管理软件"},
        {AFX_IDS_APP_TITLE, "Velmoran"},
    };
    const auto it = table.find(id);
    return it == table.end() ? std::string() : std::string(it->second);
}
