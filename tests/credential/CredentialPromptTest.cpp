// The credential re-entry panel: why the login failed, the rows a method
// and a reason ask for, what OK stores (the LEAP values for LEAP, the others
// otherwise, in the adapter key and the profile's key) and how it tries
// again; a time-out's OK only reconnects; Cancel stays away.
#include "credential/PanelFixture.h"

#include <map>
#include <mutex>

#include "support/ImportHook.h"

namespace {

using kqtest::BoxAnswer;
using kqtest::Dot1xProfile;
using kqtest::PanelTest;
using kqtest::Stand;
using kqtest::WaitFor;

// Each test stages what the status callback leaves after a failed login, then drives the
// credential panel through the fixture's m_prompt and m_dlg. FailedLogin is the entry every case
// goes through, and RowsShown is how the panel's visible rows are read back.
class CredentialPromptTest : public PanelTest {
protected:
    // The state the status callback leaves after a failed login of the
    // current profile (method -1: none), then its request for the panel.
    void FailedLogin(int reason, int method, bool stored = true)
    {
        // The previous case's profile is released and the pointer cleared first, so method -1
        // leaves g_pCurProfile null rather than pointing at a freed or stale profile.
        FreeStationConfig(g_pCurProfile);
        g_pCurProfile = nullptr;
        if (method >= 0) {
            g_pCurProfile = AllocStationConfig();
            g_pCurProfile->ssid = kqtest::MakeSsid("Sim-Corp");
            g_pCurProfile->eapMethod = (DWORD)method;
            g_pCurProfile->matchByBssid = stored ? 0 : 1;
        }
        // REGSTR_CUR_PROFILE is written as "Corp" in every case, so it is this flag that decides
        // whether the panel names the profile. The first test expects an empty profile text
        // whenever stored is false.
        g_bConfigFromRegistry = stored;
        NotePortProfile(g_pCurProfile);
        WriteAdapterText(REGSTR_CUR_PROFILE, "Corp");
        // The reason is set before the panel is posted. Per the first test's table, reason 0 gives
        // the time-out sentence with no rows, 1 gives "Invalid identity or password", and 2 gives
        // the "not known" message.
        g_nAuthFailReason = reason;
        ASSERT_TRUE(PostShowCredentialPrompt());
        ASSERT_TRUE(PanelInFront(PANEL_CREDENTIAL_PROMPT));
    }
    // Compared with == inside EXPECT_TRUE, so a mismatch reports only the case's shot name, not
    // which row differed.
    struct Rows {
        bool identity, password, domain;
        bool operator==(const Rows& o) const
        {
            return identity == o.identity && password == o.password && domain == o.domain;
        }
    };
    Rows RowsShown()
    {
        // The label checks are EXPECTs: a label out of step with its edit is reported, but the
        // edit visibility is still returned and compared by the caller.
        Rows r = {Visible(m_prompt, IDC_PROMPT_IDENTITY), Visible(m_prompt, IDC_PROMPT_PASSWORD),
                  Visible(m_prompt, IDC_PROMPT_DOMAIN)};
        // A row's label goes with its edit.
        EXPECT_EQ(r.identity, Visible(m_prompt, IDC_PROMPT_IDENTITY_LABEL));
        EXPECT_EQ(r.password, Visible(m_prompt, IDC_PROMPT_PASSWORD_LABEL));
        EXPECT_EQ(r.domain, Visible(m_prompt, IDC_PROMPT_DOMAIN_LABEL));
        return r;
    }
};

// The table expects this sentence for methods 0 to 5 under their names (PEAP, TLS, TTLS, EAP-FAST,
// MD5, LEAP) and an empty message for method 9.
std::string Sentence(const char* method)
{
    return std::string("Unable to ") + method +
           " authenticate the wireless user in the specified amount of time. Network infrastructure might be "
           "down. Please press OK to reconnect.";
}

// The values written into the registry, in their order, each with the key
// it went into: "adapter" or "profile" (the Corp profile's key).
struct WriteRecorder {
    // The real entry points are taken from the hooks so that Open and Set can call through. The
    // map and list are cleared under the lock, and self is published last; a hooked call that
    // arrives earlier forwards but records nothing.
    WriteRecorder()
        : open("RegOpenKeyExA", reinterpret_cast<void*>(&Open)), set("RegSetValueExA", reinterpret_cast<void*>(&Set))
    {
        realOpen = open.Real<decltype(&RegOpenKeyExA)>();
        realSet = set.Real<decltype(&RegSetValueExA)>();
        std::lock_guard<std::mutex> lock(mutex);
        keys.clear();
        writes.clear();
        self = this;
    }
    // Once self is cleared under the lock, Open and Set only forward, so writes made after the
    // recorder's scope ends are not added.
    ~WriteRecorder()
    {
        std::lock_guard<std::mutex> lock(mutex);
        self = nullptr;
    }
    bool ok() const { return open.ok() && set.ok(); }
    std::vector<std::string> Writes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return writes;
    }

