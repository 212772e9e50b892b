#!/usr/bin/env python3
"""Generates Pallix/src/PinyinTable.inc, the pinyin tables of GBK characters.

Input: Unihan_Readings.txt(.bz2) of the Unicode Character Database (Debian's
unicode-data package puts it in /usr/share/unicode). Python's standard library
only; the gbk codec maps the byte pairs to Unicode.

Character lists. Each GBK ideograph is listed under the syllables of its
modern readings: kMandarin, kXHC1983, kTGHZ2013 and kHanyuPinlu. Only when
none of these gives a reading are the dictionary readings of kHanyuPinyin
used, since their archaic readings would otherwise win the search (which
takes the alphabetically first syllable listing a character). Tones are
dropped; lü/nü become LV/NV and lüe/nüe LUE/NUE; ê becomes E; the nasal
interjections hm and hng become M and NG. Readings that are none of the
syllables (chua, fiao, len, nun, r) are dropped.

Range rows. GB2312 level 1 (areas 16-55) is ordered by pinyin, lü after lu.
Each level-1 character gets the reading it is sorted under: the assignment
that keeps the most characters in non-decreasing order, chosen among all
their readings (kHanyuPinyin included); a character none of whose readings
fits takes the syllable of its neighbours. That syllable is added to its
readings when Unihan lacks it. A syllable's row spans its first to its last
level-1 character. The syllables in NO_ROW and the codes in OUT_OF_ROWS are
left to the search; a row that crosses an area end listed in SPLIT_AT_AREA
is cut in two there. Characters at the seam of two syllables that have both
readings take the side given in SEAM_READINGS.

Level-1 characters outside the rows are found by the search, which takes the
first syllable in table order that lists them; such a character is therefore
left out of the lists of syllables before the one it is sorted under (so 么
lists under ME and YAO, not MA).

Run:  python3 tools/gen_pinyin.py [path of Unihan_Readings.txt(.bz2)]
"""

import bz2
import os
import sys
import unicodedata

UNIHAN = "/usr/share/unicode/Unihan_Readings.txt.bz2"
OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Pallix", "src",
                      "PinyinTable.inc")

# The syllables in table order: alphabetical, except TEI after TUO.
SYLLABLES = """
A AI AN ANG AO BA BAI BAN BANG BAO BEI BEN BENG BI BIAN BIAO BIE BIN BING BO BU
CA CAI CAN CANG CAO CE CEN CENG CHA CHAI CHAN CHANG CHAO CHE CHEN CHENG CHI CHONG
CHOU CHU CHUAI CHUAN CHUANG CHUI CHUN CHUO CI CONG COU CU CUAN CUI CUN CUO DA DAI
DAN DANG DAO DE DEI DEN DENG DI DIA DIAN DIAO DIE DING DIU DONG DOU DU DUAN DUI
DUN DUO E EI EN ENG ER FA FAN FANG FEI FEN FENG FO FOU FU GA GAI GAN GANG GAO GE
GEI GEN GENG GONG GOU GU GUA GUAI GUAN GUANG GUI GUN GUO HA HAI HAN HANG HAO HE
HEI HEN HENG HONG HOU HU HUA HUAI HUAN HUANG HUI HUN HUO JI JIA JIAN JIANG JIAO
JIE JIN JING JIONG JIU JU JUAN JUE JUN KA KAI KAN KANG KAO KE KEI KEN KENG KONG
KOU KU KUA KUAI KUAN KUANG KUI KUN KUO LA LAI LAN LANG LAO LE LEI LENG LI LIA LIAN
LIANG LIAO LIE LIN LING LIU LO LONG LOU LU LUAN LUE LUN LUO LV M MA MAI MAN MANG
MAO ME MEI MEN MENG MI MIAN MIAO MIE MIN MING MIU MO MOU MU N NA NAI NAN NANG NAO
NE NEI NEN NENG NG NI NIAN NIANG NIAO NIE NIN NING NIU NONG NOU NU NUAN NUE NUO NV
O OU PA PAI PAN PANG PAO PEI PEN PENG PI PIAN PIAO PIE PIN PING PO POU PU QI QIA
QIAN QIANG QIAO QIE QIN QING QIONG QIU QU QUAN QUE QUN RAN RANG RAO RE REN RENG RI
RONG ROU RU RUA RUAN RUI RUN RUO SA SAI SAN SANG SAO SE SEN SENG SHA SHAI SHAN
SHANG SHAO SHE SHEI SHEN SHENG SHI SHOU SHU SHUA SHUAI SHUAN SHUANG SHUI SHUN SHUO
SI SONG SOU SU SUAN SUI SUN SUO TA TAI TAN TANG TAO TE TENG TI TIAN TIAO TIE TING
TONG TOU TU TUAN TUI TUN TUO TEI WA WAI WAN WANG WEI WEN WENG WO WU XI XIA XIAN
XIANG XIAO XIE XIN XING XIONG XIU XU XUAN XUE XUN YA YAN YANG YAO YE YI YIN YING YO
YONG YOU YU YUAN YUE YUN ZA ZAI ZAN ZANG ZAO ZE ZEI ZEN ZENG ZHA ZHAI ZHAN ZHANG
ZHAO ZHE ZHEI ZHEN ZHENG ZHI ZHONG ZHOU ZHU ZHUA ZHUAI ZHUAN ZHUANG ZHUI ZHUN ZHUO
ZI ZONG ZOU ZU ZUAN ZUI ZUN ZUO
""".split()

