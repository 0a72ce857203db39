// SPDX-License-Identifier: MIT
// Case-insensitive comparison of two NUL-terminated texts.
#ifndef QVDORVAXU_PROTONS_CRUNTIME_COMPAREFOLDEDTEXT_H
#define QVDORVAXU_PROTONS_CRUNTIME_COMPAREFOLDEDTEXT_H

// Compares byte by byte as unsigned values after folding A to Z to lower
// case, up to the first NUL; negative, 0 or positive as for strcmp. Other
// bytes, those above 0x7F included, compare as they are, whatever the locale.
int compareFoldedText(const char* left, const char* right) noexcept;

#endif
