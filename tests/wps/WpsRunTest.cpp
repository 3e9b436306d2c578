// The adapter's WPS button pressed, with the controller made in this process
// on the installed adapter: the run is watched (timers 5, 6, 7), the
// delivered credentials are stored under WscProfile and applied in turn
// (timer 4).  The test delivers the timer events itself.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ConnectEngine.h"
#include "app/HideDlg.h"
#include "auth/AuthFixture.h"
#include "auth/AuthLogRing.h"
#include "auth/SupplicantBinding.h"
#include "core/OidChannel.h"
#include "core/StationConfig.h"
#include "core/WpsRuntime.h"
#include "resource.h"
#include "sim/client/SimTestSupport.h"
#include "support/AdapterKey.h"
#include "support/Restore.h"
#include "support/Wait.h"
#include "support/WpsCredentials.h"
#include "tray/AdapterFixture.h"
#include "tray/ControllerFixture.h"

namespace {

const std::string kGuid = kqsim::kDefaultAdapterGuid;

WpsCredential Cred(const std::string& ssid, DWORD auth, DWORD encr, DWORD keyIndex, const std::string& key,
                   BYTE macLast)
{
    // Only the last byte differs between credentials. The tests give each network a BSSID with the
    // same first five bytes, so a credential's MAC matches its network when macLast equals the
    // BSSID's last byte.
    const BYTE mac[6] = {0x00, 0x0C, 0x43, 0x55, 0x00, macLast};
    return kqtest::MakeWpsCredential(ssid, auth, encr, keyIndex, key, mac);
}

// Three credentials of networks that are not in the air.
WpsCredentialBlock ThreeCredentials()
{
    WpsCredentialBlock b;
    // The block is zeroed first, so every slot past count holds zeros and the test with count 9
    // can read slots 3 to 8 safely.
    std::memset(&b, 0, sizeof(b));
    b.count = 3;
    // KeyLength is taken from the key text. The stored lengths are therefore 16, 26 and 5:
    // character counts, not byte counts, so the 26 hex digits of Cred-B store "26".
    b.cred[0] = Cred("Cred-A", 0x20, 0x08, 0, "first-passphrase", 0xA1);
    b.cred[1] = Cred("Cred-B", 0x01, 0x02, 0, "000102030405060708090A0B0C", 0xB1);
    b.cred[2] = Cred("Cred-C", 0x01, 0x02, 2, "abcde", 0xC1);
    return b;
}

// Builds a snapshot of a registry tree as one string. "+" or "-" marks whether the key exists,
// each value is written as name=type:data;, and each subkey is bracketed and recursed. Two
// snapshots compare equal only if existence, values and subkeys all match, in the order KeyImage
// lists them.
std::string Flatten(const kqtest::KeyImage& img)
{
    std::string s = img.exists ? "+" : "-";
    for (const auto& v : img.values)
        s += v.name + "=" + std::to_string(v.type) + ":" + std::string(v.data.begin(), v.data.end()) + ";";
    for (const auto& k : img.subkeys) s += "[" + k.first + Flatten(k.second) + "]";
    return s;
}

class WpsRun : public kqtest::QuietControllerTest {
protected:
    void SetUp() override
    {
        // An empty path means the adapter has no key under HKEY_LOCAL_MACHINE. The run cannot be
        // checked, so setup stops here.
        m_keyPath = kqtest::AdapterKeyPath(kGuid);
        ASSERT_FALSE(m_keyPath.empty());
        // The guard is made before anything is deleted. It is released only after the controller
        // has torn down, so the controller never runs against a released key.
        m_keys.reset(new kqtest::KeyGuard(HKEY_LOCAL_MACHINE, m_keyPath));
        // No credentials stored and no connection through one at start.
        RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), "WSC");
        // The tree delete and the key delete together leave no WscProfile key or Profile subkeys
        // from an earlier run. Otherwise an old Profile3 could survive and break KeyExists checks.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, WscKey().c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, WscKey().c_str());
        // The controller starts only after the registry is cleared, so it cannot pick up a WSC
        // flag or profiles from an earlier run.
        QuietControllerTest::SetUp();
    }
    void TearDown() override
    {
        QuietControllerTest::TearDown();
        m_keys.reset();
    }

    std::string WscKey() const { return m_keyPath + "\\WscProfile"; }

    // Sets the simulated driver's WPS script. stepMs 1 makes each step near-instant. failCode and
    // failAfter are passed on for the failure test; zero for both is the normal run. A null block
    // leaves useCredentials 0, so the driver keeps its own credential choice.
    void ConfigureRun(const WpsCredentialBlock* block, DWORD failCode = 0, DWORD failAfter = 0)
    {
        KQSIM_WPS_CONFIG cfg{};
        std::strcpy(cfg.guid, kGuid.c_str());
        cfg.stepMs = 1;
        cfg.failCode = failCode;
        cfg.failAfter = failAfter;
        if (block) {
            cfg.useCredentials = 1;
            // The whole block is copied, count included, even when count exceeds what the
            // controller will accept. The bad-block test relies on this.
            std::memcpy(cfg.credentials, block, sizeof(*block));
        }
        ASSERT_TRUE(m_sim.SetWps(cfg));
    }
    // The adapter's button, seen by the button poll (timer 5).
    void PressButton()
    {
        ASSERT_TRUE(m_sim.PressWpsButton(kGuid));
        // Pressing alone changes only the simulator. The controller sees the press only when its
        // button-poll timer fires, which this tick delivers.
        Tick(IDT_WPS_BUTTON);
    }
    // The driver's script reaches the code on its own clock; the status
    // timer of the run stays queued for the test's own tick.
    bool WaitCode(DWORD code)
    {
        // The wait does not pump messages, so no queued WM_TIMER for the status poll is handled
        // behind the test's back. It returns false if the code is not reached within 20000.
        return kqtest::WaitForWithoutPumping([&] {
            kqsim::AdapterState st;
            return m_sim.GetAdapter(kGuid, st) && st.wpsCode == code;
        }, 20000);
    }
    // A whole run to "configured", the status poll (timer 6) taking it.
    void RunToConfigured(const WpsCredentialBlock* block)
    {
        ConfigureRun(block);
        PressButton();
        // Code 15 is the configured end the status poll acts on. Ticking before it is reached
        // would find the run still in progress.
        ASSERT_TRUE(WaitCode(15));
        Tick(IDT_WPS_STATUS);
    }
    DWORD NextSeq()
    {
        DWORD seq = 0;
        // If the simulator call fails, seq stays 0, and a log read from 0 then holds the whole
        // history.
        m_sim.NextSeq(seq);
        return seq;
    }
    std::vector<kqsim::LogEntry> Log(DWORD from) { return kqsim::AdapterLog(m_sim, kGuid, from); }

    std::string m_keyPath;
    std::unique_ptr<kqtest::KeyGuard> m_keys;
    // Globals of the WPS run time the tests change.
    kqtest::Restore<WpsCredentialBlock> m_block{g_WscCredentials};
    kqtest::Restore<int> m_index{g_nWpsCredIndex}, m_next{g_nWpsCredNext};
    kqtest::Restore<BOOL> m_rotate{g_bWpsRotate}, m_inUse{g_bWscInUse};
};

