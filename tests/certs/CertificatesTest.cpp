// Certificates read from the prefix's real "MY" and "ROOT" stores, with
// certificates of the test's own added for each case and removed after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "auth/Certificates.h"
#include "certs/NamedCertificate.h"
#include "certs/StoreCert.h"
#include "certs/TestCertificates.h"

namespace {

using kqtest::StoreCert;

const CERT_INFO_RECORD* BySubject(const CCertInfoArray& a, const char* subject)
{
    for (const CERT_INFO_RECORD& r : a)
        if (std::strcmp(r.subject, subject) == 0) return &r;
    return nullptr;
}

std::vector<BYTE> HashOf(const CERT_INFO_RECORD& r) { return std::vector<BYTE>(r.hash, r.hash + r.hashLength); }

TEST(CertificatesTest, PersonalStoreListsNamedCertificatesWithTheirHashAndFriendlyName)
{
    StoreCert client("MY", kqtest::kClientCert, sizeof(kqtest::kClientCert), L"Alice at work");
    StoreCert second("MY", kqtest::kSecondClientCert, sizeof(kqtest::kSecondClientCert));
    StoreCert nameless("MY", kqtest::kNoSubjectCert, sizeof(kqtest::kNoSubjectCert), L"nameless");
    ASSERT_TRUE(client.ok() && second.ok() && nameless.ok());

    CCertInfoArray a;
    a.resize(3);   // left over from an earlier enumeration
    ASSERT_TRUE(EnumStoreCertificates(a, "MY"));

    const CERT_INFO_RECORD* c = BySubject(a, "Kestiq Test Client");
    ASSERT_NE(nullptr, c);
    EXPECT_STREQ("Kestiq Test Client", c->issuer);   // self-signed
    EXPECT_STREQ("Alice at work", c->friendlyName);
    EXPECT_EQ(1u, c->hasFriendlyName);
    EXPECT_EQ(0u, c->storeFlag);
    EXPECT_NE(nullptr, std::strstr(c->expiry, "46")) << c->expiry;   // NotAfter in 2046
    EXPECT_EQ(client.Sha1(), HashOf(*c));

    const CERT_INFO_RECORD* s = BySubject(a, "Kestiq Second Client");
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("", s->friendlyName);
    EXPECT_EQ(0u, s->hasFriendlyName);
    EXPECT_EQ(second.Sha1(), HashOf(*s));

    // The certificate without a subject name is not listed, friendly name or not.
    for (const CERT_INFO_RECORD& r : a) {
        EXPECT_NE(std::string(""), r.subject);
        EXPECT_NE(nameless.Sha1(), HashOf(r)) << r.subject;
    }
    EXPECT_EQ(c, FindCertByHash(a, client.Sha1().data(), 20));
    EXPECT_EQ(nullptr, FindCertByHash(a, nameless.Sha1().data(), 20));
    EXPECT_EQ(nullptr, FindCertByHash(a, client.Sha1().data(), 0));
}

TEST(CertificatesTest, RootStoreRecordsCarryTheStoreFlag)
{
    StoreCert root("ROOT", kqtest::kRootCaCert, sizeof(kqtest::kRootCaCert));
    ASSERT_TRUE(root.ok());
    CCertInfoArray a;
    ASSERT_TRUE(EnumStoreCertificates(a, "ROOT"));
    const CERT_INFO_RECORD* r = BySubject(a, "Kestiq Test Root CA");
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(1u, r->storeFlag);
    EXPECT_EQ(root.Sha1(), HashOf(*r));
}

TEST(CertificatesTest, ARecordCopyKeepsItsHashWhenTheListIsRefilled)
{
    StoreCert root("ROOT", kqtest::kRootCaCert, sizeof(kqtest::kRootCaCert));
    ASSERT_TRUE(root.ok());
    CCertInfoArray a;
    ASSERT_TRUE(EnumStoreCertificates(a, "ROOT"));
    const CERT_INFO_RECORD* r = BySubject(a, "Kestiq Test Root CA");
    ASSERT_NE(nullptr, r);
    CERT_INFO_RECORD chosen = *r;
    // Refilled, and refilled again after the certificate left the store.
    ASSERT_TRUE(EnumStoreCertificates(a, "ROOT"));
    a.clear();
    a.shrink_to_fit();
    EXPECT_EQ(root.Sha1(), HashOf(chosen));
}

TEST(CertificatesTest, AHashPropertyLongerThanTheRecordKeepsIsNotRead)
{
    // A store may hold any bytes as the hash property: up to the 152 bytes
    // the record (and a profile) keeps they are the certificate's hash, one
    // more and the record carries none.
    // Each byte its own, so that a hash cut or moved shows; what is read
    // after the hash (the friendly name, the expiry) only with a hash.
    for (DWORD size : {DWORD(1), DWORD(20), kCertHashMax, kCertHashMax + 1, DWORD(1000)}) {
        SCOPED_TRACE(size);
        PCCERT_CONTEXT cert = CertCreateCertificateContext(X509_ASN_ENCODING, kqtest::kClientCert,
                                                           sizeof(kqtest::kClientCert));
        ASSERT_NE(nullptr, cert);
        CRYPT_DATA_BLOB name = {(DWORD)sizeof(L"Alice at work"), (BYTE*)L"Alice at work"};
        ASSERT_TRUE(CertSetCertificateContextProperty(cert, CERT_FRIENDLY_NAME_PROP_ID, 0, &name));
        std::vector<BYTE> hash(size);
        for (DWORD i = 0; i < size; ++i) hash[i] = (BYTE)(i * 13 + size);
        CRYPT_DATA_BLOB blob = {size, hash.data()};
        ASSERT_TRUE(CertSetCertificateContextProperty(cert, CERT_SHA1_HASH_PROP_ID, 0, &blob));
        CERT_INFO_RECORD r = GetCertificateInfo(cert, 1);
        EXPECT_STREQ("Kestiq Test Client", r.subject);
        if (size <= kCertHashMax) {
            EXPECT_EQ(hash, HashOf(r));
            EXPECT_EQ(1u, r.storeFlag);
            EXPECT_STREQ("Alice at work", r.friendlyName);
        } else {
            EXPECT_EQ(0u, r.hashLength);
            EXPECT_EQ(std::vector<BYTE>(kCertHashMax, 0), std::vector<BYTE>(r.hash, r.hash + kCertHashMax));
            EXPECT_STREQ("", r.friendlyName);
            EXPECT_STREQ("", r.expiry);
        }
        CertFreeCertificateContext(cert);
    }
}

TEST(CertificatesTest, TestCertificatesLeaveTheStoresWithTheirHolders)
{
    for (const char* store : { "MY", "ROOT" }) {
        {
            StoreCert cert(store, kqtest::kClientCert, sizeof(kqtest::kClientCert));
            ASSERT_TRUE(cert.ok());
        }
        // A store opened afresh, as the next test program opens it.
        CCertInfoArray a;
        ASSERT_TRUE(EnumStoreCertificates(a, store));
        EXPECT_EQ(nullptr, BySubject(a, "Kestiq Test Client")) << store;
    }
}

TEST(CertificatesTest, NoStoreNameGivesAnEmptyList)
{
    CCertInfoArray a(2);
    EXPECT_FALSE(EnumStoreCertificates(a, nullptr));
    EXPECT_TRUE(a.empty());
    char name[256] = "stale";
    GetCertNameString(nullptr, FALSE, name);
    EXPECT_STREQ("", name);
    EXPECT_EQ(0u, GetCertificateInfo(nullptr, 1).hashLength);
}

// The names a record keeps are 255 characters at most, cut rather than
// lost: a subject, an issuer and a friendly name of 1, 255, 256 and 300
// characters, from certificates of the real "MY" store.  (A certificate
// without a subject is not listed at all: the first test.)
TEST(CertificatesTest, NamesAreKeptWholeUpTo255CharactersAndCutAfter)
{
    for (size_t length : {1u, 255u, 256u, 300u}) {
        SCOPED_TRACE(length);
        std::string cn;
        for (size_t i = 0; i < length; ++i) cn += (char)('a' + (i * 7 + length) % 26);
        std::wstring friendly(length, L'f');
        std::vector<BYTE> der = kqtest::CertificateNamed(cn);
        ASSERT_FALSE(der.empty());
        StoreCert cert("MY", der.data(), (DWORD)der.size(), friendly.c_str());
        ASSERT_TRUE(cert.ok());
        CCertInfoArray a;
        ASSERT_TRUE(EnumStoreCertificates(a, "MY"));
        const std::string kept = cn.substr(0, 255);
        const CERT_INFO_RECORD* r = BySubject(a, kept.c_str());
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(kept, r->subject);
        EXPECT_EQ(kept, r->issuer);
        EXPECT_EQ(std::string(std::min<size_t>(length, 255), 'f'), r->friendlyName);
        EXPECT_EQ(1u, r->hasFriendlyName);
        EXPECT_EQ(cert.Sha1(), HashOf(*r));
    }
}


}  // namespace
