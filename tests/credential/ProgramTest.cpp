// Kestiq.exe itself against the accounts of the simulated air: the active
// profile of the adapter key is applied at start, the program's own timers
// poll the link, and the supplicant stand-in decides on what the program's
// credential worker answered.  Each method authenticates and the icon turns
// good; a wrong password shows the re-entry panel, where the right one is
// stored and connects; a server that fails the CA check ends in 301.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <memory>
#include <string>
#include <vector>

#include "certs/StoreCert.h"
#include "certs/TestCertificates.h"
#include "core/AdapterDiscovery.h"
#include "core/HexUtil.h"
#include "core/ProfileStore.h"
#include "core/RegistryStore.h"
#include "credential/Accounts.h"
#include "mainwnd/WindowProbe.h"
#include "resource.h"
#include "sim/client/SimTestSupport.h"
#include "support/AdapterKey.h"
#include "support/Restore.h"
#include "tray/AdapterFixture.h"
#include "tray/KestiqProcess.h"

namespace {

using kqtest::Dot1xProfile;
using kqtest::WaitFor;

const char kWindowTitle[] = "Tolvane Wireless Utility";

// Writes each byte as two lowercase hex digits, e.g. {0xAB, 0x01} gives "ab01"; hex holds the two
// digits and the terminator. The CA test uses it to put a certificate hash into the account's ca=
// field.
std::string HexOf(const std::vector<BYTE>& bytes)
{
    std::string s;
    char hex[3];
    for (BYTE b : bytes) {
        std::snprintf(hex, sizeof(hex), "%02x", b);
        s += hex;
    }
    return s;
}

// Gives the 20-byte SHA-1 of a DER certificate. If CryptHashCertificate fails, it returns an empty
// vector, so callers can check for size 20.
std::vector<BYTE> Sha1Of(const BYTE* der, DWORD size)
{
    std::vector<BYTE> hash(20);
    DWORD n = 20;
    if (!CryptHashCertificate(0, CALG_SHA1, 0, der, size, hash.data(), &n)) hash.clear();
    return hash;
}

// Runs the built program against the default simulated adapter. Every test writes its profile into
// that adapter's registry key before the program starts.
class ProgramTest : public kqtest::DefaultAdapterTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, because the adapter key path is looked up for the adapter it
        // provides.
        DefaultAdapterTest::SetUp();
        m_adapterPath = kqtest::AdapterKeyPath(kGuid);
        ASSERT_FALSE(m_adapterPath.empty());
        m_key.reset(new kqtest::KeyGuard(HKEY_LOCAL_MACHINE, m_adapterPath));
        // m_regPath is a member, so it is constructed before SetUp runs and holds the value from
        // before this assignment. The assignment points the in-process profile writers
        // (WriteProfile, CopyProfileToAdapterKey) at the same key the program reads.
        g_strAdapterRegPath = m_adapterPath.c_str();
        // Each test starts with no Profile\Station subkey under the adapter key.
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, (m_adapterPath + "\\Profile\\Station").c_str());
        // Only the test's networks, so that nothing else is joined.
        ASSERT_TRUE(m_sim.ClearNetworks());
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp. The program is stopped before the files it
        // wrote are deleted and before the key guard and the base fixture go.
        m_kestiq.Stop();
        for (const std::string& f : m_files) DeleteFileA(f.c_str());
        m_key.reset();
        DefaultAdapterTest::TearDown();
    }

    // A fatal assertion inside a helper only leaves the helper, not the test. The test then goes
    // on with whatever state the helper left. The same holds for Activate and Start.
    void PutNetwork(const char* ssid, int n, unsigned security, const std::string& eap)
    {
        ASSERT_TRUE(kqtest::PutAccount(m_sim, ssid, n, security, eap));
    }
    // The profile stored and made the adapter key's active one, as the
    // profile page's Activate leaves it.
    void Activate(const char* name, const ProfileSettings& s)
    {
        // The order matters. The profile is stored first, then named current with WPS off, and
        // then copied into the adapter key. Stored("", ...) and Stored(name, ...) can then read
        // the same values.
        ASSERT_TRUE(WriteProfile(name, s));
        ASSERT_TRUE(WriteAdapterText(REGSTR_CUR_PROFILE, name));
        ASSERT_TRUE(WriteAdapterText(REGSTR_PROFILE_WPS, "0"));
        ASSERT_TRUE(CopyProfileToAdapterKey(name));
    }
    // Kestiq.exe started (with the configuration window unless "-s"); its
    // start-up apply goes on without waiting out the scan.
    void Start(const char* args)
    {
        ASSERT_TRUE(m_kestiq.Start(kqtest::BuiltProgram(), args));
        ASSERT_TRUE(m_kestiq.WaitReady());
        m_kestiq.FinishStartupApply();
    }
    // Polls for the tray icon to be IDI_TRAY_GOOD for up to 30 seconds by default. It returns
    // false if that never happens.
    bool IconGood(DWORD ms = 30000) { return WaitFor([&] { return m_kestiq.Icon() == IDI_TRAY_GOOD; }, ms); }
    // A position in the simulator's log. The queries below only see lines written after it, so
    // each case or run reads only its own conversation.
    DWORD Mark() { return kqtest::LogMark(m_sim); }
    std::vector<std::string> Supplicant(DWORD mark, const std::string& prefix)
    {
        return kqtest::SupplicantLines(m_sim, mark, prefix);
    }
    // The stand-in's lines since mark that begin with prefix, once there is
    // one: it logs its verdict after the driver has it, so the link (and the
    // icon) may be up a moment before.
    std::vector<std::string> SupplicantOnceSaid(DWORD mark, const std::string& prefix)
    {
        // The result of WaitFor is ignored. After 20 seconds with nothing logged, an empty list
        // comes back, and the caller's size check reports the failure.
        WaitFor([&] { return !Supplicant(mark, prefix).empty(); }, 20000);
        return Supplicant(mark, prefix);
    }
    // The tests read each value both under the empty name and under the profile's name. That
    // covers the adapter key's active copy and the stored profile.
    std::string Stored(const std::string& profile, const char* value)
    {
        return kqtest::StoredValue(m_adapterPath, profile, value);
    }

    // ---- The configuration window of Kestiq.exe, from outside ----
    HWND Window() { return kqtest::FindProcessWindow(m_kestiq.Pid(), kWindowTitle); }
    // The visible panel that holds a control with this id.
    HWND PanelWith(int id)
    {
        // Enumerates every descendant of the window and takes the first control with this id whose
        // parent is visible. Hidden panels holding the same id are skipped. The result is nullptr
        // when none is shown, which is what WaitFor polls on.
        struct Ctx { int id; HWND found; } ctx{id, nullptr};
        EnumChildWindows(Window(), [](HWND h, LPARAM lp) -> BOOL {
            Ctx* c = (Ctx*)lp;
            if (GetDlgCtrlID(h) != c->id || !IsWindowVisible(GetParent(h))) return TRUE;
            c->found = GetParent(h);
            return FALSE;
        }, (LPARAM)&ctx);
        return ctx.found;
    }
    static std::string TextOf(HWND parent, int id)
    {
        char buf[300] = {};
        DWORD_PTR r = 0;
        // The timeout keeps a window that does not answer from blocking the test. The buffer is
        // zeroed, so a failed call gives "", and the text is cut to 299 characters.
        SendMessageTimeoutA(GetDlgItem(parent, id), WM_GETTEXT, sizeof(buf), (LPARAM)buf, SMTO_BLOCK, 5000, &r);
        return buf;
    }
    static void Type(HWND parent, int id, const std::string& text)
    {
        HWND edit = GetDlgItem(parent, id);
        // Each character goes in as WM_CHAR, so the edit box handles it as typed input and inserts
        // it at the caret. The BYTE cast keeps characters above 127 from being sign-extended.
        for (char c : text) SendMessageA(edit, WM_CHAR, (BYTE)c, 0);
    }
    void Shot(const char* name)
    {
        HWND w = Window();
        // Forces a full repaint and waits on Sync before capturing, so the screenshot shows the
        // panel as it now stands.
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        m_kestiq.Sync();
        kqtest::SavePng(kqtest::CaptureWindow(w), kqtest::ScreenshotPath(name));
    }

    std::string m_adapterPath;
    std::unique_ptr<kqtest::KeyGuard> m_key;
    kqtest::Restore<CString> m_regPath{g_strAdapterRegPath};
    kqtest::KestiqProcess m_kestiq;
    // Paths deleted at TearDown. A file is registered before the test creates it, so it is removed
    // even when an assertion ends the test early.
    std::vector<std::string> m_files;
};

