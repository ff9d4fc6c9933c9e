// Character case under Windows-1251, string length and MulDiv.
#include <cstdlib>

#include "platform/common/cp1251.h"
#include "platform/kernel32/kernel32.h"

namespace {

// Win32 takes a "string" whose high word is zero as one character passed by value.
bool is_single_character(LPCSTR p) {
    return (reinterpret_cast<uintptr_t>(p) >> 16) == 0;
}

LPSTR convert(LPSTR text, unsigned char (*map)(unsigned char)) {
    if (is_single_character(text)) {
        auto c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(text));
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(map(c)));
    }
    for (char* p = text; *p; ++p) *p = static_cast<char>(map(static_cast<unsigned char>(*p)));
    return text;
}

}  // namespace

LPSTR CharLowerA(LPSTR lpsz) {
    return convert(lpsz, cp1251::to_lower);
}

LPSTR CharUpperA(LPSTR lpsz) {
    return convert(lpsz, cp1251::to_upper);
}

int lstrlenA(LPCSTR lpString) {
    if (!lpString) return 0;
    size_t n = 0;
    while (lpString[n]) ++n;
    return static_cast<int>(n);
}

// (number * numerator) / denominator with a 64-bit intermediate, rounded half away from
// zero; -1 when the denominator is 0 or the result does not fit in 32 bits.
int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0) return -1;
    int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
    bool negative = (product < 0) != (nDenominator < 0);
    uint64_t magnitude = static_cast<uint64_t>(product < 0 ? -product : product);
    uint64_t divisor = static_cast<uint64_t>(std::llabs(nDenominator));
    uint64_t quotient = magnitude / divisor;
    if (2 * (magnitude % divisor) >= divisor) ++quotient;
    if (quotient > 0x7FFFFFFFu) return -1;
    int result = static_cast<int>(quotient);
    return negative ? -result : result;
}