// The SSIDs the driver was asked to join, in order.
std::vector<std::string> SsidSets(const std::vector<kqsim::LogEntry>& log)
{
    std::vector<std::string> out;
    for (const kqsim::LogEntry& e : log) {
        if (e.kind != KQSIM_LOG_SET || e.BaseOid() != OID_802_11_SSID || e.data.size() < 36) continue;
        DWORD n = 0;
        std::memcpy(&n, e.data.data(), 4);
        out.emplace_back((const char*)e.data.data() + 4, n > 32 ? 32 : n);
    }
    return out;
}

struct AddedKey {
    DWORD length, index;
    std::vector<BYTE> key;
};

// Only successful key-add requests are kept. The first three DWORDs are read as length, index and
// key length, and the key itself starts at byte 32.
std::vector<AddedKey> AddedKeys(const std::vector<kqsim::LogEntry>& log)
{
    std::vector<AddedKey> out;
    for (const kqsim::LogEntry& e : log) {
        if (e.kind != KQSIM_LOG_SET || e.BaseOid() != OID_802_11_ADD_KEY || e.data.size() < 32 || !e.Succeeded())
            continue;
        DWORD hdr[3];
        std::memcpy(hdr, e.data.data(), 12);
        // The key length is clamped to the bytes actually logged. For example, 44 bytes of data
        // with a stated length of 20 copies only 12, so the copy never runs past the entry.
        DWORD n = hdr[2] > e.data.size() - 32 ? (DWORD)e.data.size() - 32 : hdr[2];
        out.push_back({hdr[0], hdr[1], std::vector<BYTE>(e.data.begin() + 32, e.data.begin() + 32 + n)});
    }
    return out;
}

