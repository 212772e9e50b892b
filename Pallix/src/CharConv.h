#pragma once
// One-character GBK <-> UTF-8 of the support library. The program itself
// converts whole texts with GbkText.h, the SMS gateway client too (with
// Fallback::Fail). Every non-ASCII character is taken as a BMP code unit
// written as exactly three UTF-8 bytes.

// Two GBK bytes to three UTF-8 bytes; 3, or a negative error code with out untouched.
int AnsiCharToUtf8(const unsigned char* in, unsigned char* out);
// Three UTF-8 bytes to GBK; bytes written (1 or 2), or a negative error code.
// A character GBK lacks gives the default character '?'.
int Utf8CharToAnsi(const unsigned char* in, unsigned char* out);