TEST_F(ProgramTest, EveryMethodAuthenticatesAgainstItsAccount)
{
    // The client certificate is put into the "MY" store. The TLS case selects it in the profile by
    // its SHA-1.
    kqtest::StoreCert client("MY", kqtest::kClientCert, sizeof(kqtest::kClientCert));
    ASSERT_TRUE(client.ok());
    struct {
        const char* name;
        const char* eap;
        int method;
        unsigned security;
        // Changes the profile fields that only this method needs, on top of what
        // Dot1xProfile(ssid, method) fills in.
        void (*more)(ProfileSettings&, const kqtest::StoreCert&);
    } cases[] = {
        {"PEAP-MSCHAPv2", "method=peap identity=alice password=wonderland", 0, KQSIM_SEC_WPA2_1X,
         [](ProfileSettings& s, const kqtest::StoreCert&) { s.dot1x.tunnelEapType = 26; }},
        {"TTLS", "method=ttls identity=alice password=wonderland", 2, KQSIM_SEC_WPA2_1X,
         [](ProfileSettings& s, const kqtest::StoreCert&) { s.dot1x.ttlsInnerMethod = 3; }},
        {"TLS", "method=tls identity=alice cert=required", 1, KQSIM_SEC_WPA2_1X,
         [](ProfileSettings& s, const kqtest::StoreCert& cert) {
             s.dot1x.useClientCert = 1;
             // 20 is the size of a SHA-1 hash, so the whole certificate hash is copied.
             s.dot1x.clientCertLength = 20;
             std::memcpy(s.dot1x.clientCert, cert.Sha1().data(), 20);
         }},
        {"MD5", "method=md5 identity=alice password=wonderland", 4, KQSIM_SEC_WPA2_1X,
         [](ProfileSettings& s, const kqtest::StoreCert&) {
             s.dot1x.password = "wonderland";
             // The account accepts only "wonderland", and the two fields differ. The verdict
             // therefore depends on which field the program answers with.
             s.dot1x.tunnelPassword = "not-for-md5";
         }},
        {"LEAP", "method=leap identity=alice password=wonderland", 5, KQSIM_SEC_WEP_1X,
         [](ProfileSettings& s, const kqtest::StoreCert&) {
             // LEAP is set through the profile's authentication choice and its own leap fields, on
             // a WEP 802.1X network rather than WPA2.
             s.authChoice = AUTH_CHOICE_LEAP;
             s.leapIdentity = "alice";
             s.leapPassword = "wonderland";
             s.leapDomain = "CORP";
         }},
    };
    int n = 0;
    // Each case gets its own network ("Sim-" plus the case name) and number, and its own run of
    // the program. That run is stopped at the end of the iteration, so the next case starts fresh.
    for (auto& c : cases) {
        std::string ssid = std::string("Sim-") + c.name;
        PutNetwork(ssid.c_str(), ++n, c.security, c.eap);
        ProfileSettings s = Dot1xProfile(ssid.c_str(), c.method);
        c.more(s, client);
        Activate(c.name, s);
        DWORD mark = Mark();
        Start("-s");
        EXPECT_TRUE(IconGood()) << c.name;
        // Exactly one authorized verdict since the mark, and no failed one, for this method's run.
        EXPECT_EQ(1u, SupplicantOnceSaid(mark, "verdict authorized").size()) << c.name;
        EXPECT_TRUE(Supplicant(mark, "verdict failed").empty()) << c.name;
        m_kestiq.Stop();
    }
}