// Counts requests by kind and base OID, whether they succeeded or not.
int CountRequests(const std::vector<kqsim::LogEntry>& log, int kind, DWORD oid)
{
    int n = 0;
    for (const kqsim::LogEntry& e : log)
        if (e.kind == kind && e.BaseOid() == oid) ++n;
    return n;
}

// The line of a failed 802.1X login, when the ring holds one.
std::string FailureLine()
{
    for (int i = 0; i < AUTH_LOG_LINES; ++i) {
        char line[AUTH_LOG_LINE_SIZE] = {};
        ReadAuthLogLine(i, line, sizeof(line));
        for (const char* failure : {"Authenticating Timeout.", "EAP failure reason is not known.",
                                    "Authentication failed - Identity or password is invalid."})
            if (std::strcmp(line, failure) == 0) return line;
    }
    return "";
}

TEST_F(WpsRun, ButtonStartsTheStatusAndScanWatch)
{
    ConfigureRun(nullptr);
    // A button tick with no press must leave the status poll off.
    Tick(IDT_WPS_BUTTON);
    EXPECT_FALSE(TakeTimer(IDT_WPS_STATUS)) << "no press, no watch";
    PressButton();
    EXPECT_TRUE(g_bWscInUse);
    EXPECT_TRUE(g_bWpsRotate);
    EXPECT_TRUE(TakeTimer(IDT_WPS_STATUS));
    EXPECT_TRUE(TakeTimer(IDT_WPS_SCAN));

    // The walk-time scan reads the driver's list once and ends.
    SetTimer(m_dlg.m_hWnd, IDT_WPS_SCAN, 20000, nullptr);
    DWORD from = NextSeq();
    Tick(IDT_WPS_SCAN);
    EXPECT_EQ(1, CountRequests(Log(from), KQSIM_LOG_QUERY, OID_802_11_BSSID_LIST));
    EXPECT_FALSE(TakeTimer(IDT_WPS_SCAN));
}

TEST_F(WpsRun, DeliveredCredentialsAreStoredUnderWscProfile)
{
    WpsCredentialBlock three = ThreeCredentials();
    RunToConfigured(&three);

    // After code 15, the status and scan watches are both gone and only the credential timer is
    // left.
    EXPECT_FALSE(TakeTimer(IDT_WPS_STATUS));
    EXPECT_FALSE(TakeTimer(IDT_WPS_SCAN));
    EXPECT_TRUE(TakeTimer(IDT_WPS_CREDENTIAL)) << "rotation runs every 10 seconds";

    // WSC "1" marks the stored credentials as present on the adapter key.
    EXPECT_EQ("1", kqtest::ReadText(m_keyPath, "WSC"));
    // Numbers are stored as decimal text. Auth 0x20 becomes "32", and encryption 0x08 becomes "8".
    EXPECT_EQ("3", kqtest::ReadText(WscKey(), "NumberofProfile"));
    EXPECT_EQ("0", kqtest::ReadText(WscKey(), "ConfigMode"));
    const struct {
        const char *ssid, *auth, *encr, *index, *length, *key;
        BYTE macLast;
    } rows[] = {
        {"Cred-A", "32", "8", "0", "16", "first-passphrase", 0xA1},
        {"Cred-B", "1", "2", "0", "26", "000102030405060708090A0B0C", 0xB1},
        {"Cred-C", "1", "2", "2", "5", "abcde", 0xC1},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].ssid);
        std::string k = WscKey() + "\\Profile" + std::to_string(i);
        EXPECT_EQ(rows[i].ssid, kqtest::ReadText(k, "SSID"));
        EXPECT_EQ(rows[i].auth, kqtest::ReadText(k, "AuthType"));
        EXPECT_EQ(rows[i].encr, kqtest::ReadText(k, "EncryType"));
        EXPECT_EQ(rows[i].index, kqtest::ReadText(k, "KeyIndex"));
        EXPECT_EQ(rows[i].length, kqtest::ReadText(k, "KeyLength"));
        EXPECT_EQ(rows[i].key, kqtest::ReadText(k, "Key"));
        DWORD type = 0;
        std::vector<BYTE> mac;
        ASSERT_TRUE(kqtest::ReadValue(k, "MacAddress", &type, &mac));
        EXPECT_EQ((DWORD)REG_BINARY, type);
        EXPECT_EQ(std::vector<BYTE>({0x00, 0x0C, 0x43, 0x55, 0x00, rows[i].macLast}), mac);
    }

    EXPECT_EQ(0, g_nWpsCredIndex) << "the first one is tried first";
}