    // The real open runs first, and only a successful open with a non-null subkey is tagged. A
    // path ending in "\Profile\Station\Corp" becomes "profile"; any other path, the adapter key
    // included, becomes "adapter".
    static LONG WINAPI Open(HKEY parent, LPCSTR subkey, DWORD options, REGSAM access, PHKEY result)
    {
        LONG rc = realOpen(parent, subkey, options, access, result);
        std::lock_guard<std::mutex> lock(mutex);
        if (self && rc == ERROR_SUCCESS && result && subkey) {
            std::string path = subkey;
            const std::string profile = "\\Profile\\Station\\Corp";
            // The size check keeps the compare offset from going below zero when the path is
            // shorter than the suffix.
            bool isProfile = path.size() >= profile.size() &&
                             path.compare(path.size() - profile.size(), profile.size(), profile) == 0;
            // Keyed by handle value: a handle that is closed and later handed out again takes the
            // tag of its newest open.
            keys[*result] = isProfile ? "profile" : "adapter";
        }
        return rc;
    }
    // The write is recorded whatever the real call returned. A handle that was not opened through
    // the hook while recording, for example one made with RegCreateKeyExA, is recorded as "other";
    // a null value name is not recorded.
    static LONG WINAPI Set(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
    {
        LONG rc = realSet(key, name, reserved, type, data, size);
        std::lock_guard<std::mutex> lock(mutex);
        if (self && name) {
            auto k = keys.find(key);
            self->writes.push_back((k == keys.end() ? std::string("other") : k->second) + " " + name);
        }
        return rc;
    }

    kqtest::ImportHook open, set;
    std::vector<std::string> writes;
    // These are static because the hook targets are plain WINAPI functions with no object; self
    // ties them to the live recorder, and mutex guards keys, writes and self between the callbacks
    // and Writes().
    static std::map<HKEY, std::string> keys;
    static std::mutex mutex;
    static WriteRecorder* self;
    static decltype(&RegOpenKeyExA) realOpen;
    static decltype(&RegSetValueExA) realSet;
};
std::map<HKEY, std::string> WriteRecorder::keys;
std::mutex WriteRecorder::mutex;
WriteRecorder* WriteRecorder::self = nullptr;
decltype(&RegOpenKeyExA) WriteRecorder::realOpen = nullptr;
decltype(&RegSetValueExA) WriteRecorder::realSet = nullptr;

// Each case stages one failure and checks the message, the rows, the card, the profile name and an
// empty identity. Per the table, method 1 shows identity only; methods 3 and 5 add the domain; a
// time-out shows no rows.
TEST_F(CredentialPromptTest, TheMessageAndTheRowsFollowTheReasonAndTheMethod)
{
    struct {
        const char* shot;
        int reason, method;
        bool stored;
        std::string message;
        Rows rows;
    } cases[] = {
        {"unknown-peap", 2, 0, true, "EAP failure reason is not known.", {true, true, false}},
        {"bad-peap", 1, 0, true, "Invalid identity or password", {true, true, false}},
        {"bad-tls", 1, 1, true, "Invalid identity or password", {true, false, false}},
        {"bad-ttls", 1, 2, true, "Invalid identity or password", {true, true, false}},
        {"bad-fast", 1, 3, true, "Invalid identity or password", {true, true, true}},
        {"bad-md5", 1, 4, true, "Invalid identity or password", {true, true, false}},
        {"bad-leap", 1, 5, true, "Invalid identity or password", {true, true, true}},
        {"bad-no-profile", 1, -1, false, "Invalid identity or password", {true, false, false}},
        {"timeout-peap", 0, 0, true, Sentence("PEAP"), {false, false, false}},
        {"timeout-tls", 0, 1, true, Sentence("TLS"), {false, false, false}},
        {"timeout-ttls", 0, 2, true, Sentence("TTLS"), {false, false, false}},
        {"timeout-fast", 0, 3, true, Sentence("EAP-FAST"), {false, false, false}},
        {"timeout-md5", 0, 4, true, Sentence("MD5"), {false, false, false}},
        {"timeout-leap", 0, 5, true, Sentence("LEAP"), {false, false, false}},
        {"timeout-other", 0, 9, true, "", {false, false, false}},
        {"bad-one-off", 1, 0, false, "Invalid identity or password", {true, true, false}},
    };
    for (auto& c : cases) {
        FailedLogin(c.reason, c.method, c.stored);
        EXPECT_EQ(c.message, TextOf(m_prompt, IDC_PROMPT_MESSAGE)) << c.shot;
        EXPECT_TRUE(RowsShown() == c.rows) << c.shot;
        EXPECT_EQ("Tolvane Wireless LAN Adapter", TextOf(m_prompt, IDC_PROMPT_CARD)) << c.shot;
        // Only a stored profile names itself.
        EXPECT_EQ(c.stored ? "Corp" : "", TextOf(m_prompt, IDC_PROMPT_PROFILE)) << c.shot;
        for (UINT label : {IDC_PROMPT_CARD_LABEL, IDC_PROMPT_PROFILE_LABEL, IDC_PROMPT_MESSAGE_LABEL})
            EXPECT_TRUE(Visible(m_prompt, label)) << c.shot;
        EXPECT_EQ("", TextOf(m_prompt, IDC_PROMPT_IDENTITY)) << c.shot;
        Shot(("credential-prompt-" + std::string(c.shot)).c_str());
        // Putting the link status page in front hides the prompt, so the next FailedLogin's
        // PanelInFront check sees a fresh show.
        m_dlg.ShowPage(PANEL_LINK_STATUS);
    }
    // The label and button texts do not depend on the case, so they are checked once, after the
    // loop.
    EXPECT_EQ("Card Name >>", TextOf(m_prompt, IDC_PROMPT_CARD_LABEL));
    EXPECT_EQ("Profile Name >>", TextOf(m_prompt, IDC_PROMPT_PROFILE_LABEL));
    EXPECT_EQ("Message >>", TextOf(m_prompt, IDC_PROMPT_MESSAGE_LABEL));
    EXPECT_EQ("Identity >>", TextOf(m_prompt, IDC_PROMPT_IDENTITY_LABEL));
    EXPECT_EQ("Password >>", TextOf(m_prompt, IDC_PROMPT_PASSWORD_LABEL));
    EXPECT_EQ("Domain Name >>", TextOf(m_prompt, IDC_PROMPT_DOMAIN_LABEL));
    EXPECT_EQ("OK", TextOf(m_prompt, IDC_PROMPT_OK));
    EXPECT_EQ("Cancel", TextOf(m_prompt, IDC_PROMPT_CANCEL));
}

// The keys persist across the cases. The TLS case (method 1) has no password row, so
// TunnelPassword is stored empty, while Password keeps "pw-md5" from the MD5 case before it. In
// the PEAP case, Password keeps "outer-pw" because only MD5 writes it.
TEST_F(CredentialPromptTest, OkAsksForWhatTheRowsShowAndStoresItInBothKeys)
{
    ASSERT_TRUE(WriteProfile("Corp", Dot1xProfile("Sim-Corp", 0)));
    ASSERT_TRUE(CopyProfileToAdapterKey("Corp"));
    struct {
        int method;
        const char* password;   // typed; nullptr: the row is not there
        std::vector<std::pair<const char*, const char*>> values;
        std::vector<const char*> written;   // in this order, in each key
    } cases[] = {
        {0, "pw-peap", {{"ID", "bob"}, {"TunnelID", "bob"}, {"TunnelPassword", "pw-peap"}, {"DomainName", "EAST"},
                        {"Password", "outer-pw"}},
         {"ID", "TunnelID", "TunnelPassword", "DomainName"}},
        {4, "pw-md5", {{"ID", "bob"}, {"TunnelID", "bob"}, {"TunnelPassword", "pw-md5"}, {"Password", "pw-md5"}},
         {"ID", "Password", "TunnelID", "TunnelPassword", "DomainName"}},
        {1, nullptr, {{"ID", "bob"}, {"TunnelID", "bob"}, {"TunnelPassword", ""}, {"Password", "pw-md5"}},
         {"ID", "TunnelID", "TunnelPassword", "DomainName"}},
    };
    for (auto& c : cases) {
        // Each BoxAnswer lives around one click only, so it answers the refusal that click raises.
        // After each refusal the panel must still be shown.
        FailedLogin(1, c.method);
        {
            BoxAnswer box;
            Click(m_prompt, IDC_PROMPT_OK);
            EXPECT_EQ("Must input Identity", box.Text());
        }
        ASSERT_TRUE(Shown(m_prompt));
        Type(m_prompt, IDC_PROMPT_IDENTITY, "bob");
        if (c.password) {
            BoxAnswer box;
            Click(m_prompt, IDC_PROMPT_OK);
            EXPECT_EQ("Must input Password", box.Text());
            ASSERT_TRUE(Shown(m_prompt));
            Type(m_prompt, IDC_PROMPT_PASSWORD, c.password);
        }
        // The domain row is not shown for these methods: what it holds goes too.
        SetDlgItemTextA(m_prompt->m_hWnd, IDC_PROMPT_DOMAIN, "EAST");
        // The mark is taken before OK, so Sets sees only the driver traffic of this retry.
        DWORD mark = Mark();
        std::vector<std::string> writes;
        {
            // The recorder covers only the OK click, so registry writes from staging or from the
            // later apply are not among those compared.
            WriteRecorder recorder;
            ASSERT_TRUE(recorder.ok());
            Click(m_prompt, IDC_PROMPT_OK);
            writes = recorder.Writes();
        }
        // Every value into the adapter key first, then into the profile's.
        std::vector<std::string> expected;
        for (const char* key : {"adapter ", "profile "})
            for (const char* name : c.written) expected.push_back(key + std::string(name));
        // Only the leading writes are compared, adapter key then profile key; further writes after
        // them are allowed.
        ASSERT_LE(expected.size(), writes.size()) << c.method;
        EXPECT_EQ(expected, std::vector<std::string>(writes.begin(), writes.begin() + (long)expected.size()))
            << c.method;
        EXPECT_TRUE(PanelInFront(PANEL_LINK_STATUS));
        EXPECT_EQ(TRUE, g_bAutoConnect);
        for (const auto& v : c.values)
            for (const char* key : {"", "Corp"}) EXPECT_EQ(v.second, Stored(key, v.first)) << c.method << v.first;
        // The stored configuration, with what was typed, is applied again
        // (behind a scan of the survey page, when one waits).
        EXPECT_TRUE(WaitFor([&] { return !Sets(mark, OID_802_11_SSID).empty(); }, 30000)) << c.method;
        EXPECT_FALSE(Sets(mark, OID_802_11_DISASSOCIATE).empty()) << c.method;
    }
}

// The network accepts only alice/wonderland, so each retry with the typed values fails and the
// panel returns. That lets the 127- and 128-character rounds run one after another.
TEST_F(CredentialPromptTest, WhatIsTypedIsKeptToWhatTheStoreHoldsAndTheRetryUsesIt)
{
    PutNetwork("Sim-Corp", 1, KQSIM_SEC_WPA2_1X, "method=peap identity=alice password=wonderland");
    ASSERT_TRUE(WriteProfile("Corp", Dot1xProfile("Sim-Corp", 0)));
    ASSERT_TRUE(CopyProfileToAdapterKey("Corp"));
    // Typed as a person types: the 128th character does not go in.
    for (size_t length : {127u, 128u}) {
        SCOPED_TRACE(length);
        FailedLogin(1, 3);   // EAP-FAST: identity, password and domain
        const std::string kept127[] = {std::string(127, 'i'), std::string(127, 'p'), std::string(127, 'd')};
        const UINT edits[] = {IDC_PROMPT_IDENTITY, IDC_PROMPT_PASSWORD, IDC_PROMPT_DOMAIN};
        for (int i = 0; i < 3; ++i) {
            // The first letter of each kept string picks the typed character, so 128 copies of
            // 'i', 'p' or 'd' must come back as 127.
            Type(m_prompt, edits[i], std::string(length, kept127[i][0]));
            EXPECT_EQ(kept127[i], TextOf(m_prompt, edits[i]));
        }
        DWORD mark = Mark();
        Click(m_prompt, IDC_PROMPT_OK);
        EXPECT_TRUE(PanelInFront(PANEL_LINK_STATUS));
        for (const char* key : {"", "Corp"}) {
            EXPECT_EQ(kept127[0], Stored(key, "ID")) << key;
            EXPECT_EQ(kept127[0], Stored(key, "TunnelID")) << key;
            EXPECT_EQ(kept127[1], Stored(key, "TunnelPassword")) << key;
            EXPECT_EQ(kept127[2], Stored(key, "DomainName")) << key;
        }
        // The retry logs in with them (the stored profile is PEAP).
        EXPECT_TRUE(WaitFor([&] { return SupplicantSaid(mark, "acPasswordCreate len="); }, 20000));
        // Exactly one password creation after the mark, with the length cut to 127.
        EXPECT_EQ(std::vector<std::string>{"acPasswordCreate len=127"}, Supplicant(mark, "acPasswordCreate"));
        // (the stand-in's log keeps the first 110 characters of an identity)
        EXPECT_TRUE(SupplicantSaid(mark, "acIdentityCreate " + kept127[0].substr(0, 110)));
        // They are not the account's: the retry fails and the panel comes
        // back, before the next round's failure is staged (else it would come
        // back in the middle of that round's typing).
        EXPECT_TRUE(PanelInFront(PANEL_CREDENTIAL_PROMPT));
        // Hidden again so the next round's FailedLogin brings the panel to the front anew.
        m_dlg.ShowPage(PANEL_LINK_STATUS);
    }
}

TEST_F(CredentialPromptTest, NoStoredProfileMeansNothingIsWrittenIntoAProfile)
{
    ASSERT_TRUE(WriteProfile("Corp", Dot1xProfile("Sim-Corp", 0)));
    ASSERT_TRUE(CopyProfileToAdapterKey("Corp"));
    // A one-off connection's failure: neither the adapter key nor the last
    // activated profile takes what is typed.
    FailedLogin(1, 0, false);
    Type(m_prompt, IDC_PROMPT_IDENTITY, "bob");
    Type(m_prompt, IDC_PROMPT_PASSWORD, "typed");
    Click(m_prompt, IDC_PROMPT_OK);
    for (const char* key : {"", "Corp"}) EXPECT_EQ("wonderland", Stored(key, "TunnelPassword")) << key;

    // A stored configuration without a profile name: the adapter key only,
    // never the Station key itself.
    FailedLogin(1, 0, true);
    // FailedLogin wrote "Corp"; the name is emptied and the panel posted again from the link
    // status page, so it rebuilds with no profile name.
    WriteAdapterText(REGSTR_CUR_PROFILE, "");
    m_dlg.ShowPage(PANEL_LINK_STATUS);
    ASSERT_TRUE(PostShowCredentialPrompt());
    ASSERT_TRUE(PanelInFront(PANEL_CREDENTIAL_PROMPT));
    EXPECT_EQ("", TextOf(m_prompt, IDC_PROMPT_PROFILE));
    Type(m_prompt, IDC_PROMPT_IDENTITY, "bob");
    Type(m_prompt, IDC_PROMPT_PASSWORD, "typed");
    Click(m_prompt, IDC_PROMPT_OK);
    EXPECT_EQ("typed", Stored("", "TunnelPassword"));
    EXPECT_EQ("wonderland", Stored("Corp", "TunnelPassword"));
    HKEY station = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, (m_adapterPath + "\\Profile\\Station").c_str(), 0,
                                           KEY_READ, &station));
    // Starts at 99, so a failed query also fails the zero check: the Station key must hold no
    // values of its own.
    DWORD values = 99;
    RegQueryInfoKeyA(station, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                     nullptr, nullptr);
    RegCloseKey(station);
    EXPECT_EQ(0u, values);
}

