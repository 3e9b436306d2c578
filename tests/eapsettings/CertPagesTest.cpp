// The certificate pages over the prefix's real "MY" and "ROOT" stores, with
// certificates of the test's own added for each case and taken out after:
// what the lists show, what a choice stores (the store's SHA-1 property),
// and that a choice survives a refill and an Edit.
#include "eapsettings/EapFixture.h"

#include "certs/StoreCert.h"
#include "certs/TestCertificates.h"
#include "eapsettings/TwinCertificate.h"

namespace {

using kqtest::EapTest;
using kqtest::StoreCert;

// The store's SHA-1 hash property of one of its certificates, as hex text.
std::string StoreHashHex(const char* store, const BYTE* der, DWORD size)
{
    // The hex text stays empty when the store cannot be opened, the certificate is not in it or
    // the property cannot be read, and callers assert a length of 40 to catch these cases.
    std::string hex;
    HCERTSTORE h = CertOpenSystemStoreA(0, store);
    if (!h) return hex;
    PCCERT_CONTEXT mine = CertCreateCertificateContext(X509_ASN_ENCODING, der, size);
    // CERT_FIND_EXISTING returns the store's own copy of the certificate built from the DER bytes,
    // so the hash is read from the store's property and not computed from the bytes passed in.
    PCCERT_CONTEXT c = mine ? CertFindCertificateInStore(h, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, mine, nullptr)
                            : nullptr;
    // A SHA-1 hash is 20 bytes, so a successful read gives 40 hex characters.
    BYTE hash[20];
    DWORD n = sizeof(hash);
    if (c && CertGetCertificateContextProperty(c, CERT_SHA1_HASH_PROP_ID, hash, &n))
        hex = kqtest::BytesToHexText(hash, (int)n);
    // The store's copy and the locally built context are freed separately, and the store is closed
    // last.
    if (c) CertFreeCertificateContext(c);
    if (mine) CertFreeCertificateContext(mine);
    CertCloseStore(h, 0);
    return hex;
}

// Of two certificates of a store, the hash (hex text) of the one the store
// lists first; "" when neither is listed.
std::string FirstListedOf(const char* store, const std::string& a, const std::string& b)
{
    std::string first;
    HCERTSTORE h = CertOpenSystemStoreA(0, store);
    if (!h) return first;
    // Enumeration follows the store's own order, and the loop stops at the first certificate whose
    // hash equals a or b.
    for (PCCERT_CONTEXT c = nullptr; first.empty() && (c = CertEnumCertificatesInStore(h, c)) != nullptr;) {
        BYTE hash[20];
        DWORD n = sizeof(hash);
        if (CertGetCertificateContextProperty(c, CERT_SHA1_HASH_PROP_ID, hash, &n)) {
            std::string hex = kqtest::BytesToHexText(hash, (int)n);
            if (hex == a || hex == b) first = hex;
        }
        // CertEnumCertificatesInStore frees the previous context on each call, so only the context
        // held when a match ends the loop early needs freeing; when enumeration runs out it
        // returns null and there is nothing to free.
        if (!first.empty()) CertFreeCertificateContext(c);
    }
    CertCloseStore(h, 0);
    return first;
}

// Adds a profile on the EAP tab and saves it, returning the saved name so that a test can read the
// stored values back.
class CertPages : public EapTest {
protected:
    // PEAP credentials that pass, so that OK saves.
    void AddPeapWithCredentials(UINT method = ID_EAP_PEAP)
    {
        // Starts from a WPA2 profile, then switches the method, for example to ID_EAP_TLS.
        AddWpa2();
        Command(m_eap, method);
        Type(m_cred, IDC_CRED_ID, "alice");
        Type(m_cred, IDC_CRED_TUNNEL_ID, "alice");
        Type(m_cred, IDC_CRED_TUNNEL_PASSWORD, "wonderland");
    }
    // OK; the new profile's name ("" when it was not saved).
    std::string OkSaved()
    {
        // The name is read before Ok, because the check that follows needs the name the editor
        // held.
        std::string name = TextOf(m_sys, IDC_SYS_PROFILE_NAME);
        Ok();
        // An empty result means OK was refused: either no profile of that name exists or the
        // editor is still shown.
        return ProfileExists(name.c_str()) && !EditorShown() ? name : "";
    }
};

TEST_F(CertPages, ClientListShowsNamedCertificatesAndStoresTheChosenHash)
{
    // Only the first certificate is added with a friendly name, so a later step can check the
    // empty friendly-name text on the second one.
    StoreCert client("MY", kqtest::kClientCert, sizeof(kqtest::kClientCert), L"Alice at work");
    StoreCert second("MY", kqtest::kSecondClientCert, sizeof(kqtest::kSecondClientCert));
    StoreCert nameless("MY", kqtest::kNoSubjectCert, sizeof(kqtest::kNoSubjectCert), L"nameless");
    ASSERT_TRUE(client.ok() && second.ok() && nameless.ok());

    AddPeapWithCredentials(ID_EAP_TLS);
    EapTab(CEapSettingsDlg::TAB_CLIENT_CERT);
    ASSERT_EQ(m_client, FrontEapPage());
    // The combo stays disabled until the use box is clicked.
    EXPECT_FALSE(Enabled(m_client, IDC_CCERT_COMBO));
    ClickIn(m_client, IDC_CCERT_USE);
    EXPECT_TRUE(Enabled(m_client, IDC_CCERT_COMBO));
    EXPECT_TRUE(Enabled(m_client, IDC_CCERT_FRIENDLY));
    // The nameless certificate is not listed; the first one is chosen.
    std::vector<std::string> items = ComboItems(m_client, IDC_CCERT_COMBO);
    // The items are sorted before comparing, because their order follows the store's order.
    std::sort(items.begin(), items.end());
    EXPECT_EQ((std::vector<std::string>{ "Kestiq Second Client", "Kestiq Test Client" }), items);
    // Filling the list selects its first line, compared here with the unsorted list.
    EXPECT_EQ(ComboItems(m_client, IDC_CCERT_COMBO)[0], ComboSelection(m_client, IDC_CCERT_COMBO));

    ASSERT_TRUE(PickComboItem(m_client, IDC_CCERT_COMBO, "Kestiq Test Client"));
    EXPECT_EQ("Kestiq Test Client", TextOf(m_client, IDC_CCERT_ISSUED_TO));
    EXPECT_EQ("Kestiq Test Client", TextOf(m_client, IDC_CCERT_ISSUED_BY));
    EXPECT_NE(std::string::npos, TextOf(m_client, IDC_CCERT_EXPIRY).find("46"));
    EXPECT_EQ("Alice at work", TextOf(m_client, IDC_CCERT_FRIENDLY));
    Shot("eap-client-cert");
    // Without a friendly name the value is empty.
    ASSERT_TRUE(PickComboItem(m_client, IDC_CCERT_COMBO, "Kestiq Second Client"));
    EXPECT_EQ("Kestiq Second Client", TextOf(m_client, IDC_CCERT_ISSUED_TO));
    // Choosing a line refills all four texts, so the friendly name from the first pick does not
    // carry over.
    EXPECT_EQ("", TextOf(m_client, IDC_CCERT_FRIENDLY));

    // The second client was picked last, so its hash is the one expected in the stored values.
    std::string name = OkSaved();
    ASSERT_NE("", name);
    EXPECT_EQ("1", Stored(name.c_str(), "AuthenProtocol"));
    EXPECT_EQ("1", Stored(name.c_str(), "UseClientCert"));
    // ClientCertLen counts bytes (20 for SHA-1), while ClientCertData holds them as 40 hex
    // characters, as the next checks show.
    EXPECT_EQ("20", Stored(name.c_str(), "ClientCertLen"));
    EXPECT_EQ(StoreHashHex("MY", kqtest::kSecondClientCert, sizeof(kqtest::kSecondClientCert)),
              Stored(name.c_str(), "ClientCertData"));
    EXPECT_EQ(40u, Stored(name.c_str(), "ClientCertData").size());
}

TEST_F(CertPages, AnyTrustedCaStoresNoHashAndAChosenCaSurvivesARefill)
{
    StoreCert root("ROOT", kqtest::kRootCaCert, sizeof(kqtest::kRootCaCert));
    StoreCert other("ROOT", kqtest::kOtherCaCert, sizeof(kqtest::kOtherCaCert));
    ASSERT_TRUE(root.ok() && other.ok());
    // The expected data is the store's own hash property, read the same way the page stores it.
    const std::string rootHash = StoreHashHex("ROOT", kqtest::kRootCaCert, sizeof(kqtest::kRootCaCert));
    ASSERT_EQ(40u, rootHash.size());

    // Each case gives the combo line to pick, whether to refill the list first, and the stored
    // length and data expected; "any trusted CA" stores length 0 and no data.
    const struct {
        const char* what;
        const char* choice;
        bool refill;
        const char* len;
        std::string data;
    } cases[] = {
        { "any trusted CA", CServerCertPage::kAnyTrustedCa, false, "0", "" },
        { "the test CA", "Kestiq Test Root CA", false, "20", rootHash },
        { "the test CA after a refill", "Kestiq Test Root CA", true, "20", rootHash },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh profile is added for each case, because the previous case's OK closed the
        // editor.
        AddPeapWithCredentials();
        EapTab(CEapSettingsDlg::TAB_SERVER_CERT);
        ClickIn(m_server, IDC_SCERT_USE);
        std::vector<std::string> items = ComboItems(m_server, IDC_SCERT_COMBO);
        ASSERT_FALSE(items.empty());
        // The "any trusted CA" line always comes first, ahead of the store's certificates.
        EXPECT_EQ(CServerCertPage::kAnyTrustedCa, items[0]);
        EXPECT_NE(items.end(), std::find(items.begin(), items.end(), "Kestiq Other CA"));
        ASSERT_TRUE(PickComboItem(m_server, IDC_SCERT_COMBO, c.choice));
        if (c.refill) {
            // The list is emptied and built again; the choice is the page's own copy.
            ClickIn(m_server, IDC_SCERT_USE);
            ClickIn(m_server, IDC_SCERT_USE);
            EXPECT_EQ(c.choice, ComboSelection(m_server, IDC_SCERT_COMBO));
        }
        // The server name is required for the save, and typing it leaves NameRule at "0", as
        // checked below.
        Type(m_server, IDC_SCERT_SERVER_NAME, "radius.kestiq.test");
        if (c.refill) Shot("eap-server-cert");
        std::string name = OkSaved();
        ASSERT_NE("", name);
        EXPECT_EQ("1", Stored(name.c_str(), "UseServerCert"));
        EXPECT_EQ(c.len, Stored(name.c_str(), "ServerCertLen"));
        EXPECT_EQ(c.data, Stored(name.c_str(), "ServerCertData"));
        EXPECT_EQ("radius.kestiq.test", Stored(name.c_str(), "ServerName"));
        EXPECT_EQ("0", Stored(name.c_str(), "NameRule"));
    }
}

TEST_F(CertPages, ALineOfTwoCasOfOneNameChoosesTheFirstListedOfThatName)
{
    StoreCert root("ROOT", kqtest::kRootCaCert, sizeof(kqtest::kRootCaCert));
    StoreCert twin("ROOT", kqtest::kTwinRootCaCert, sizeof(kqtest::kTwinRootCaCert));
    ASSERT_TRUE(root.ok() && twin.ok());
    const std::string rootHash = StoreHashHex("ROOT", kqtest::kRootCaCert, sizeof(kqtest::kRootCaCert));
    const std::string twinHash = StoreHashHex("ROOT", kqtest::kTwinRootCaCert, sizeof(kqtest::kTwinRootCaCert));
    // The expected hash depends on which of the two the ROOT store lists first, so it is read from
    // the store and not assumed.
    const std::string first = FirstListedOf("ROOT", rootHash, twinHash);
    ASSERT_FALSE(first.empty());

    AddPeapWithCredentials();
    EapTab(CEapSettingsDlg::TAB_SERVER_CERT);
    ClickIn(m_server, IDC_SCERT_USE);
    HWND combo = GetDlgItem(m_server->m_hWnd, IDC_SCERT_COMBO);
    std::vector<std::string> items = ComboItems(m_server, IDC_SCERT_COMBO);
    std::vector<int> lines;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == "Kestiq Test Root CA") lines.push_back((int)i);
    // Both CAs have the same subject and show the same line text, so exactly two lines match.
    ASSERT_EQ(2u, lines.size());
    // The line's text is what is compared: either line chooses the first
    // certificate listed with that subject.
    for (int line : lines) {
        SCOPED_TRACE(line);
        // CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent by hand as a user's
        // choice would send it.
        SendMessageA(combo, CB_SETCURSEL, line, 0);
        SendMessageA(m_server->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SCERT_COMBO, CBN_SELCHANGE), (LPARAM)combo);
        Pump();
        // StoreSettings fills a fresh settings struct with what the pages would save, so the
        // chosen hash can be checked without pressing OK.
        Dot1xSettings d;
        m_eap->StoreSettings(d);
        EXPECT_EQ(first, kqtest::BytesToHexText(d.serverCert, d.serverCertLength));
    }
}

