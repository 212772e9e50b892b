// Builds the card store fixtures of tests/data/store byte by byte: stores of
// versions 1.0, 2.0 and 3.0 and damaged files. It deliberately shares no code
// with the store reader and writer (only the cipher, the tags and the check
// byte), so that the fixtures check them from outside. Every data key and
// filler byte is fixed: running it again gives the same files.
//
// Usage: store_fixtures <output folder>
#include "Pallix/src/Crypt.h"
#include "data/StoreKeys.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr char kUser[] = "tester";
constexpr char kPassword[] = "secret";
constexpr char kDataKey[] = "FixtureDataKey01";

struct Field {
    int tag;
    std::string value;
};

// Personal card tags by field index, as the packed record stores them.
int persTag(int index) {
    if (index < 20)
        return index + 1;
    if (index < 39)
        return 161 + index - 20;
    if (index < 62)
        return 51 + index - 39;
    if (index < 67)
        return 201 + index - 62;
    if (index < 72)
        return 101 + index - 67;
    return 121 + index - 72;
}

int unitTag(int index) {
    if (index < 17)
        return index + 1;
    if (index < 34)
        return 51 + index - 17;
    if (index == 34)
        return 201;
    if (index < 40)
        return 101 + index - 35;
    return 121 + index - 40;
}

struct Record {
    unsigned char kindFlags = 0x10;
    std::vector<Field> fields; // in field order
    bool wrongKey = false;     // enciphered under another data key
};

Record pers(unsigned char kindFlags, std::vector<std::pair<int, std::string>> byIndex) {
    Record r;
    r.kindFlags = kindFlags;
    for (auto& [i, v] : byIndex)
        r.fields.push_back({persTag(i), v});
    return r;
}

Record unit(unsigned char kindFlags, std::vector<std::pair<int, std::string>> byIndex) {
    Record r;
    r.kindFlags = kindFlags;
    for (auto& [i, v] : byIndex)
        r.fields.push_back({unitTag(i), v});
    return r;
}

Bytes pack(const std::vector<Field>& fields) {
    Bytes out(4, 0);
    for (const Field& f : fields) {
        out.push_back(static_cast<unsigned char>(f.tag));
        out.push_back(static_cast<unsigned char>(f.value.size() >> 8));
        out.push_back(static_cast<unsigned char>(f.value.size() & 0xFF));
        out.insert(out.end(), f.value.begin(), f.value.end());
    }
    out[1] = static_cast<unsigned char>(out.size() >> 8);
    out[2] = static_cast<unsigned char>(out.size() & 0xFF);
    out[3] = static_cast<unsigned char>(fields.size());
    return out;
}

// One record as it stands in the file: head, then the body (enciphered or not).
Bytes encodeRecord(const Record& r, bool enciphered) {
    const Bytes packed = pack(r.fields);
    if (!enciphered) {
        Bytes out = packed;
        out[0] = r.kindFlags;
        return out;
    }
    const int s = static_cast<int>(packed.size());
    const int padded = s + 8 - ((s - 4) % 8);
    unsigned char head[4] = {r.kindFlags, static_cast<unsigned char>(padded >> 8),
                             static_cast<unsigned char>(padded & 0xFF), packed[3]};
    unsigned char key[16];
    const char* dataKey = r.wrongKey ? "SomeOtherDataKey" : kDataKey;
    for (int j = 0; j < 16; ++j)
        key[j] = static_cast<unsigned char>(dataKey[j] ^ head[j % 4]);
    Bytes out(static_cast<size_t>(padded));
    std::memcpy(out.data(), head, 4);
    const int n = TripleDesCBC(kDesEncipher, storekeys::kRecordIv, packed.data() + 4, s - 4, key,
                               out.data() + 4, padded - 4);
    if (n != padded - 4) {
        std::fprintf(stderr, "encipher failed\n");
        std::exit(1);
    }
    return out;
}

struct Store {
    int major = 3;
    int fileType = 10;
    bool enciphered = true;
    std::vector<Record> records;
};