// Cancel sets nothing after the mark, clears auto-connect and leaves the stored password
// unchanged. Showing the panel again brings back an empty password edit.
TEST_F(CredentialPromptTest, CancelStaysDisconnected)
{
    ASSERT_TRUE(WriteProfile("Corp", Dot1xProfile("Sim-Corp", 0)));
    FailedLogin(1, 0);
    Type(m_prompt, IDC_PROMPT_PASSWORD, "typed");
    DWORD mark = Mark();
    Click(m_prompt, IDC_PROMPT_CANCEL);
    EXPECT_TRUE(PanelInFront(PANEL_LINK_STATUS));
    EXPECT_EQ(FALSE, g_bAutoConnect);
    EXPECT_TRUE(Sets(mark, OID_802_11_SSID).empty());
    EXPECT_EQ("wonderland", Stored("Corp", "TunnelPassword"));
    // Hidden, the panel forgets what was typed.
    FailedLogin(1, 0);
    EXPECT_EQ("", TextOf(m_prompt, IDC_PROMPT_PASSWORD));
}

// Here the failure comes through the real login road rather than FailedLogin, and
// g_nAuthFailReason must end at 0, the time-out reason.
TEST_F(CredentialPromptTest, ATimeOutShowsTheSentenceAndOkOnlyReconnects)
{
    // The worker's answer to the session start fails: the library's
    // time-out ends the login.
    Stand().configure("acCredSessionStart=-1x1 timeout=1500");
    PutNetwork("Sim-Corp", 1, KQSIM_SEC_WPA2_1X, "method=peap identity=alice password=wonderland");
    Activate("Corp", Dot1xProfile("Sim-Corp", 0));
    ASSERT_TRUE(PanelInFront(PANEL_CREDENTIAL_PROMPT));
    EXPECT_EQ(0, g_nAuthFailReason);
    EXPECT_EQ(Sentence("PEAP"), TextOf(m_prompt, IDC_PROMPT_MESSAGE));
    EXPECT_FALSE(Visible(m_prompt, IDC_PROMPT_IDENTITY));
    EXPECT_FALSE(Visible(m_prompt, IDC_PROMPT_PASSWORD));
    EXPECT_EQ(FALSE, g_bAutoConnect);
    Shot("credential-prompt-timeout-road");

    DWORD mark = Mark();
    Click(m_prompt, IDC_PROMPT_OK);
    EXPECT_TRUE(PanelInFront(PANEL_LINK_STATUS));
    EXPECT_EQ(TRUE, g_bAutoConnect);
    // One SSID set, the connection's own; no apply, nothing written.
    auto ssid = Sets(mark, OID_802_11_SSID);
    // NDIS_802_11_SSID starts with a 4-byte length, so "Sim-Corp" needs 4 + 8 = 12 bytes, with its
    // length in byte 0 and the name from offset 4.
    ASSERT_EQ(1u, ssid.size());
    ASSERT_GE(ssid[0].data.size(), 12u);
    EXPECT_EQ(8u, ssid[0].data[0]);
    EXPECT_EQ("Sim-Corp", std::string((const char*)ssid[0].data.data() + 4, 8));
    EXPECT_TRUE(Sets(mark, OID_802_11_DISASSOCIATE).empty());
    // A time-out's OK writes nothing, so both keys keep the profile's password.
    for (const char* key : {"", "Corp"}) EXPECT_EQ("wonderland", Stored(key, "TunnelPassword")) << key;
}