TEST_F(WpsRun, CredentialsReachTheDriverInTurnUntilOneConnects)
{
    WpsCredentialBlock three = ThreeCredentials();
    DWORD from = NextSeq();
    RunToConfigured(&three);
    // None of them is in the air: every timer-4 event tries the next one.
    std::vector<int> tried = {g_nWpsCredIndex};
    for (int i = 0; i < 3; ++i) {
        Tick(IDT_WPS_CREDENTIAL);
        tried.push_back(g_nWpsCredIndex);
    }
    // With three credentials the index wraps: 0, then 1, 2, and back to 0 on the third tick. That
    // gives four SSID sets, one per apply.
    EXPECT_EQ(std::vector<int>({0, 1, 2, 0}), tried);
    std::vector<kqsim::LogEntry> log = Log(from);
    EXPECT_EQ(std::vector<std::string>({"Cred-A", "Cred-B", "Cred-C", "Cred-A"}), SsidSets(log));

    // Each WEP credential puts its key in its own slot as the transmit key:
    // 26 hex digits give 13 bytes, 5 characters a 5-byte ASCII key.
    std::vector<AddedKey> keys = AddedKeys(log);
    // Cred-A, the WPA2-PSK credential from the cases table, adds no key here. Only the two WEP
    // credentials log a key add.
    ASSERT_EQ(2u, keys.size());
    // The high bit is the transmit flag and the low bits are the slot. Cred-B uses slot 0, giving
    // 0x80000000, and Cred-C uses KeyIndex 2, giving 0x80000002.
    EXPECT_EQ(0x80000000u, keys[0].index);
    EXPECT_EQ(std::vector<BYTE>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), keys[0].key);
    // The logged length is the key bytes plus a fixed 39: 13 + 39 = 52 for Cred-B, and 5 + 39 = 44
    // for Cred-C.
    EXPECT_EQ(13u + 39, keys[0].length);
    EXPECT_EQ(0x80000002u, keys[1].index);
    EXPECT_EQ(std::vector<BYTE>({'a', 'b', 'c', 'd', 'e'}), keys[1].key);
    EXPECT_EQ(5u + 39, keys[1].length);

    // The third network comes into range: its turn connects, and the next
    // timer-4 event finds the link up and ends the rotation.
    KQSIM_NETWORK c = kqsim::MakeNetwork("Cred-C", "00:0C:43:55:00:C1", 6, -50, KQSIM_SEC_WEP);
    c.wepTxKey = 2;
    c.wepKeyLen[2] = 5;
    std::memcpy(c.wepKey[2], "abcde", 5);
    ASSERT_TRUE(m_sim.PutNetwork(c));
    // The loop left the index at 0. These two ticks move it to 1 (Cred-B, still not in the air)
    // and then to 2 (Cred-C), which now connects.
    Tick(IDT_WPS_CREDENTIAL);
    Tick(IDT_WPS_CREDENTIAL);
    ASSERT_EQ(2, g_nWpsCredIndex);
    kqsim::AdapterState st;
    ASSERT_TRUE(m_sim.GetAdapter(kGuid, st));
    EXPECT_TRUE(st.connected);
    // The credential timer is re-armed so that the next tick's kill is visible. The log window
    // opens after the re-arm so that the expectation of no SSID set covers only that tick.
    SetTimer(m_dlg.m_hWnd, IDT_WPS_CREDENTIAL, 10000, nullptr);
    from = NextSeq();
    Tick(IDT_WPS_CREDENTIAL);
    EXPECT_FALSE(TakeTimer(IDT_WPS_CREDENTIAL)) << "connected: the rotation ends";
    EXPECT_TRUE(SsidSets(Log(from)).empty());
    EXPECT_EQ(2, g_nWpsCredIndex);
}

