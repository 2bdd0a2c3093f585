#pragma once
// Text held as UTF-8 and the Windows-1252 code page of files written by and
// for Windows programs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t codePoint);
// Bytes below 0x80 only.
bool IsAscii(std::string_view text);
// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool IsUtf8(std::string_view text);

// Windows-1252 bytes as UTF-8; the five bytes the code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their own code point.
std::string FromWindows1252(std::string_view bytes);

// UTF-8 text as Windows-1252 bytes, the inverse of FromWindows1252. A
// character the code page lacks, and every byte of a malformed sequence,
// becomes '?'.
std::string ToWindows1252(std::string_view utf8);

// Bytes from outside made safe for a log line: printable ASCII stays, every
// other byte (controls, DEL, 0x80 and above) and the backslash and double
// quote become \xNN, so the bytes can neither end the line, nor reach a
// terminal as an escape, nor pass for other text. At most `maxBytes` of the
// input are shown; "..." follows when there were more.
std::string PrintableBytes(std::string_view bytes, std::size_t maxBytes);

// At most `most` bytes of the UTF-8 text from byte `from`, neither end within
// a character (each moved back to a character's first byte), with "..." for
// each part left out: a typed text or a file's text as a message quotes it.
std::string ShortUtf8(std::string_view text, std::size_t most, std::size_t from = 0);
