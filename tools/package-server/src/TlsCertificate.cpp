#include "package_server/TlsCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

#include "platform/Files.h"

namespace quibex::tools {

namespace {

using File = platform::OwnedFile;

// Builds the extension from OpenSSL's config-string form, with the certificate as both issuer and
// subject. X509_add_ext adds a copy, so the built extension is freed either way.
bool AddExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) {
        return false;
    }
    bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

}  // namespace

bool WriteSelfSignedCertificate(const std::filesystem::path& certificatePath,
                                const std::filesystem::path& privateKeyPath, std::string* error) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), &X509_free);
    if (!key || !certificate) {
        *error = "no key or certificate could be made";
        return false;
    }
    X509* cert = certificate.get();
    // Version values count from zero, so 2 is an X.509 v3 certificate, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starting an hour back lets a client whose clock runs slightly behind still accept the
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 365L * 24 * 3600);
    X509_set_pubkey(cert, key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equal to subject makes the certificate self-signed. CA:TRUE with keyCertSign lets a
    // client trust it directly as a root, and the subject alternative names are what clients match
    // against the host.
    X509_set_issuer_name(cert, name);
    if (!AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        X509_sign(cert, key.get(), EVP_sha256()) == 0) {
        *error = "the certificate could not be signed";
        return false;
    }
    File keyFile(std::fopen(privateKeyPath.c_str(), "wb"));
    File certificateFile(std::fopen(certificatePath.c_str(), "wb"));
    if (!keyFile || !certificateFile ||
        PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1 ||
        PEM_write_X509(certificateFile.get(), cert) != 1) {
        *error = "the PEM files could not be written";
        return false;
    }
    return true;
}

}  // namespace quibex::tools