TEST_F(WpsRun, APressDuringRotationStopsItUntilTheNewRunIsConfigured)
{
    WpsCredentialBlock three = ThreeCredentials();
    RunToConfigured(&three);
    Tick(IDT_WPS_CREDENTIAL);
    // One tick after configured moved the rotation from 0 to 1. A new run must later start again
    // from 0, not from 1.
    ASSERT_EQ(1, g_nWpsCredIndex);

    ConfigureRun(&three);
    PressButton();
    EXPECT_FALSE(TakeTimer(IDT_WPS_CREDENTIAL)) << "rotation stopped by the press";
    EXPECT_TRUE(TakeTimer(IDT_WPS_STATUS));
    EXPECT_TRUE(TakeTimer(IDT_WPS_SCAN));

    ASSERT_TRUE(WaitCode(15));
    Tick(IDT_WPS_STATUS);
    EXPECT_TRUE(TakeTimer(IDT_WPS_CREDENTIAL)) << "the new run rotates again";
    EXPECT_EQ(0, g_nWpsCredIndex) << "from its first credential";
}

// Every failure and time-out code of the driver ends the run.
TEST_F(WpsRun, AFailureCodeEndsTheRunAndKeepsTheStoredCredentials)
{
    WpsCredentialBlock three = ThreeCredentials();
    RunToConfigured(&three);
    // Snapshot of the three stored profiles from the first run. Each failing run below must leave
    // it unchanged.
    std::string before = Flatten(kqtest::KeyImage::Take(HKEY_LOCAL_MACHINE, WscKey()));
    ASSERT_NE(std::string::npos, before.find("Cred-C"));

    for (DWORD code : {0x105u, 0x104u, 0x106u, 0x201u, 0x202u, 0x203u, 0x204u}) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << code);
        WpsCredentialBlock other = ThreeCredentials();
        // A one-credential block, so any overwrite of the three stored profiles would show up in
        // the snapshot.
        other.count = 1;
        ConfigureRun(&other, code, 2);
        PressButton();
        ASSERT_TRUE(WaitCode(code));
        // Re-armed so the status tick must be what kills it. After a failure code, no rotation may
        // go on.
        SetTimer(m_dlg.m_hWnd, IDT_WPS_CREDENTIAL, 10000, nullptr);
        DWORD from = NextSeq();
        Tick(IDT_WPS_STATUS);

        EXPECT_FALSE(TakeTimer(IDT_WPS_CREDENTIAL));
        EXPECT_FALSE(TakeTimer(IDT_WPS_STATUS));
        EXPECT_FALSE(TakeTimer(IDT_WPS_SCAN));
        // A failed run never asks the driver for its credentials.
        EXPECT_EQ(0, CountRequests(Log(from), KQSIM_LOG_QUERY, OID_VENDOR_WSC_CREDENTIALS));
        EXPECT_EQ(before, Flatten(kqtest::KeyImage::Take(HKEY_LOCAL_MACHINE, WscKey())));
    }
}

TEST_F(WpsRun, StatusCodesOtherThanTheEndsKeepWatching)
{
    // Slow enough to catch the run at its first step (code 2).
    KQSIM_WPS_CONFIG cfg{};
    std::strcpy(cfg.guid, kGuid.c_str());
    // A 60000 step holds the script at code 2 long enough for the status tick to see it.
    cfg.stepMs = 60000;
    ASSERT_TRUE(m_sim.SetWps(cfg));
    PressButton();
    ASSERT_TRUE(WaitCode(2));
    Tick(IDT_WPS_STATUS);
    EXPECT_TRUE(TakeTimer(IDT_WPS_STATUS)) << "code 2 keeps the status poll";

    // An idle adapter (code 0) ends it.
    ASSERT_TRUE(m_sim.ResetAdapter(kGuid));
    // The status timer is re-armed so that code 0 is shown to end the poll, not merely to fail to
    // restart it.
    SetTimer(m_dlg.m_hWnd, IDT_WPS_STATUS, 1000, nullptr);
    Tick(IDT_WPS_STATUS);
    EXPECT_FALSE(TakeTimer(IDT_WPS_STATUS));
}