NO_ROW = set("""
CA CEN CHUAI COU DEI DEN DIA DIU EI EN ENG ER FO FOU GA GEI HA KEI LIA LO M ME MIU
N NANG NE NEN NENG NG NIN NOU NUAN NV O POU QIA RI RUA SEN SENG SHEI TE TEI YO ZEI
ZEN ZHEI ZHUAI
""".split())
OUT_OF_ROWS = {2101, 4808}
SPLIT_AT_AREA = {"BING", "SAN"}

# Rows whose bounds are fixed; the generator fails when the readings disagree.
EXPECTED_ROWS = [
    (1601, 1602, "A"), (1603, 1615, "AI"), (1616, 1624, "AN"), (1625, 1627, "ANG"),
    (1628, 1636, "AO"), (1637, 1654, "BA"), (1788, 1794, "BING"), (1801, 1802, "BING"),
    (5576, 5579, "ZUI"), (5580, 5581, "ZUN"), (5582, 5589, "ZUO"),
]
EXPECTED_ROW_COUNT = 367

# Level-1 characters at the seam of two syllables that have both readings: the
# order alone cannot tell their side, so they take their common reading.
SEAM_READINGS = {2083: "DA", 2228: "DU", 3002: "JIN", 3364: "LIN", 3824: "PIN", 3842: "POU",
                 4066: "ROU"}

MAPPED = {"LVE": "LUE", "NVE": "NUE", "HM": "M", "HNG": "NG"}
MODERN_FIELDS = ("kMandarin", "kXHC1983", "kTGHZ2013", "kHanyuPinlu")
ALL_FIELDS = MODERN_FIELDS + ("kHanyuPinyin",)
CHARS_PER_LINE = 10


def syllable_of(reading):
    decomposed = unicodedata.normalize("NFD", reading.lower()).replace("u\u0308", "v")
    name = "".join(c for c in decomposed if "a" <= c <= "z").upper()
    return MAPPED.get(name, name)


def field_readings(field, value):
    if field == "kHanyuPinlu":  # reading(frequency) ...
        return [item.split("(")[0] for item in value.split()]
    if field in ("kHanyuPinyin", "kXHC1983", "kTGHZ2013"):  # location:reading,reading ...
        return [r for item in value.split() for r in item.split(":")[1].split(",")]
    return value.split()


def load_unihan(path):
    fields = {}
    opener = bz2.open if path.endswith(".bz2") else open
    with opener(path, "rt", encoding="utf-8") as f:
        for line in f:
            if not line.startswith("U+"):
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field in ALL_FIELDS:
                fields.setdefault(int(code[2:], 16), {})[field] = value
    return fields


