// A self-issued certificate made here with the common name a case needs (of
// any length), DER-encoded by CryptoAPI itself.  Its signature is not a real
// one: nothing that lists or stores certificates verifies it.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <string>
#include <vector>

namespace kqtest {

inline std::vector<BYTE> EncodedObject(LPCSTR type, const void* info)
{
    DWORD size = 0;
    if (!CryptEncodeObject(X509_ASN_ENCODING, type, info, nullptr, &size)) return {};
    std::vector<BYTE> out(size);
    if (!CryptEncodeObject(X509_ASN_ENCODING, type, info, out.data(), &size)) return {};
    out.resize(size);
    return out;
}

// Subject and issuer "CN=<commonName>"; serial number `serial` keeps two
// certificates of one name apart.  Valid from 2026 to 2046.
inline std::vector<BYTE> CertificateNamed(const std::string& commonName, BYTE serial = 0x2A)
{
    CERT_RDN_ATTR attr = {};
    attr.pszObjId = (LPSTR)szOID_COMMON_NAME;
    attr.dwValueType = CERT_RDN_PRINTABLE_STRING;
    attr.Value.cbData = (DWORD)commonName.size();
    attr.Value.pbData = (BYTE*)commonName.data();
    CERT_RDN rdn = {1, &attr};
    CERT_NAME_INFO nameInfo = {1, &rdn};
    std::vector<BYTE> name = EncodedObject(X509_NAME, &nameInfo);
    if (name.empty()) return {};

    BYTE key[64];
    for (int i = 0; i < 64; ++i) key[i] = (BYTE)(i * 7 + 1);
    CERT_INFO info = {};
    info.dwVersion = CERT_V3;
    info.SerialNumber.cbData = 1;
    info.SerialNumber.pbData = &serial;
    info.SignatureAlgorithm.pszObjId = (LPSTR)szOID_RSA_SHA1RSA;
    info.Issuer.cbData = info.Subject.cbData = (DWORD)name.size();
    info.Issuer.pbData = info.Subject.pbData = name.data();
    SYSTEMTIME from = {2026, 12, 0, 10, 0, 0, 0, 0}, to = {2046, 12, 0, 5, 0, 0, 0, 0};
    SystemTimeToFileTime(&from, &info.NotBefore);
    SystemTimeToFileTime(&to, &info.NotAfter);
    info.SubjectPublicKeyInfo.Algorithm.pszObjId = (LPSTR)szOID_RSA_RSA;
    info.SubjectPublicKeyInfo.PublicKey.cbData = sizeof(key);
    info.SubjectPublicKeyInfo.PublicKey.pbData = key;
    std::vector<BYTE> toBeSigned = EncodedObject(X509_CERT_TO_BE_SIGNED, &info);
    if (toBeSigned.empty()) return {};

    BYTE signature[64];
    for (int i = 0; i < 64; ++i) signature[i] = (BYTE)(0xA5 ^ i);
    CERT_SIGNED_CONTENT_INFO cert = {};
    cert.ToBeSigned.cbData = (DWORD)toBeSigned.size();
    cert.ToBeSigned.pbData = toBeSigned.data();
    cert.SignatureAlgorithm.pszObjId = (LPSTR)szOID_RSA_SHA1RSA;
    cert.Signature.cbData = sizeof(signature);
    cert.Signature.pbData = signature;
    return EncodedObject(X509_CERT, &cert);
}

}  // namespace kqtest