// Two client certificates that show the same four texts (another key, the
// same names, end of validity and friendly name): whichever of their lines
// is chosen, the first of them the store lists is the one stored.
TEST_F(CertPages, ALineOfTwoClientCertificatesOfOneLookChoosesTheFirstListed)
{
    StoreCert client("MY", kqtest::kClientCert, sizeof(kqtest::kClientCert), L"Alice at work");
    StoreCert twin("MY", kqtest::kTwinClientCert, sizeof(kqtest::kTwinClientCert), L"Alice at work");
    ASSERT_TRUE(client.ok() && twin.ok());
    const std::string clientHash = StoreHashHex("MY", kqtest::kClientCert, sizeof(kqtest::kClientCert));
    const std::string twinHash = StoreHashHex("MY", kqtest::kTwinClientCert, sizeof(kqtest::kTwinClientCert));
    ASSERT_EQ(40u, clientHash.size());
    ASSERT_EQ(40u, twinHash.size());
    // Different keys give different hashes, so the stored data shows which certificate was chosen.
    ASSERT_NE(clientHash, twinHash);
    const std::string first = FirstListedOf("MY", clientHash, twinHash);
    ASSERT_FALSE(first.empty());

    AddPeapWithCredentials(ID_EAP_TLS);
    EapTab(CEapSettingsDlg::TAB_CLIENT_CERT);
    ClickIn(m_client, IDC_CCERT_USE);
    std::vector<std::string> items = ComboItems(m_client, IDC_CCERT_COMBO);
    std::vector<int> lines;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == "Kestiq Test Client") lines.push_back((int)i);
    ASSERT_EQ(2u, lines.size());

    HWND combo = GetDlgItem(m_client->m_hWnd, IDC_CCERT_COMBO);
    std::string shown[2][4];
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        // Chosen with the keyboard: Home, then down to the line.
        SetFocus(combo);
        SendMessageA(combo, WM_KEYDOWN, VK_HOME, 0);
        for (int i = 0; i < lines[k]; ++i) SendMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);
        Pump();
        // Confirms the keyboard reached the intended line before its texts are read.
        ASSERT_EQ(lines[k], (int)SendMessageA(combo, CB_GETCURSEL, 0, 0));
        const UINT values[4] = { IDC_CCERT_ISSUED_TO, IDC_CCERT_ISSUED_BY, IDC_CCERT_EXPIRY, IDC_CCERT_FRIENDLY };
        for (int v = 0; v < 4; ++v) shown[k][v] = TextOf(m_client, values[v]);
        EXPECT_EQ("Kestiq Test Client", shown[k][0]);
        EXPECT_EQ("Alice at work", shown[k][3]);

        std::string name = OkSaved();
        ASSERT_NE("", name);
        EXPECT_EQ("1", Stored(name.c_str(), "UseClientCert"));
        EXPECT_EQ("20", Stored(name.c_str(), "ClientCertLen"));
        EXPECT_EQ(first, Stored(name.c_str(), "ClientCertData"));
        // OK closed the editor after the first pass, so a new profile is opened for the second; no
        // new profile is needed after the last pass.
        if (k == 0) {
            AddPeapWithCredentials(ID_EAP_TLS);
            EapTab(CEapSettingsDlg::TAB_CLIENT_CERT);
            ClickIn(m_client, IDC_CCERT_USE);
        }
    }
    // The two lines look the same in every text the page shows.
    for (int v = 0; v < 4; ++v) EXPECT_EQ(shown[0][v], shown[1][v]) << v;
}