TEST_F(ProgramTest, EapFastProvisionsAPacFileAndPresentsItNextTime)
{
    PutNetwork("Sim-FAST", 9, KQSIM_SEC_WPA2_1X, "method=fast identity=alice password=wonderland");
    ProfileSettings s = Dot1xProfile("Sim-FAST", 3);
    s.dot1x.domainName = "CORP";
    s.dot1x.tunnelEapType = 26;
    s.dot1x.usePac = 1;
    s.dot1x.provisionMode = 1;
    Activate("Corp-FAST", s);
    const std::string pac = std::string(KQ_BINARY_DIR) + "/Corp-FAST.pac";
    m_files.push_back(pac);
    // Deleted so the first run starts without a PAC and has to provision one.
    DeleteFileA(pac.c_str());

    DWORD mark = Mark();
    Start("-s");
    ASSERT_TRUE(IconGood());
    // Here a request line carrying type=13 counts as provisioning having taken place.
    auto provisioned = [&](DWORD from) {
        for (const std::string& r : Supplicant(from, "request id="))
            if (r.find(" type=13 ") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(provisioned(mark));
    EXPECT_FALSE(Supplicant(mark, "acCredGetEapFASTPacKey").empty());
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExA(pac.c_str(), GetFileExInfoStandard, &data));
    // The first run must leave a PAC file of exactly 1040 bytes.
    EXPECT_EQ(1040u, data.nFileSizeLow);
    for (const std::string& key : {std::string(), std::string("Corp-FAST")}) {
        std::string path = Stored(key, "PACFilePath");
        // "\Corp-FAST.pac" is 14 characters, so the last 14 characters of the stored path are
        // compared case-insensitively.
        EXPECT_GE(path.size(), 14u) << key;
        EXPECT_EQ(0, _stricmp(path.c_str() + path.size() - 14, "\\Corp-FAST.pac")) << path;
    }
    m_kestiq.Stop();

    // The next connection presents the PAC: the library asks for no provisioning.
    mark = Mark();
    Start("-s");
    ASSERT_TRUE(IconGood());
    EXPECT_FALSE(provisioned(mark));
    EXPECT_TRUE(Supplicant(mark, "acCredGetEapFASTPacKey").empty());
    EXPECT_EQ(1u, Supplicant(mark, "acEapFASTPacCreate").size());
}

// The EAP-FAST mode the library reports picks the pair the program answers
// the inner method request with: mode 1 (provisioning) the profile's
// provisioning tunnel, any other mode its tunnel method.
TEST_F(ProgramTest, TheEapFastModeChoosesTheInnerMethodSent)
{
    PutNetwork("Sim-FAST", 9, KQSIM_SEC_WPA2_1X, "method=fast identity=alice password=wonderland");
    ProfileSettings s = Dot1xProfile("Sim-FAST", 3);
    s.dot1x.tunnelEapType = 26;
    s.dot1x.provisioningEapType = 13;
    s.dot1x.usePac = 1;
    s.dot1x.provisionMode = 1;
    Activate("Corp-FAST", s);
    const std::string pac = std::string(KQ_BINARY_DIR) + "/Corp-FAST.pac";
    m_files.push_back(pac);
    struct {
        const char* mode;
        const char* innerType;
    } cases[] = {{"0", "26"}, {"1", "13"}, {"2", "26"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode);
        // Each mode starts without a PAC.
        DeleteFileA(pac.c_str());
        // The variable is set only around this start and cleared right after, so later starts see
        // no forced mode.
        ASSERT_TRUE(SetEnvironmentVariableA("KQSIM_ACAUTH", (std::string("fastmode=") + c.mode).c_str()));
        DWORD mark = Mark();
        Start("-s");
        SetEnvironmentVariableA("KQSIM_ACAUTH", nullptr);
        EXPECT_TRUE(IconGood());
        EXPECT_EQ(1u, SupplicantOnceSaid(mark, "verdict authorized").size());
        // The inner method request and the answer given to it.
        std::vector<std::string> inner;
        for (const std::string& r : Supplicant(mark, "request id="))
            if (r.find(" type=4 sub=1") != std::string::npos) inner.push_back(r.substr(11, r.find(' ', 11) - 11));
        ASSERT_EQ(1u, inner.size());
        auto ofInner = [&](const std::string& line) {
            size_t at = line.find(" id=");
            // The id is cut off at the next space and compared whole, so an inner id of "4" does
            // not match a line with id=42.
            return at != std::string::npos && line.substr(at + 4, line.find(' ', at + 4) - at - 4) == inner[0];
        };
        std::vector<std::string> modeAsked, sent;
        for (const std::string& a : Supplicant(mark, "acCredGetEapFASTMode"))
            if (ofInner(a)) modeAsked.push_back(a);
        for (const std::string& a : Supplicant(mark, "acCredEapMethods"))
            if (ofInner(a) && a.find(" vendor=") != std::string::npos) sent.push_back(a.substr(a.find(" vendor=")));
        EXPECT_EQ(1u, modeAsked.size());
        EXPECT_EQ(std::vector<std::string>{std::string(" vendor=0 type=") + c.innerType}, sent);
        m_kestiq.Stop();
    }
}

// Without a PAC the library provisions when either offer is made: the PAC
// types of unauthenticated provisioning, or the provisioning modes.
TEST_F(ProgramTest, EachProvisioningOfferAloneLetsEapFastProvision)
{
    PutNetwork("Sim-FAST", 9, KQSIM_SEC_WPA2_1X, "method=fast identity=alice password=wonderland");
    const std::string pac = std::string(KQ_BINARY_DIR) + "/Corp-FAST.pac";
    m_files.push_back(pac);
    struct {
        const char* name;
        DWORD usePac, provisionMode;
        bool provisions;
    } cases[] = {{"PAC types", 1, 0, true}, {"provisioning modes", 0, 1, true}, {"neither", 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileSettings s = Dot1xProfile("Sim-FAST", 3);
        s.dot1x.tunnelEapType = 26;
        s.dot1x.usePac = c.usePac;
        s.dot1x.provisionMode = c.provisionMode;
        Activate("Corp-FAST", s);
        DeleteFileA(pac.c_str());
        DWORD mark = Mark();
        Start("-s");
        // The wait is for the verdict each case expects, so a case that never provisions still
        // finishes without timing out.
        const char* verdict = c.provisions ? "verdict authorized" : "verdict failed";
        EXPECT_TRUE(WaitFor([&] { return !Supplicant(mark, verdict).empty(); }, 30000));
        bool provisioned = false;
        for (const std::string& r : Supplicant(mark, "request id="))
            if (r.find(" type=13 ") != std::string::npos) provisioned = true;
        EXPECT_EQ(c.provisions, provisioned);
        m_kestiq.Stop();
    }
}

TEST_F(ProgramTest, AWrongPasswordAsksAgainAndTheRightOneIsStoredAndConnects)
{
    PutNetwork("Sim-Corp", 11, KQSIM_SEC_WPA2_1X, "method=peap identity=alice password=wonderland");
    ProfileSettings s = Dot1xProfile("Sim-Corp", 0);
    // The tunnel password does not match the account's "wonderland", so the first attempt fails
    // and the re-entry panel is shown.
    s.dot1x.tunnelPassword = "looking-glass";
    Activate("Corp", s);
    // Started without "-s" so that the configuration window, and with it the panel, exists.
    Start("");
    HWND panel = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (panel = PanelWith(IDC_PROMPT_MESSAGE)) != nullptr; }, 30000));
    EXPECT_EQ("Invalid identity or password", TextOf(panel, IDC_PROMPT_MESSAGE));
    EXPECT_EQ("Corp", TextOf(panel, IDC_PROMPT_PROFILE));
    EXPECT_FALSE(TextOf(panel, IDC_PROMPT_CARD).empty());
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(panel, IDC_PROMPT_IDENTITY)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(panel, IDC_PROMPT_PASSWORD)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(panel, IDC_PROMPT_DOMAIN)));
    Shot("credential-program-bad-password");

    // The identity and password are typed into the panel. The mark comes before OK, so the
    // authorized verdict counted below belongs to the retry only.
    Type(panel, IDC_PROMPT_IDENTITY, "alice");
    Type(panel, IDC_PROMPT_PASSWORD, "wonderland");
    DWORD mark = Mark();
    SendMessageA(GetDlgItem(panel, IDC_PROMPT_OK), BM_CLICK, 0, 0);
    // SendMessageA returns only after the click has been handled, so the panel can be checked
    // straight away.
    EXPECT_FALSE(IsWindowVisible(panel));
    for (const std::string& key : {std::string(), std::string("Corp")}) {
        EXPECT_EQ("alice", Stored(key, "ID")) << key;
        EXPECT_EQ("alice", Stored(key, "TunnelID")) << key;
        EXPECT_EQ("wonderland", Stored(key, "TunnelPassword")) << key;
        // The retry stores the identity and tunnel password in both places but leaves the outer
        // Password untouched.
        EXPECT_EQ("outer-pw", Stored(key, "Password")) << key;   // not MD5: left as it was
    }
    EXPECT_TRUE(IconGood());
    EXPECT_EQ(1u, SupplicantOnceSaid(mark, "verdict authorized").size());
}