void put32(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// The header and records of a store; the caller may spoil them afterwards
// and then call seal() to recompute the check byte.
struct File {
    Bytes bytes;
    int headerLength = 0;
};

void seal(File& f) {
    unsigned char image[1024] = {};
    std::memcpy(image, f.bytes.data(), static_cast<size_t>(f.headerLength));
    image[15] = 0;
    f.bytes[15] = calcHeaderCheckByte(image);
}

File build(const Store& s) {
    File f;
    f.headerLength = s.major == 1 ? 48 : s.major == 2 ? 128 : 1024;
    Bytes body;
    int maxLength = 0;
    for (const Record& r : s.records) {
        const Bytes rec = encodeRecord(r, s.enciphered);
        maxLength = std::max(maxLength, static_cast<int>(rec.size()));
        body.insert(body.end(), rec.begin(), rec.end());
    }
    f.bytes.assign(static_cast<size_t>(f.headerLength), 0);
    unsigned char* h = f.bytes.data();
    h[0] = static_cast<unsigned char>(s.major << 4);
    h[1] = s.enciphered ? 0x21 : 0x00;
    h[2] = 0x10;
    h[3] = static_cast<unsigned char>(s.fileType << 4);
    put32(h + 4, static_cast<unsigned>(f.headerLength + body.size()));
    const unsigned count = static_cast<unsigned>(s.records.size());
    h[8] = static_cast<unsigned char>(count >> 8);
    h[9] = static_cast<unsigned char>(count);
    h[10] = static_cast<unsigned char>(maxLength >> 8);
    h[11] = static_cast<unsigned char>(maxLength);
    // 2011-03-25
    h[12] = 0x01;
    h[13] = 0xAE;
    h[14] = 0x75;
    makePasswordTag(reinterpret_cast<char*>(h + 16), kPassword, 6);
    char userTag[4];
    makeUserTag(userTag, kUser, 6);
    std::memcpy(h + 36, userTag, 4);
    std::memcpy(h + 40, "FixtID01", 8);
    // Version 1.0 stores keyed the data key with the password alone.
    unsigned char sessionKey[16];
    if (s.major == 1)
        makeSessionKey(sessionKey, kPassword, 6, nullptr, 0);
    else
        makeSessionKey(sessionKey, kPassword, 6, userTag, 4);
    for (int i = 0; i < 2; ++i)
        TripleDesBlock(kDesEncipher, reinterpret_cast<const unsigned char*>(kDataKey) + 8 * i,
                       sessionKey, h + 20 + 8 * i);
    if (f.headerLength > 48) {
        for (int i = 0; i < 2; ++i) // the built-in copy: filler bytes
            std::memset(h + 48 + 8 * i, 0x5A + i, 8);
        if (f.headerLength == 1024) {
            h[64] = static_cast<unsigned char>(count >> 16);
            char sms[32] = "13912345678";
            std::memcpy(sms + 16, "smspass", 8);
            for (int i = 0; i < 4; ++i)
                TripleDesBlock(kDesEncipher, reinterpret_cast<unsigned char*>(sms) + 8 * i,
                               storekeys::kHeaderKey, h + 128 + 8 * i);
            for (int i = 160; i < 1024; ++i)
                h[i] = static_cast<unsigned char>(i);
        }
    }
    f.bytes.insert(f.bytes.end(), body.begin(), body.end());
    seal(f);
    return f;
}

void save(const fs::path& dir, const char* name, const Bytes& bytes) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", name);
        std::exit(1);
    }
}

void setLength(File& f) {
    put32(f.bytes.data() + 4, static_cast<unsigned>(f.bytes.size()));
    seal(f);
}

// Offset of record n (0-based) behind the header.
size_t recordOffset(const File& f, int n) {
    size_t at = static_cast<size_t>(f.headerLength);
    for (int i = 0; i < n; ++i)
        at += static_cast<size_t>((f.bytes[at + 1] << 8) | f.bytes[at + 2]);
    return at;
}

