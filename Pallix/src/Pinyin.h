#pragma once
// Pinyin syllables of GBK characters. The answer is the syllable's first
// letter, or '?' when none is found (then output is left unchanged).
// output receives the upper-case syllable and its NUL (at most 7 bytes).

char GetPinyin(const char* text, char* output);
char FindPinyinByAreaCode(const char* text, char* output);
char FindPinyinInSyllables(const char* text, char* output);
void InitPinyinTable();