TEST_F(ProgramTest, AServerThatFailsTheCaCheckEndsInAnUnknownFailure)
{
    // The account trusts the root CA's hash, while the profile requires the other CA's hash. The
    // program's CA check therefore has to refuse the server.
    std::vector<BYTE> issuer = Sha1Of(kqtest::kRootCaCert, sizeof(kqtest::kRootCaCert));
    std::vector<BYTE> other = Sha1Of(kqtest::kOtherCaCert, sizeof(kqtest::kOtherCaCert));
    ASSERT_EQ(20u, issuer.size());
    // The hash goes in as 40 hex characters after ca=.
    PutNetwork("Sim-Corp", 12, KQSIM_SEC_WPA2_1X,
               "method=ttls identity=alice password=wonderland ca=" + HexOf(issuer));
    ProfileSettings s = Dot1xProfile("Sim-Corp", 2);
    s.dot1x.ttlsInnerMethod = 3;
    s.dot1x.useServerCert = 1;
    s.dot1x.serverCertLength = 20;
    std::memcpy(s.dot1x.serverCert, other.data(), 20);
    Activate("Corp", s);
    DWORD mark = Mark();
    Start("");
    HWND panel = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (panel = PanelWith(IDC_PROMPT_MESSAGE)) != nullptr; }, 30000));
    // The refusal reaches the user as the unknown-reason message. The simulated supplicant logs
    // the failure, and acCredServerVerifyCA shows the CA was actually checked.
    EXPECT_EQ("EAP failure reason is not known.", TextOf(panel, IDC_PROMPT_MESSAGE));
    EXPECT_EQ(1u, Supplicant(mark, "verdict failed: method, server or certificate refused").size());
    EXPECT_FALSE(Supplicant(mark, "acCredServerVerifyCA").empty());
    Shot("credential-program-ca-failure");
}

}  // namespace