// Fields of the old versions that the reader moves into their new places.
Record oldPersonal() {
    return pers(0x10, {{0, "张伟"},
                       {1, "华通贸易"},
                       {8, "13800000001"},
                       {9, "13900000002"},
                       {10, "zhangwei@msn.example"},
                       {11, "12345678"},
                       {23, "李娜"},
                       {24, "010-88886666"},
                       {28, "办公室"},
                       {32, "客户 朋友"},
                       {49, "王芳"},
                       {50, "张小明"},
                       {51, "张建国"},
                       {52, "北京"},
                       {55, "天津"},
                       {67, "20090101"},
                       {68, "电话"},
                       {69, "谈合同"},
                       {78, "ABCDEFGHIJK"}});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_fixtures <output folder>\n");
        return 2;
    }
    const fs::path dir = argv[1];
    fs::create_directories(dir);

    // Version 1.0: 48-byte header, current layout, enciphered.
    {
        Store s;
        s.major = 1;
        s.records.push_back(oldPersonal());
        s.records.push_back(pers(0x11, {{0, "我自己"}, {25, "$#OWN%$"}, {78, "LD-own01"}}));
        s.records.push_back(unit(0x20, {{0, "华通贸易"},
                                        {21, "客户 供应商"},
                                        {28, "钢材 水泥"},
                                        {35, "20080808"},
                                        {36, "拜访"},
                                        {37, "报价单"},
                                        {46, "LD=unit01"}}));
        save(dir, "v1_store.vd2", build(s).bytes);
    }
    // Version 1.0 with the older record layout, plain records.
    {
        Store s;
        s.major = 1;
        s.fileType = 0;
        s.enciphered = false;
        s.records.push_back(pers(0x10, {{0, "刘洋"},
                                        {26, "同事=王强"},
                                        {27, "上司=赵敏"},
                                        {47, "身份证"},
                                        {65, "旧备注"},
                                        {71, "新备注"},
                                        {78, "LD-liu001"}}));
        s.records.push_back(pers(0x10, {{0, "陈静"}, {27, "朋友=孙丽"}, {65, "只有旧备注"}}));
        save(dir, "v1_oldlayout_plain.vd2", build(s).bytes);
    }
    // Version 2.0: 128-byte header; the category fields were blank-separated.
    {
        Store s;
        s.major = 2;
        s.records.push_back(pers(0x10, {{0, "周杰"},
                                        {8, "13700000003"},
                                        {9, "13600000004"},
                                        {25, "同学 老乡"},
                                        {32, "客户 朋友"},
                                        {33, "足球 音乐"},
                                        {36, "甲 乙"},
                                        {78, "ABCDEFGHIJ"}}));
        s.records.push_back(pers(0x11, {{0, "我自己"}, {25, "$#OWN%$"}}));
        s.records.push_back(unit(0x21, {{0, "我的公司"}, {21, "$#OWN%$"}, {30, "甲类 乙类"}}));
        save(dir, "v2_store.vd2", build(s).bytes);
    }
    // Version 3.0, hand-built, with every kind of record the reader must pass over.
    Store v3;
    v3.records.push_back(pers(0x11, {{0, "我自己"}, {25, "$#OWN%$"}, {78, "LD-me0001"}}));
    v3.records.push_back(pers(0x10, {{0, "冒充本人"}, {25, "$#OWN%$"}, {78, "LD-fake01"}}));
    v3.records.push_back(pers(0x11, {{0, "标志本人"}, {25, "朋友"}, {78, "LD-flag01"}}));
    v3.records.push_back(pers(0x10, {})); // no entries: 12 bytes of padding only
    v3.records.push_back(pers(0x30, {{0, "未知种类"}}));
    v3.records.push_back(pers(0x10, {{0, "错误密钥"}}));
    v3.records.back().wrongKey = true;
    v3.records.push_back(pers(0x10, {{1, "无名单位"}})); // no name
    v3.records.push_back(pers(0x10, {{0, "杨光"}, {32, "客户 ;朋友"}, {78, "12345678901"}}));
    v3.records.push_back(unit(0x21, {{0, "本公司"}, {21, "$#OWN%$"}, {46, "LD=me0001"}}));
    v3.records.push_back(unit(0x20, {{0, "远大集团"}, {28, "钢材 ;水泥"}, {46, "LD=yd0001"}}));
    const File good = build(v3);
    save(dir, "v3_store.vd2", good.bytes);

    // Damaged files. Each keeps a valid header unless its damage is the header.
    {
        File f = good;
        f.bytes.push_back(0);
        save(dir, "v3_one_byte_longer.vd2", f.bytes);
    }
    {
        File f = good;
        f.bytes[100] ^= 0x01;
        save(dir, "v3_bad_check_byte.vd2", f.bytes);
    }
    {
        File f = good; // cut in the middle of the last record's body
        f.bytes.resize(f.bytes.size() - 5);
        setLength(f);
        save(dir, "v3_truncated.vd2", f.bytes);
    }
    {
        File f = good; // two records more announced than present
        f.bytes[9] = static_cast<unsigned char>(f.bytes[9] + 2);
        seal(f);
        save(dir, "v3_more_records_announced.vd2", f.bytes);
    }
    {
        File f = good; // two records fewer announced than present
        f.bytes[9] = static_cast<unsigned char>(f.bytes[9] - 2);
        seal(f);
        save(dir, "v3_fewer_records_announced.vd2", f.bytes);
    }
    {
        File f = good; // the eighth record claims 0xFFF0 bytes
        const size_t at = recordOffset(f, 7);
        f.bytes[at + 1] = 0xFF;
        f.bytes[at + 2] = 0xF0;
        save(dir, "v3_absurd_record_length.vd2", f.bytes);
    }
    {
        File f = good; // the eighth record claims 2 bytes, less than its own head
        const size_t at = recordOffset(f, 7);
        f.bytes[at + 1] = 0;
        f.bytes[at + 2] = 2;
        save(dir, "v3_tiny_record_length.vd2", f.bytes);
    }
    {
        File f = good; // a longest record the file cannot hold
        f.bytes[10] = 0xFF;
        f.bytes[11] = 0xFF;
        seal(f);
        save(dir, "v3_huge_max_record_length.vd2", f.bytes);
    }
    {
        File f = good; // sixteen million records announced
        f.bytes[8] = 0xFF;
        f.bytes[9] = 0xFF;
        f.bytes[64] = 0xFF;
        seal(f);
        save(dir, "v3_huge_record_count.vd2", f.bytes);
    }
    return 0;
}
