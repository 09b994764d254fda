// Loads ZemboUtilityLib.dll through its import library and prints the
// results of a few calls.
#include <cstdio>

#include "ZemboUtilityLib.h"

int main()
{
    std::printf("Add(2, 3) = %d\n", Add(2, 3));
    std::printf("CMyTestDll::Add(2147483647, 1) = %d\n", CMyTestDll::Add(2147483647, 1));

    char utf8[16];
    unsigned int length = 0;
    int rc = ZH_ENCODE::unicode_to_utf8(L"\u20AC", utf8, sizeof utf8, &length);
    std::printf("unicode_to_utf8(U+20AC) = %d, length %u, bytes", rc, length);
    for (unsigned int i = 0; i < length; ++i) {
        std::printf(" %02X", static_cast<unsigned char>(utf8[i]));
    }
    std::printf("\n");

    rc = ZH_ENCODE::unicode_to_utf8(L"\u20AC", utf8, 3, &length);
    std::printf("unicode_to_utf8(U+20AC) into 3 bytes = %d (%s), length %u\n", rc,
                rc == ZemboUtilityLib::BufferTooSmall ? "BufferTooSmall" : "unexpected", length);

    wchar_t wide[4];
    rc = ZH_ENCODE::latin_to_unicode("\xE9", wide, 4, &length);
    std::printf("latin_to_unicode(E9) = %d, length %u, U+%04X\n", rc, length,
                static_cast<unsigned>(wide[0]));

    char text[64];
    rc = ZH_ENCODE::encode_md5("abc", text, sizeof text, &length);
    std::printf("encode_md5(\"abc\") = %d, %s\n", rc, text);
    rc = ZH_ENCODE::encode_base64("Hello, host", text, sizeof text, &length);
    std::printf("encode_base64(\"Hello, host\") = %d, %s\n", rc, text);

    // List results: the slots start null; the library replaces what they
    // hold on each call, and the host deletes the last strings itself.
    wchar_t* slots[4] = {};
    unsigned int entries = 0;
    rc = ZH_ENCODE::separateEmail(L"ann@example.com;bob@example.org;", L";", slots, 4, &entries);
    std::printf("separateEmail = %d, %u entries:", rc, entries);
    for (unsigned int i = 0; i < entries; ++i) {
        std::printf(" %ls", slots[i]);
    }
    std::printf("\n");
    for (wchar_t*& slot : slots) {
        delete[] slot;
        slot = nullptr;
    }

    wchar_t work[MAX_PATH];
    rc = ZH_CHECKPATH::GetWorkPath(work, MAX_PATH, &length);
    std::printf("GetWorkPath = %d, length %u\n", rc, length);
    return 0;
}