def readings_of(fields, names):
    known = set(SYLLABLES)
    out = []
    for field in names:
        for reading in field_readings(field, fields.get(field, "")):
            name = syllable_of(reading)
            if name in known and name not in out:
                out.append(name)
    return out


def gbk_ideographs():
    """(bytes, code point) of every two-byte GBK ideograph, in byte order."""
    out = []
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0xFF):
            if trail == 0x7F:
                continue
            pair = bytes((lead, trail))
            try:
                text = pair.decode("gbk")
            except UnicodeDecodeError:
                continue
            if len(text) == 1 and unicodedata.name(text, "").startswith("CJK"):
                out.append((pair, ord(text)))
    return out


def level1_codes():
    return [area * 100 + pos for area in range(16, 56) for pos in range(1, 95)
            if area * 100 + pos <= 5589]


def code_bytes(code):
    return bytes((code // 100 + 0xA0, code % 100 + 0xA0))


def gb2312_key(name):
    # GB2312 sorts lü and nü right after lu and nu (before luan and nuan).
    return name.replace("V", "U\0")


def sort_syllables(codes, candidates):
    """The syllable each level-1 character is sorted under."""
    order = sorted(SYLLABLES, key=gb2312_key)
    rank = {name: i for i, name in enumerate(order)}
    n, width = len(codes), len(order)
    # best[r] = most characters kept so far with the last kept one at rank <= r.
    best = [0] * width
    choice = []
    for code in codes:
        ranks = sorted({rank[s] for s in candidates[code]})
        picks = {r: best[r] + 1 for r in ranks}
        choice.append(picks)
        prefix = 0
        row = [0] * width
        for r in range(width):
            prefix = max(prefix, best[r], picks.get(r, 0))
            row[r] = prefix
        best = row
    # Walk back to recover one optimal non-decreasing assignment.
    assigned = [None] * n
    limit, need = width - 1, best[width - 1]
    for i in range(n - 1, -1, -1):
        if need == 0:
            break
        for r in sorted(choice[i], reverse=True):
            if r <= limit and choice[i][r] == need:
                assigned[i], limit, need = r, r, need - 1
                break
    # Characters left out take the syllable of their neighbours.
    unfit = []
    for i in range(n):
        if assigned[i] is None:
            before = next((assigned[j] for j in range(i - 1, -1, -1) if assigned[j] is not None), None)
            after = next((assigned[j] for j in range(i + 1, n) if assigned[j] is not None), None)
            if before != after and before is not None and after is not None:
                sys.exit("ambiguous level-1 character %d between %s and %s"
                         % (codes[i], order[before], order[after]))
            assigned[i] = before if before is not None else after
            unfit.append(codes[i])
    sorted_as = {code: order[assigned[i]] for i, code in enumerate(codes)}
    for here, there in zip(codes, codes[1:]):
        a, b = sorted_as[here], sorted_as[there]
        if a != b and (b in candidates[here] or a in candidates[there]) \
                and here not in SEAM_READINGS and there not in SEAM_READINGS:
            sys.exit("level-1 characters %d and %d could be %s or %s: add to SEAM_READINGS"
                     % (here, there, a, b))
    return sorted_as, unfit


def make_rows(codes, sorted_as):
    runs, seen, last = {}, set(), None
    for code in codes:
        name = sorted_as[code]
        if name != last and name in seen:
            sys.exit("syllable %s is not contiguous in level 1 (at %d)" % (name, code))
        seen.add(name)
        last = name
        if name in NO_ROW or code in OUT_OF_ROWS:
            continue
        spans = runs.setdefault(name, [])
        if spans and not (name in SPLIT_AT_AREA and code // 100 != spans[-1][1] // 100):
            spans[-1][1] = code
        else:
            spans.append([code, code])
    return sorted((low, high, name) for name, spans in runs.items() for low, high in spans)


def escape(data):
    return "".join("\\x%02X" % b for b in data)


def write_table(path, lists, rows, figures):
    index = {name: i for i, name in enumerate(SYLLABLES)}
    out = ["// Generated by tools/gen_pinyin.py from Unihan's Mandarin readings; do not edit.",
           "// %d syllables, %d rows, %d characters listed, %d distinct." % figures,
           "// Every GBK byte is escaped, so the table is the same whatever the compiler's",
           "// execution character set.",
           "// clang-format off",
           "",
           "constexpr PinyinSyllable kPinyinSyllables[] = {"]
    for name in SYLLABLES:
        chars = lists[name]
        if not chars:
            out.append('    {"%s", ""},' % name)
            continue
        out.append('    {"%s",' % name)
        for start in range(0, len(chars), CHARS_PER_LINE):
            piece = b"".join(chars[start:start + CHARS_PER_LINE])
            last = start + CHARS_PER_LINE >= len(chars)
            out.append('     "%s"%s' % (escape(piece), "}," if last else ""))
    out.append("};")
    out.append("")
    out.append("constexpr PinyinRange kPinyinRanges[] = {")
    for low, high, name in rows:
        out.append("    {%d, %d, %d},  // %s" % (low, high, index[name], name))
    out.append("};")
    out.append("// clang-format on")
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(out) + "\n")


def main():
    unihan = load_unihan(sys.argv[1] if len(sys.argv) > 1 else UNIHAN)
    ideographs = gbk_ideographs()
    readings = {}
    for pair, cp in ideographs:
        fields = unihan.get(cp, {})
        readings[pair] = readings_of(fields, MODERN_FIELDS) or readings_of(fields, ["kHanyuPinyin"])

    codes = level1_codes()
    candidates = {c: readings_of(unihan.get(ord(code_bytes(c).decode("gbk")), {}), ALL_FIELDS)
                  for c in codes}
    candidates.update({code: [name] for code, name in SEAM_READINGS.items()})
    sorted_as, unfit = sort_syllables(codes, candidates)
    added = 0
    for code in codes:
        pair = code_bytes(code)
        if sorted_as[code] not in readings[pair]:
            readings[pair].append(sorted_as[code])
            added += 1

    rows = make_rows(codes, sorted_as)
    in_row = {code for code in codes if any(low <= code <= high for low, high, _ in rows)}
    position = {name: i for i, name in enumerate(SYLLABLES)}
    dropped = []
    for code in codes:
        if code in in_row:
            continue
        pair = code_bytes(code)
        own = position[sorted_as[code]]
        earlier = [name for name in readings[pair] if position[name] < own]
        if earlier:
            readings[pair] = [name for name in readings[pair] if position[name] >= own]
            dropped.append("%d %s" % (code, "/".join(earlier)))
    for row in EXPECTED_ROWS:
        if row not in rows:
            sys.exit("row %d-%d %s does not come out of the readings" % row)
    with_rows = {name for _, _, name in rows}
    if len(rows) != EXPECTED_ROW_COUNT or with_rows != set(SYLLABLES) - NO_ROW:
        sys.exit("%d rows for %d syllables" % (len(rows), len(with_rows)))
    for code in OUT_OF_ROWS:
        if any(low <= code <= high for low, high, _ in rows):
            sys.exit("code %d lies in a row" % code)

    lists = {name: [] for name in SYLLABLES}
    for pair, _ in ideographs:
        for name in readings[pair]:
            lists[name].append(pair)
    for code in codes:
        if code not in in_row:
            first = next(name for name in SYLLABLES if code_bytes(code) in lists[name])
            if first != sorted_as[code]:
                sys.exit("level-1 code %d is searched as %s, sorted as %s"
                         % (code, first, sorted_as[code]))
    listed = sum(len(v) for v in lists.values())
    distinct = sum(1 for v in readings.values() if v)
    figures = (len(SYLLABLES), len(rows), listed, distinct)
    write_table(os.path.normpath(OUTPUT), lists, rows, figures)
    print("syllables %d, rows %d, characters listed %d, distinct %d" % figures)
    print("level-1 readings taken from the order alone: %d" % added)
    print("level-1 characters sorted by their neighbours' syllable: %s"
          % (", ".join(map(str, unfit)) or "none"))
    print("earlier readings left out for the search: %s" % (", ".join(dropped) or "none"))


if __name__ == "__main__":
    main()
