#pragma once
// Pinyin syllables of GBK characters. The answer is the syllable's first
// letter, or '?' when none is found (then output is left unchanged).
// output receives the upper-case syllable and its NUL (at most 7 bytes).
//
// GetPinyin looks at the first character of a NUL-terminated text. The two
// lookups it uses in turn take a text of at least two bytes: the range of
// GB2312 level-1 codes (ordered by pinyin), then the per-syllable character
// lists, where a character with several readings takes the first syllable
// in table order.

char GetPinyin(const char* text, char* output);
char FindPinyinByAreaCode(const char* text, char* output);
char FindPinyinInSyllables(const char* text, char* output);
// Builds the syllable table when it is not yet built; both lookups call it
// first. PinyinTableCount is the number of syllables set up: 0 before, 413
// after.
void InitPinyinTable();
int PinyinTableCount();
