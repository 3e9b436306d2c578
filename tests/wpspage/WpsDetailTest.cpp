// The WPS profile detail panel, opened by the WPS page's "Detail": a stored
// credential read-only for an enrollee, the registrar's own credential
// edited, checked and written back into the block.
#include "wpspage/WpsPageFixture.h"

namespace {

using namespace kqtest;

// Fixture helpers that read and drive the profile detail panel's controls. Every helper goes
// through m_detail->m_hWnd, so a test calls OpenDetail before using any of them.
class WpsDetail : public WpsPageTest {
protected:
    // "Detail" on a row of the profile list.
    void OpenDetail(int row)
    {
        // Pumping after the selection lets the messages it posted reach the page before Detail is
        // clicked and reads the chosen row.
        SelectListRow(ProfileList(), row);
        Pump();
        Click(IDC_WPS_DETAIL);
        // Because these ASSERTs sit in a void helper, a failure leaves only OpenDetail and not the
        // calling test, so checks after a failed open still run and report against a hidden panel.
        ASSERT_EQ(PANEL_WPS_PROFILE_DETAIL, PanelShown());
        ASSERT_TRUE(IsWindowVisible(m_detail->m_hWnd));
    }
    HWND Field(UINT id) const { return GetDlgItem(m_detail->m_hWnd, id); }
    std::string FieldText(UINT id) const { return TextOf(Field(id)); }
    bool Shown(UINT id) const { return IsWindowVisible(Field(id)) != FALSE; }
    bool On(UINT id) const { return IsWindowEnabled(Field(id)) != FALSE; }
    // Reads the edit's style bits, so the answer is the ES_READONLY style and not whether the
    // control is enabled.
    bool ReadOnly(UINT id) const { return (GetWindowLongA(Field(id), GWL_STYLE) & ES_READONLY) != 0; }
    void ClickField(UINT id) { Click(Field(id)); }
    std::string ComboSelection(UINT id) const { return DialogInput::ComboSelection(m_detail, id); }
    std::vector<std::string> ComboItems(UINT id) const { return DialogInput::ComboItems(m_detail, id); }
    void Pick(UINT id, const char* item) { ASSERT_TRUE(PickComboItem(m_detail, id, item)); }
    // OK as a click: TRUE when the panel went back to the link status.
    bool Ok()
    {
        // Hides any tip left by an earlier refusal, so that TipShowing() after a failed Ok()
        // reflects only this click.
        HideTips();
        ClickField(IDC_WPSD_OK);
        // A refused OK leaves the detail panel in front, so this returns false. The tests then
        // read KeyRefusal() and the tip.
        return PanelShown() == PANEL_LINK_STATUS;
    }
    void PanelShot(const char* name)
    {
        // Captures the whole window and keeps only the rows that the detail child covers, saved as
        // a PNG under the given name.
        SavePng(RowsFromChild(WindowCapture(), m_window->m_hWnd, m_detail->m_hWnd), ScreenshotPath(name));
    }
};

// An enrollee's credentials as the panel shows them, with the key in both
// forms where it is a WEP key.
TEST_F(WpsDetail, EnrolleeSeesTheCredentialReadOnly)
{
    // One credential per case. The expected strings are the panel's text for it, and the ascii
    // pair is what the key and length fields show after one click on "ASCII Format".
    struct Case {
        const char* what;
        WpsCredential cred;
        const char* auth;
        const char* encryption;
        const char* index;
        const char* key;
        const char* length;
        const char* asciiKey;      // nullptr: no "ASCII Format" pair
        const char* asciiLength;
    } cases[] = {
        {"10 hex digits", Credential("Kestiq-WEP", WPS_AUTH_OPEN, WPS_ENCR_WEP, 0, "3132333435", 2), "OPEN", "WEP",
         "Key#1", "3132333435", "10", "12345", "5"},
        {"13 characters", Credential("Cafe", WPS_AUTH_SHARED, WPS_ENCR_WEP, 0x80000002, "abcdefghijklm", 5),
         "SHARED", "WEP", "Key#3", "6162636465666768696a6b6c6d", "26", "abcdefghijklm", "13"},
        {"5 characters, one below 0x10", Credential("Low", WPS_AUTH_OPEN, WPS_ENCR_WEP, 1, "\x01" "bcde", 6), "OPEN",
         "WEP", "Key#2", "0162636465", "10", "\x01" "bcde", "5"},
        {"26 hex digits with a zero byte",
         Credential("Zero", WPS_AUTH_OPEN, WPS_ENCR_WEP, 0, "41424300444546474849505152", 7), "OPEN", "WEP", "Key#1",
         "41424300444546474849505152", "26", "ABC", "13"},
        {"pre-shared key", Credential("Kestiq-Home", WPS_AUTH_WPA2_PSK, WPS_ENCR_AES, 0, "kestiq-secret", 3),
         "WPA2-PSK", "AES", "Key#1", "kestiq-secret", "13", nullptr, nullptr},
        {"WPA with TKIP", Credential("Old", WPS_AUTH_WPA_PSK, WPS_ENCR_TKIP, 0, "old-passphrase", 8), "WPA-PSK",
         "TKIP", "Key#1", "old-passphrase", "14", nullptr, nullptr},
    };
    // Six cases, so the block gets six credentials and the profile list gets six rows.
    const int n = (int)(sizeof(cases) / sizeof(cases[0]));
    g_WscCredentials.count = n;
    // Credential i is stored at slot i, so OpenDetail(i) opens the row of case i.
    for (int i = 0; i < n; ++i) g_WscCredentials.cred[i] = cases[i].cred;
    // A byte copy of the whole block, so the memcmp after each OK catches a change to any
    // credential, not only the one shown.
    const WpsCredentialBlock before = g_WscCredentials;
    OpenPage();
    for (int i = 0; i < n; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        OpenDetail(i);
        // The SSID is built from Ssid and SsidLength rather than read as a C string, since the
        // stored bytes need not end in a zero.
        EXPECT_EQ(std::string((const char*)c.cred.ssid.Ssid, c.cred.ssid.SsidLength), FieldText(IDC_WPSD_SSID));
        EXPECT_EQ(c.auth, FieldText(IDC_WPSD_AUTH_TEXT));
        EXPECT_EQ(c.encryption, FieldText(IDC_WPSD_ENCR_TEXT));
        // In the "13 characters" case the stored index 0x80000002 shows as "Key#3": the high bit
        // does not appear, and index 2 counts from zero.
        EXPECT_EQ(c.index, FieldText(IDC_WPSD_KEY_INDEX_TEXT));
        EXPECT_EQ(c.key, FieldText(IDC_WPSD_KEY));
        // For WEP the length text counts hex digits: five key bytes give "10", thirteen give "26".
        // A pre-shared key is counted in characters, so "kestiq-secret" gives "13".
        EXPECT_EQ(c.length, FieldText(IDC_WPSD_KEY_LENGTH_TEXT));
        EXPECT_TRUE(ReadOnly(IDC_WPSD_SSID));
        EXPECT_TRUE(ReadOnly(IDC_WPSD_KEY));
        for (UINT combo : {IDC_WPSD_AUTH, IDC_WPSD_ENCR, IDC_WPSD_KEY_LENGTH, IDC_WPSD_KEY_INDEX})
            EXPECT_FALSE(Shown(combo));
        // The ASCII box is shown only for the four WEP cases. The two pre-shared-key cases set
        // asciiKey to nullptr.
        EXPECT_EQ(c.asciiKey != nullptr, Shown(IDC_WPSD_ASCII));
        if (c.asciiKey) {
            if (i == 0) PanelShot("wps-detail-enrollee");
            ClickField(IDC_WPSD_ASCII);
            // The "26 hex digits with a zero byte" case shows "ABC" as text, yet its length stays
            // "13". The text stops at the zero byte while the length counts every byte.
            EXPECT_EQ(c.asciiKey, FieldText(IDC_WPSD_KEY));
            EXPECT_EQ(c.asciiLength, FieldText(IDC_WPSD_KEY_LENGTH_TEXT));
            // A second click unchecks the box again, so the next iteration starts with it clear.
            ClickField(IDC_WPSD_ASCII);
            EXPECT_EQ(c.key, FieldText(IDC_WPSD_KEY)) << "back to the hex digits";
        }
        EXPECT_TRUE(Ok());
        // The check runs after every OK, including the cases with no ASCII pair, so even opening
        // and confirming must leave the block untouched.
        EXPECT_EQ(0, std::memcmp(&before, &g_WscCredentials, sizeof(before))) << "an enrollee changes nothing";
    }
}

// "ASCII Format" keeps its check from one credential to the next; the key
// a load puts in front is the hex form, the box turns it over.
TEST_F(WpsDetail, TheAsciiBoxKeepsItsCheckFromOneCredentialToTheNext)
{
    g_WscCredentials.count = 2;
    g_WscCredentials.cred[0] = Credential("Kestiq-WEP", WPS_AUTH_OPEN, WPS_ENCR_WEP, 0, "3132333435", 2);
    g_WscCredentials.cred[1] = Credential("Cafe", WPS_AUTH_OPEN, WPS_ENCR_WEP, 1, "abcde", 5);
    OpenPage();
    OpenDetail(0);
    // Leaves the box checked when OK closes the panel. The next open shows whether the check
    // survives.
    ClickField(IDC_WPSD_ASCII);
    EXPECT_EQ("12345", FieldText(IDC_WPSD_KEY));
    EXPECT_TRUE(Ok());

    OpenDetail(1);
    // The box is still checked from credential 0, yet the key below shows hex, as the next lines
    // assert.
    EXPECT_EQ(BST_CHECKED, SendMessageA(Field(IDC_WPSD_ASCII), BM_GETCHECK, 0, 0));
    EXPECT_EQ("6162636465", FieldText(IDC_WPSD_KEY));
    EXPECT_EQ("10", FieldText(IDC_WPSD_KEY_LENGTH_TEXT));
    // With the box checked but the key in hex, this first click unchecks the box and leaves the
    // hex digits. Only the second click turns them into "abcde".
    ClickField(IDC_WPSD_ASCII);
    EXPECT_EQ("6162636465", FieldText(IDC_WPSD_KEY));
    ClickField(IDC_WPSD_ASCII);
    EXPECT_EQ("abcde", FieldText(IDC_WPSD_KEY));
    EXPECT_EQ("5", FieldText(IDC_WPSD_KEY_LENGTH_TEXT));
    PanelShot("wps-detail-ascii-kept");
}

// The key shows as typed once "Show Password" is checked.
TEST_F(WpsDetail, ShowPasswordShowsTheKey)
{
    g_WscCredentials.count = 1;
    g_WscCredentials.cred[0] = Credential("Kestiq-Home", WPS_AUTH_WPA2_PSK, WPS_ENCR_AES, 0, "kestiq-secret", 3);
    OpenPage();
    OpenDetail(0);
    // '*' marks a masked edit. EM_GETPASSWORDCHAR answers 0 when the edit shows its text as typed.
    EXPECT_EQ('*', (char)SendMessageA(Field(IDC_WPSD_KEY), EM_GETPASSWORDCHAR, 0, 0));
    ClickField(IDC_WPSD_SHOW_PASSWORD);
    EXPECT_EQ(0, (int)SendMessageA(Field(IDC_WPSD_KEY), EM_GETPASSWORDCHAR, 0, 0));
    ClickField(IDC_WPSD_SHOW_PASSWORD);
    EXPECT_EQ('*', (char)SendMessageA(Field(IDC_WPSD_KEY), EM_GETPASSWORDCHAR, 0, 0));
    // Cancel also returns to the link status panel, just as a successful OK does.
    ClickField(IDC_WPSD_CANCEL);
    EXPECT_EQ(PANEL_LINK_STATUS, PanelShown());
}

// The registrar edits credential 0: a pre-shared key needs eight characters,
// WEP keys their exact lengths; OK writes the block (the registry keeps
// what it had) and the page's list shows the edit.
TEST_F(WpsDetail, RegistrarEditsItsOwnCredential)
{
    OpenPage();
    // Switching to Registrar replaces the block with the registrar's own credential 0, which is
    // the one the panel opens.
    ChooseMode("Registrar");
    OpenDetail(0);
    EXPECT_EQ(kRegistrarSsid, FieldText(IDC_WPSD_SSID));
    EXPECT_FALSE(ReadOnly(IDC_WPSD_SSID));
    EXPECT_FALSE(ReadOnly(IDC_WPSD_KEY));
    EXPECT_FALSE(Shown(IDC_WPSD_AUTH_TEXT));
    EXPECT_FALSE(Shown(IDC_WPSD_ASCII)) << "a registrar has no ASCII pair";
    EXPECT_EQ((std::vector<std::string>{"Open", "WPA-PSK", "WPA2-PSK"}), ComboItems(IDC_WPSD_AUTH));
    EXPECT_EQ("WPA2-PSK", ComboSelection(IDC_WPSD_AUTH));
    EXPECT_EQ((std::vector<std::string>{"TKIP", "AES"}), ComboItems(IDC_WPSD_ENCR));
    EXPECT_EQ("AES", ComboSelection(IDC_WPSD_ENCR));
    EXPECT_FALSE(On(IDC_WPSD_KEY_LENGTH));
    EXPECT_FALSE(On(IDC_WPSD_KEY_INDEX));
    // The registrar's stored key is 64 characters long, the same length the registrar mode writes
    // to the registry.
    EXPECT_EQ(64u, FieldText(IDC_WPSD_KEY).size());
    PanelShot("wps-detail-registrar");

    // A pre-shared key of seven characters is refused, of eight taken.
    Type(m_detail, IDC_WPSD_SSID, "Kestiq-Reg");
    // Only the encryption changes, while authentication stays WPA2-PSK. The stored AuthType and
    // EncrType below check that this combination is kept.
    Pick(IDC_WPSD_ENCR, "TKIP");
    Type(m_detail, IDC_WPSD_KEY, "1234567");
    EXPECT_FALSE(Ok());
    EXPECT_EQ(PANEL_WPS_PROFILE_DETAIL, PanelShown());
    EXPECT_TRUE(TipShowing());
    EXPECT_EQ("Invalid WPA Pre-Shared key. WPA-PSK used field should use more than 8 characters.",
              std::string(m_detail->KeyRefusal()));
    EXPECT_TRUE(kqtest::TipShows("Invalid WPA Pre-Shared key. WPA-PSK used field should use more than 8 characters.",
                                 GetDlgItem(m_detail->m_hWnd, IDC_WPSD_KEY)));
    HideTips();
    Type(m_detail, IDC_WPSD_KEY, "12345678");
    EXPECT_TRUE(Ok());
    // A reference into the global block, so the later checks after the WEP OK read what that OK
    // wrote.
    const WpsCredential& c = g_WscCredentials.cred[0];
    EXPECT_EQ("Kestiq-Reg", std::string((const char*)c.ssid.Ssid, c.ssid.SsidLength));
    EXPECT_EQ(8u, c.KeyLength);
    EXPECT_EQ("12345678", std::string((const char*)c.Key, 8));
    // The byte after the eight key characters is zero, so nothing of the 64-character key from
    // before remains right after the new key.
    EXPECT_EQ(0, c.Key[8]);
    EXPECT_EQ((DWORD)WPS_AUTH_WPA2_PSK, c.AuthType);
    EXPECT_EQ((DWORD)WPS_ENCR_TKIP, c.EncrType);
    EXPECT_EQ(0u, c.KeyIndex);
    EXPECT_EQ((std::vector<std::string>{"Kestiq-Reg"}), ProfileSsids());
    EXPECT_EQ(kRegistrarSsid, WscText("Profile0", "SSID")) << "the registry is written by the next store";

    // Open with WEP: the key length chooses the rule of the key.
    OpenDetail(0);
    // Choosing "Open" rebuilds the encryption list as NONE and WEP. With NONE selected, the key is
    // emptied and made read-only.
    Pick(IDC_WPSD_AUTH, "Open");
    EXPECT_EQ((std::vector<std::string>{"NONE", "WEP"}), ComboItems(IDC_WPSD_ENCR));
    EXPECT_EQ("NONE", ComboSelection(IDC_WPSD_ENCR));
    EXPECT_TRUE(ReadOnly(IDC_WPSD_KEY));
    EXPECT_EQ("", FieldText(IDC_WPSD_KEY));
    EXPECT_FALSE(On(IDC_WPSD_KEY_LENGTH));
    // Choosing WEP makes the key editable and enables the length and index lists, which stay
    // disabled for the pre-shared-key choices.
    Pick(IDC_WPSD_ENCR, "WEP");
    EXPECT_FALSE(ReadOnly(IDC_WPSD_KEY));
    EXPECT_TRUE(On(IDC_WPSD_KEY_LENGTH));
    EXPECT_TRUE(On(IDC_WPSD_KEY_INDEX));
    struct Case {
        const char* length;
        const char* typed;
        const char* shown;     // what the edit kept of it
        // Each typed key is shorter than its chosen length after filtering, so every case ends in
        // a refusal.
        const char* refusal;
    } cases[] = {
        {"5", "abcd", "abcd", "Invalid WEP Key length. WEP Key should be 5 ascii characters"},
        {"10", "12g45678x9", "12456789", "Invalid WEP Key length. WEP Key should be 10 hex digits"},
        {"13", "abc", "abc", "Invalid WEP Key length. WEP Key should be 13 ascii characters"},
        {"26", "0123456789abcdefXYZ", "0123456789abcdef", "Invalid WEP Key length. WEP Key should be 26 hex digits"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.length);
        Pick(IDC_WPSD_KEY_LENGTH, k.length);
        // Picking a length sets the edit's limit to that number of characters.
        EXPECT_EQ(std::atoi(k.length), m_detail->KeyLimit());
        Type(m_detail, IDC_WPSD_KEY, k.typed);
        // The hex lengths drop non-hex characters as they are typed: "12g45678x9" keeps
        // "12456789". The ascii lengths keep any character.
        EXPECT_EQ(k.shown, FieldText(IDC_WPSD_KEY));
        EXPECT_FALSE(Ok());
        EXPECT_EQ(k.refusal, std::string(m_detail->KeyRefusal()));
        EXPECT_TRUE(kqtest::TipShows(k.refusal, GetDlgItem(m_detail->m_hWnd, IDC_WPSD_KEY)));
        // Clears the tip of this refusal so that the next case's TipShows check sees only its own.
        HideTips();
    }
    // Typing stops at the chosen length.
    Pick(IDC_WPSD_KEY_LENGTH, "5");
    Type(m_detail, IDC_WPSD_KEY, "abcdefgh");
    // The limit of 5 cuts eight typed characters down to "abcde", which shows that the limit
    // follows the picked length.
    EXPECT_EQ("abcde", FieldText(IDC_WPSD_KEY));
    Pick(IDC_WPSD_AUTH, "Open");
    Pick(IDC_WPSD_ENCR, "WEP");
    Pick(IDC_WPSD_KEY_LENGTH, "10");
    // The index list counts from 1, while the stored KeyIndex counts from 0, so "3" is stored as
    // 2.
    Pick(IDC_WPSD_KEY_INDEX, "3");
    Type(m_detail, IDC_WPSD_KEY, "0123456789");
    EXPECT_TRUE(Ok());
    EXPECT_EQ((DWORD)WPS_AUTH_OPEN, c.AuthType);
    EXPECT_EQ((DWORD)WPS_ENCR_WEP, c.EncrType);
    EXPECT_EQ(10u, c.KeyLength);
    EXPECT_EQ(2u, c.KeyIndex);
    EXPECT_EQ("0123456789", std::string((const char*)c.Key, 10));
}

// Each kind of credential the registrar can make: OK writes exactly that
// into credential 0, "Detail" opens it again with the same choices, key and
// key index, and Connect gives the driver its authentication, encryption
// and, for WEP, the key in the slot of its index.
TEST_F(WpsDetail, EachKindOfRegistrarCredentialIsWrittenReopenedAndApplied)
{
    // Exactly 64 hex digits mixing both cases. The test checks that they are stored and shown back
    // unchanged, case included.
    const std::string hex64 = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
    const std::string hex26 = "0102030405060708090a0b0c0d";
    struct Case {
        const char* auth;
        const char* encr;
        const char* length;   // WEP only
        const char* index;    // WEP only
        std::string key;
        // Expected stored values. keyIndex is the zero-based form of the index picked: "4" gives
        // 3, "2" gives 1, "1" gives 0.
        DWORD authType, encrType, keyLength, keyIndex;
        // The DWORD values expected in the driver's authentication-mode and WEP-status sets for
        // this credential.
        DWORD ndisAuth, ndisEncr;
        // Expected WEP key bytes. The 26-digit hex key becomes thirteen bytes 1 to 13, while ascii
        // keys are passed as their characters.
        std::vector<BYTE> wepKey;
    } const cases[] = {
        {"WPA-PSK", "TKIP", nullptr, nullptr, "tkip-passphrase", WPS_AUTH_WPA_PSK, WPS_ENCR_TKIP, 15, 0, 4, 4, {}},
        {"WPA-PSK", "AES", nullptr, nullptr, hex64, WPS_AUTH_WPA_PSK, WPS_ENCR_AES, 64, 0, 4, 6, {}},
        {"WPA2-PSK", "TKIP", nullptr, nullptr, hex64, WPS_AUTH_WPA2_PSK, WPS_ENCR_TKIP, 64, 0, 7, 4, {}},
        {"WPA2-PSK", "AES", nullptr, nullptr, "aes-passphrase", WPS_AUTH_WPA2_PSK, WPS_ENCR_AES, 14, 0, 7, 6, {}},
        {"Open", "WEP", "13", "4", "thirteen-char", WPS_AUTH_OPEN, WPS_ENCR_WEP, 13, 3, 0, 0,
         {'t', 'h', 'i', 'r', 't', 'e', 'e', 'n', '-', 'c', 'h', 'a', 'r'}},
        {"Open", "WEP", "26", "2", hex26, WPS_AUTH_OPEN, WPS_ENCR_WEP, 26, 1, 0, 0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"Open", "WEP", "5", "1", "abcde", WPS_AUTH_OPEN, WPS_ENCR_WEP, 5, 0, 0, 0, {'a', 'b', 'c', 'd', 'e'}},
    };
    OpenPage();
    ChooseMode("Registrar");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.auth) + " " + c.encr + " " + c.key);
        OpenDetail(0);
        Type(m_detail, IDC_WPSD_SSID, "Kestiq-Reg");
        Pick(IDC_WPSD_AUTH, c.auth);
        Pick(IDC_WPSD_ENCR, c.encr);
        if (c.length) {
            Pick(IDC_WPSD_KEY_LENGTH, c.length);
            Pick(IDC_WPSD_KEY_INDEX, c.index);
        }
        Type(m_detail, IDC_WPSD_KEY, c.key.c_str());
        // A refused OK would leave the panel open and break every later step of this case, so the
        // loop stops here.
        ASSERT_TRUE(Ok());

        const WpsCredential& w = g_WscCredentials.cred[0];
        EXPECT_EQ(1u, g_WscCredentials.count);
        EXPECT_EQ("Kestiq-Reg", std::string((const char*)w.ssid.Ssid, w.ssid.SsidLength));
        EXPECT_EQ(c.authType, w.AuthType);
        EXPECT_EQ(c.encrType, w.EncrType);
        EXPECT_EQ(c.keyLength, w.KeyLength);
        EXPECT_EQ(c.keyIndex, w.KeyIndex);
        EXPECT_EQ(c.key, std::string((const char*)w.Key, c.key.size()));
        // The Key array is 64 bytes long, and every byte after the new key must be zero. The cases
        // alternate long and short keys, so a leftover tail would show up.
        EXPECT_EQ(std::vector<BYTE>(64 - c.key.size(), 0), std::vector<BYTE>(w.Key + c.key.size(), w.Key + 64))
            << "nothing of an earlier key is left";

        OpenDetail(0);
        EXPECT_EQ("Kestiq-Reg", FieldText(IDC_WPSD_SSID));
        EXPECT_EQ(c.auth, ComboSelection(IDC_WPSD_AUTH));
        EXPECT_EQ(c.encr, ComboSelection(IDC_WPSD_ENCR));
        EXPECT_EQ(c.key, FieldText(IDC_WPSD_KEY));
        EXPECT_EQ(c.length != nullptr, On(IDC_WPSD_KEY_LENGTH));
        EXPECT_EQ(c.length != nullptr, On(IDC_WPSD_KEY_INDEX));
        if (c.length) {
            EXPECT_EQ(c.length, ComboSelection(IDC_WPSD_KEY_LENGTH));
            EXPECT_EQ(c.index, ComboSelection(IDC_WPSD_KEY_INDEX));
        }
        // Cancel closes the reopened panel without writing, so the connect below uses what the
        // first OK stored.
        ClickField(IDC_WPSD_CANCEL);

        SelectListRow(ProfileList(), 0);
        Pump();
        DWORD mark = Mark();
        // Takes the connect timer the click starts, so the timer cannot run on its own during the
        // checks.
        ClickTakingTimer(IDC_WPS_CONNECT, IDT_WPS_PAGE_CONNECT);
        EXPECT_EQ((std::vector<std::string>{"Kestiq-Reg"}), SsidSets(mark));
        std::vector<kqsim::LogEntry> auth = Sets(mark, {OID_802_11_AUTHENTICATION_MODE});
        std::vector<kqsim::LogEntry> encr = Sets(mark, {OID_802_11_WEP_STATUS});
        ASSERT_FALSE(auth.empty());
        ASSERT_FALSE(encr.empty());
        // Each set carries one little-endian DWORD, so the expected value sits in the first byte
        // and the other three are zero.
        EXPECT_EQ((std::vector<BYTE>{(BYTE)c.ndisAuth, 0, 0, 0}), auth.back().data);
        EXPECT_EQ((std::vector<BYTE>{(BYTE)c.ndisEncr, 0, 0, 0}), encr.back().data);
        std::vector<kqsim::LogEntry> keys = Sets(mark, {OID_802_11_ADD_KEY});
        // Only WEP credentials produce a key set, and exactly one of them.
        ASSERT_EQ(c.wepKey.empty() ? 0u : 1u, keys.size());
        if (!c.wepKey.empty()) {
            const std::vector<BYTE>& k = keys[0].data;
            // The key material starts at byte 32, after a header whose first three DWORDs are
            // checked below.
            ASSERT_GE(k.size(), 32 + c.wepKey.size());
            DWORD head[3] = {};
            // Copies the header into a DWORD array instead of casting the byte buffer, so the
            // reads do not depend on the buffer's alignment.
            std::memcpy(head, k.data(), sizeof(head));
            // The first DWORD is the key length plus 39: 52 for the thirteen-byte keys and 44 for
            // "abcde".
            EXPECT_EQ(c.wepKey.size() + 39, head[0]);
            // The high bit marks the transmit key. The 13-character case picks "4", stored as 3,
            // so it expects 0x80000003.
            EXPECT_EQ(0x80000000u | c.keyIndex, head[1]) << "the transmit key in the slot of its index";
            EXPECT_EQ(c.wepKey.size(), head[2]);
            EXPECT_EQ(c.wepKey, std::vector<BYTE>(k.begin() + 32, k.begin() + 32 + c.wepKey.size()));
        }
        // Disconnects so that the next case opens the detail and connects from a state without a
        // WEP key or credential in use.
        Click(IDC_WPS_DISCONNECT);
    }
}

}  // namespace