TEST_F(WpsRun, ABadBlockKeepsItsGoodEntriesAndANoneGoodOneChangesNothing)
{
    WpsCredentialBlock bad = ThreeCredentials();
    // Of the nine entries, only Cred-B, Cred-C and Cred-E survive. Cred-A (KeyLength 70), Cred-D
    // (WEP with a 16-character key), Cred-F (SSID length 40) and the zeroed entries 6 to 8 are all
    // dropped. The survivors are stored packed as Profile0 to Profile2.
    bad.count = 9;   // more than there can be
    bad.cred[0].KeyLength = 70;
    bad.cred[3] = Cred("Cred-D", 0x01, 0x02, 0, "sixteen-chars-ok", 0xD1);   // would be a key of zeros
    bad.cred[4] = Cred("Cred-E", 0x20, 0x08, 0, "fifth-passphrase", 0xE1);
    bad.cred[5] = Cred("Cred-F", 0x20, 0x08, 0, "sixth-passphrase", 0xF1);
    bad.cred[5].ssid.SsidLength = 40;
    RunToConfigured(&bad);

    EXPECT_EQ("3", kqtest::ReadText(WscKey(), "NumberofProfile"));
    EXPECT_EQ("Cred-B", kqtest::ReadText(WscKey() + "\\Profile0", "SSID"));
    EXPECT_EQ("Cred-C", kqtest::ReadText(WscKey() + "\\Profile1", "SSID"));
    EXPECT_EQ("Cred-E", kqtest::ReadText(WscKey() + "\\Profile2", "SSID"));
    EXPECT_FALSE(kqtest::KeyExists(WscKey() + "\\Profile3"));
    // The in-memory block matches the registry and holds only the three good entries, not the nine
    // the driver sent.
    EXPECT_EQ(3u, g_WscCredentials.count);

    std::string before = Flatten(kqtest::KeyImage::Take(HKEY_LOCAL_MACHINE, WscKey()));
    WpsCredentialBlock none = ThreeCredentials();
    none.count = 1;
    // KeyIndex 7 leaves the only entry bad. With no good entry, neither the stored profiles nor
    // g_WscCredentials may change.
    none.cred[0].KeyIndex = 7;
    RunToConfigured(&none);
    EXPECT_EQ(before, Flatten(kqtest::KeyImage::Take(HKEY_LOCAL_MACHINE, WscKey())));
    EXPECT_EQ(3u, g_WscCredentials.count);
}

// A WPS credential is no stored profile, whatever profile was applied
// before: a failed 802.1X login through it writes its line and leaves the
// link alone (no disassociation, no blocking SSID, the poll may connect
// again), whether the credential came with the button run or its turn came
// in the rotation.
TEST_F(WpsRun, AFailedLoginThroughAWpsCredentialCountsAsAOneOffConnection)
{
    kqtest::Restore<BOOL> fromRegistry{g_bConfigFromRegistry}, autoConnect{g_bAutoConnect};
    kqtest::Restore<int> reason{g_nAuthFailReason};
    ASSERT_TRUE(g_hAuthPort) << "the controller opened the adapter's port";
    KQSIM_NETWORK corp = kqsim::MakeNetwork("Cred-Corp", "00:0C:43:55:00:E1", 6, -50, KQSIM_SEC_WPA2_1X);
    std::strcpy(corp.eap, "method=tls identity=nobody cert=required");
    ASSERT_TRUE(m_sim.PutNetwork(corp));
    // The test stand must offer configure, because the login timeout set next is part of what
    // makes the 802.1X login fail.
    ASSERT_TRUE(kqtest::Stand().configure);
    kqtest::Stand().configure("timeout=300");
    WpsCredentialBlock block;
    std::memset(&block, 0, sizeof(block));
    block.count = 1;
    // Auth 0x10 with an empty key, for a network that requires 802.1X.
    block.cred[0] = Cred("Cred-Corp", 0x10, 0x08, 0, "", 0xE1);

    for (const char* road : {"button run", "rotation"}) {
        SCOPED_TRACE(road);
        // As after a stored profile was applied.
        g_bConfigFromRegistry = TRUE;
        g_bAutoConnect = 1;
        // Non-default values, so the expectations below prove that the failure path leaves them
        // untouched.
        g_nAuthFailReason = 99;
        ClearAuthLogRing();
        DWORD from = NextSeq();
        if (std::strcmp(road, "button run") == 0) RunToConfigured(&block);
        else Tick(IDT_WPS_CREDENTIAL);
        ASSERT_EQ(std::vector<std::string>({"Cred-Corp"}), SsidSets(Log(from)));
        ASSERT_TRUE(kqtest::WaitUntil([] { return !FailureLine().empty(); })) << "the login fails";
        // The apply clears the stored-profile flag. This is what makes the failed login count as a
        // one-off connection.
        EXPECT_FALSE(g_bConfigFromRegistry);
        EXPECT_EQ(1, g_bAutoConnect);
        EXPECT_EQ(99, g_nAuthFailReason);
        std::vector<kqsim::LogEntry> log = Log(from);
        EXPECT_EQ(1, CountRequests(log, KQSIM_LOG_SET, OID_802_11_DISASSOCIATE)) << "the apply's own only";
        EXPECT_EQ(std::vector<std::string>({"Cred-Corp"}), SsidSets(log)) << "no blocking SSID";
        // The auth port is stopped at the end of each pass, so the next pass starts its login
        // afresh.
        ASSERT_TRUE(AuthPortStop(g_pAuthPort));
    }
    kqtest::Stand().reset();
}