// For a LEAP profile, the typed values go only into the Leap values of both keys, while ID and
// TunnelID keep the profile's. The network accepts carol/wonderland, so the retry is authorized
// and the tray icon turns good.
TEST_F(CredentialPromptTest, ALeapFailureTakesANewUserNameAsTheLeapValues)
{
    PutNetwork("Sim-Leap", 2, KQSIM_SEC_WEP_1X, "method=leap identity=carol password=wonderland");
    ProfileSettings s = Dot1xProfile("Sim-Leap", 0);
    s.authChoice = AUTH_CHOICE_LEAP;
    s.leapIdentity = "bob";
    s.leapPassword = "wonderland";
    s.leapDomain = "CORP";
    Activate("Leap", s);
    ASSERT_TRUE(PanelInFront(PANEL_CREDENTIAL_PROMPT));
    EXPECT_EQ("Invalid identity or password", TextOf(m_prompt, IDC_PROMPT_MESSAGE));
    EXPECT_TRUE(Visible(m_prompt, IDC_PROMPT_DOMAIN));
    Type(m_prompt, IDC_PROMPT_IDENTITY, "carol");
    Type(m_prompt, IDC_PROMPT_PASSWORD, "wonderland");
    Type(m_prompt, IDC_PROMPT_DOMAIN, "CORP");
    Shot("credential-prompt-leap-road");
    DWORD mark = Mark();
    Click(m_prompt, IDC_PROMPT_OK);
    for (const char* key : {"", "Leap"}) {
        EXPECT_EQ("carol", Stored(key, "LeapUserName")) << key;
        EXPECT_EQ("wonderland", Stored(key, "LeapPassword")) << key;
        EXPECT_EQ("CORP", Stored(key, "LeapDomainName")) << key;
        EXPECT_EQ("alice", Stored(key, "ID")) << key;   // the profile's own, not the typed one
        EXPECT_EQ("alice", Stored(key, "TunnelID")) << key;
    }
    // The retry logs in with the new user name.
    EXPECT_TRUE(WaitFor([&] { return SupplicantSaid(mark, "verdict authorized"); }, 20000));
    EXPECT_TRUE(IconBecomes(IDI_TRAY_GOOD));
}

}  // namespace
