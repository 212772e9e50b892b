// Sample texts the import and vCard benchmarks build their generated cards
// from: common names, places and notes, so the files look like real ones.
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace benchsample {

inline const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨",  "黄",
                                        "赵", "吴", "周", "徐", "孙", "马",  "朱",
                                        "胡", "郭", "何", "高", "林", "欧阳"};
inline const char* const kGiven[] = {"伟", "芳", "娜", "秀英", "敏",   "静", "丽",
                                     "强", "磊", "军", "洋",   "勇",   "艳", "杰",
                                     "娟", "涛", "明", "超",   "秀兰", "霞"};
inline const char* const kCities[] = {"北京", "上海", "广州", "深圳",
                                      "杭州", "成都", "武汉", "南京"};
inline const char* const kStreets[] = {"中山路",   "人民路", "解放路",
                                       "建设大道", "长江路", "和平街"};
inline const char* const kNotes[] = {
    "二零一零年广交会上认识，负责华南区渠道，对新产品很感兴趣，下季度回访。",
    "老同学介绍，喜欢喝茶和打羽毛球，孩子在读小学，春节前寄贺卡。",
    "供应商联系人，报价及时，交货期稳定，注意付款条件是月结六十天。",
};

template <size_t N>
const char* pick(std::mt19937& rng, const char* const (&table)[N]) {
    return table[rng() % N];
}

inline std::string digits(std::mt19937& rng, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('0' + rng() % 10);
    return s;
}

} // namespace benchsample