// The check that ends the rotation, on a live link of each kind of
// credential: it holds for the credential the link was made with and for no
// other authentication or encryption.
TEST_F(WpsRun, TheLinkIsTheCredentialsOnlyWithItsOwnAuthenticationAndEncryption)
{
    struct Case {
        const char* what;
        unsigned security, ciphers;
        const char* psk;
        DWORD auth, encr;
    } cases[] = {
        {"WPA2-PSK with AES", KQSIM_SEC_WPA2_PSK, KQSIM_CIPHER_AES, "aes-passphrase", 0x20, 0x08},
        {"WPA-PSK with TKIP", KQSIM_SEC_WPA_PSK, KQSIM_CIPHER_TKIP, "tkip-passphrase", 0x02, 0x04},
        {"open", KQSIM_SEC_OPEN, 0, "", 0x01, 0x01},
    };
    const DWORD auths[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20};
    const DWORD encrs[] = {0x01, 0x02, 0x04, 0x08};
    BYTE last = 0xD0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char bssid[32];
        // The counter starts at 0xD0 and is raised before use, so the BSSIDs end in D1, D2 and D3.
        // The same last byte is given to Cred, so each credential's MAC matches its network.
        std::snprintf(bssid, sizeof(bssid), "00:0C:43:55:00:%02X", ++last);
        KQSIM_NETWORK net = kqsim::MakeNetwork(c.what, bssid, 6, -50, c.security);
        net.ciphers = c.ciphers;
        std::strcpy(net.psk, c.psk);
        net.pskLen = (unsigned char)std::strlen(c.psk);
        ASSERT_TRUE(m_sim.PutNetwork(net));
        // The credential block is set directly, without a WPS run. ConnectWpsCredential then
        // applies entry 0, because g_nWpsCredNext is 0 and rotation is on.
        std::memset(&g_WscCredentials, 0, sizeof(g_WscCredentials));
        g_WscCredentials.count = 1;
        g_WscCredentials.cred[0] = Cred(c.what, c.auth, c.encr, 0, c.psk, last);
        g_bWpsRotate = TRUE;
        g_nWpsCredNext = 0;
        ASSERT_TRUE(ConnectWpsCredential());
        ASSERT_TRUE(kqtest::WaitUntil([&] {
            kqsim::AdapterState st;
            return m_sim.GetAdapter(kGuid, st) && st.connected;
        }));
        EXPECT_TRUE(IsConnectedToWpsCredential());
        WpsCredential& cred = g_WscCredentials.cred[0];
        for (DWORD a : auths) {
            cred.AuthType = a;
            // Only the case's own authentication value may match. For example, WPA-PSK with TKIP
            // matches 0x02 and none of the other five.
            EXPECT_EQ(a == c.auth, IsConnectedToWpsCredential() != FALSE) << "authentication " << a;
        }
        cred.AuthType = c.auth;
        for (DWORD e : encrs) {
            cred.EncrType = e;
            EXPECT_EQ(e == c.encr, IsConnectedToWpsCredential() != FALSE) << "encryption " << e;
        }
        // Whatever the driver reports, each cipher's key-absent state still
        // counts as that cipher.
        for (DWORD status : {0u, 1u, 2u, 4u, 5u, 6u, 7u}) {
            ASSERT_TRUE(m_sim.SetOidAnswer(kGuid, OID_802_11_WEP_STATUS, &status, sizeof(status)));
            for (DWORD e : encrs) {
                cred.EncrType = e;
                // The expected match is traced from the code. With encryption 0x02, status 0 or 2
                // matches; with 0x04, status 4 or 5; with 0x08, status 6 or 7. Any other
                // encryption, such as 0x01, matches only status 1.
                bool match = e == 0x02 ? (status == 0 || status == 2)
                           : e == 0x04 ? (status == 4 || status == 5)
                           : e == 0x08 ? (status == 6 || status == 7)
                                       : status == 1;
                EXPECT_EQ(match, IsConnectedToWpsCredential() != FALSE) << "status " << status << " encryption " << e;
            }
        }
        // The forced answer is cleared before the SSID and link checks, so they read the driver's
        // real status again.
        ASSERT_TRUE(m_sim.ClearOidAnswer(kGuid, OID_802_11_WEP_STATUS));
        cred.EncrType = c.encr;
        // Flipping bit 0x20 changes the case of the first SSID letter, for example 'W' to 'w'. The
        // check must then fail, and the second flip restores the SSID.
        cred.ssid.Ssid[0] ^= 0x20;
        EXPECT_FALSE(IsConnectedToWpsCredential()) << "another SSID";
        cred.ssid.Ssid[0] ^= 0x20;
        // The link is dropped on purpose, so the last check sees a credential that matches but has
        // no link.
        ASSERT_TRUE(SetOid(OID_802_11_DISASSOCIATE, nullptr, 0, nullptr, 1));
        EXPECT_FALSE(IsConnectedToWpsCredential()) << "no link";
    }
}

