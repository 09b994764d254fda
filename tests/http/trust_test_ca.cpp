// Adds the loopback test server's CA to the current user's Root store, or
// removes it again, so that HTTPS tests can reach the server.
//   trust_test_ca add <ca.der>   removes earlier copies, then adds this one
//   trust_test_ca remove         removes every copy
#include "external/util/win32.h"

#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const wchar_t kSubject[] = L"ZemboUtilityLib Test CA";

// Deletes every certificate of the current user's Root store whose subject
// holds the test CA's name; returns how many were deleted, or -1 when the
// store cannot be opened. The registry store is opened itself: deleting
// through the system store's collection does not last.
int removeTestCa()
{
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0,
                                     CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (store == nullptr) {
        return -1;
    }
    int removed = 0;
    for (;;) {
        PCCERT_CONTEXT cert = CertFindCertificateInStore(
            store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, CERT_FIND_SUBJECT_STR, kSubject,
            nullptr);
        if (cert == nullptr) {
            break;
        }
        // Deleting frees the context.
        if (!CertDeleteCertificateFromStore(cert)) {
            break;
        }
        ++removed;
    }
    CertCloseStore(store, 0);
    return removed;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string action = argc > 1 ? argv[1] : "";
    if (action == "remove" && argc == 2) {
        const int removed = removeTestCa();
        std::printf("removed %d test CA certificate(s)\n", removed);
        return removed < 0 ? 1 : 0;
    }
    if (action == "add" && argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        const std::vector<char> der((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
        if (der.empty()) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        removeTestCa();
        if (!CertAddEncodedCertificateToSystemStoreW(
                L"Root", reinterpret_cast<const BYTE*>(der.data()),
                static_cast<DWORD>(der.size()))) {
            std::fprintf(stderr, "adding the test CA failed: %lu\n", GetLastError());
            return 1;
        }
        std::printf("test CA trusted\n");
        return 0;
    }
    std::fprintf(stderr, "usage: trust_test_ca add <ca.der> | remove\n");
    return 2;
}