TEST_F(CertPages, EditChoosesTheStoredCertificatesAgain)
{
    StoreCert client("MY", kqtest::kClientCert, sizeof(kqtest::kClientCert), L"Alice at work");
    StoreCert second("MY", kqtest::kSecondClientCert, sizeof(kqtest::kSecondClientCert));
    StoreCert root("ROOT", kqtest::kOtherCaCert, sizeof(kqtest::kOtherCaCert));
    ASSERT_TRUE(client.ok() && second.ok() && root.ok());
    // A certificate that was in the store when the profile was made, and is gone.
    const BYTE gone[20] = { 0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };

    const struct {
        const char* what;
        std::vector<BYTE> clientHash, serverHash;
        const char* clientShown;
        const char* serverShown;
    } cases[] = {
        { "both in their stores", second.Sha1(), root.Sha1(), "Kestiq Second Client", "Kestiq Other CA" },
        { "both gone from their stores", std::vector<BYTE>(gone, gone + 20), std::vector<BYTE>(gone, gone + 20), "",
          "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileSettings s = kqtest::CorpProfile();
        s.dot1x.eapMethod = 1;   // TLS
        s.dot1x.identity = "alice";
        s.dot1x.useClientCert = 1;
        // The hash is copied into the settings' fixed arrays, and its length is stored beside it.
        s.dot1x.clientCertLength = (int)c.clientHash.size();
        std::copy(c.clientHash.begin(), c.clientHash.end(), s.dot1x.clientCert);
        s.dot1x.useServerCert = 1;
        s.dot1x.serverName = "kestiq.test";
        // NameRule 1 is expected to show as the domain box checked and to be stored again as "1".
        s.dot1x.nameRule = 1;
        s.dot1x.intermediateCert = 1;
        s.dot1x.serverCertLength = (int)c.serverHash.size();
        std::copy(c.serverHash.begin(), c.serverHash.end(), s.dot1x.serverCert);
        ASSERT_TRUE(WriteProfile("Corp", s));
        // The profile list is reloaded so that Edit can find the profile just written.
        m_page->LoadProfileList();
        Edit("Corp");
        Tab(EDIT_TAB_8021X);
        EXPECT_EQ("TLS/SmartCard", TextOf(m_eap, IDC_EAP_METHOD));
        EXPECT_TRUE(Checked(m_client, IDC_CCERT_USE));
        // A hash that matches no listed certificate leaves the combo and the issued-to text empty.
        EXPECT_EQ(c.clientShown, ComboSelection(m_client, IDC_CCERT_COMBO));
        EXPECT_EQ(c.clientShown, TextOf(m_client, IDC_CCERT_ISSUED_TO));
        EXPECT_TRUE(Checked(m_server, IDC_SCERT_USE));
        EXPECT_TRUE(Checked(m_server, IDC_SCERT_INTERMEDIATE));
        EXPECT_TRUE(Checked(m_server, IDC_SCERT_DOMAIN));
        EXPECT_EQ("kestiq.test", TextOf(m_server, IDC_SCERT_SERVER_NAME));
        EXPECT_EQ(c.serverShown, ComboSelection(m_server, IDC_SCERT_COMBO));
        // Saving again keeps what the profile held, listed or not.
        Ok();
        ASSERT_FALSE(EditorShown());
        // The hex of the profile's 20 bytes must survive the save even when no line in the combo
        // matched them.
        EXPECT_EQ(kqtest::BytesToHexText(c.clientHash.data(), 20), Stored("Corp", "ClientCertData"));
        EXPECT_EQ(kqtest::BytesToHexText(c.serverHash.data(), 20), Stored("Corp", "ServerCertData"));
        EXPECT_EQ("1", Stored("Corp", "NameRule"));
        EXPECT_EQ("1", Stored("Corp", "IntermediateCert"));
    }
}

}  // namespace