// Without rotation the chosen credential is applied and also becomes the
// next one, so that rotation turned on again starts from it.
TEST_F(WpsRun, WithoutRotationTheChosenCredentialIsAlsoTheNext)
{
    g_WscCredentials = ThreeCredentials();
    g_bWpsRotate = FALSE;
    g_nWpsCredIndex = 2;
    g_nWpsCredNext = 0;
    DWORD from = NextSeq();
    // With rotation off, the chosen index 2 is applied and g_nWpsCredNext is set to it.
    ASSERT_TRUE(ConnectWpsCredential());
    EXPECT_EQ(2, g_nWpsCredNext);
    g_bWpsRotate = TRUE;
    // With rotation on, the apply takes g_nWpsCredNext, which is 2 (Cred-C) again, and moves it on
    // to 3. That wraps to 0 in a list of three.
    ASSERT_TRUE(ConnectWpsCredential());
    EXPECT_EQ(std::vector<std::string>({"Cred-C", "Cred-C"}), SsidSets(Log(from)));
    EXPECT_EQ(0, g_nWpsCredNext) << "then on round the list";
}

TEST_F(WpsRun, RotationStopsWhenTheCredentialTimerFindsNothingToDo)
{
    // A zeroed block has count 0, so the credential timer has nothing to apply and must kill
    // itself.
    std::memset(&g_WscCredentials, 0, sizeof(g_WscCredentials));
    g_bWscInUse = TRUE;
    SetTimer(m_dlg.m_hWnd, IDT_WPS_CREDENTIAL, 10000, nullptr);
    Tick(IDT_WPS_CREDENTIAL);
    EXPECT_FALSE(TakeTimer(IDT_WPS_CREDENTIAL)) << "no credentials";

    g_WscCredentials = ThreeCredentials();
    // The block holds credentials but rotation is off, so the timer again has nothing to do and
    // kills itself.
    g_bWpsRotate = FALSE;
    SetTimer(m_dlg.m_hWnd, IDT_WPS_CREDENTIAL, 10000, nullptr);
    Tick(IDT_WPS_CREDENTIAL);
    EXPECT_FALSE(TakeTimer(IDT_WPS_CREDENTIAL)) << "no rotation";
}

}  // namespace
