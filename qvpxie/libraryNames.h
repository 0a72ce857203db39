// SPDX-License-Identifier: MIT
// Names between the forms qvpxie meets them in: the drivers' UTF-16 texts,
// UTF-8 (command lines, output, JSON) and the library's narrow bytes
// (Latin-1 for a text Latin-1 can hold, else UTF-8; see narrowDriverText).
#ifndef QVDORVAXU_QVPXIE_LIBRARYNAMES_H
#define QVDORVAXU_QVPXIE_LIBRARYNAMES_H

#include <string>

namespace nNames {

// The bytes the library files a driver's text under, which a host passes.
std::string libraryName(const std::u16string& text);
// The same for a text given in UTF-8.
std::string libraryNameOfUtf8(const std::string& text);

// A name in the library's bytes as UTF-8: UTF-8 bytes that hold a character
// above U+00FF are UTF-8 already; any other bytes are Latin-1. Bytes that
// two texts give (a Latin-1 text that spells such UTF-8, as U+00C5 U+00A1
// spells U+0161) come back as the UTF-8 one.
std::string utf8OfLibraryName(const std::string& bytes);
// How the library holds the name, as utf8OfLibraryName reads the bytes:
// "ASCII", "Latin-1" or "UTF-8".
const char* libraryEncoding(const std::string& bytes);

} // namespace nNames

#endif
