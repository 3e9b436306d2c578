// The editor's OK and Cancel: the checks in their order, what is written
// (the stored form of the profile store), what is refused with which
// message, and that nothing is half-written or applied.
#include "profileedit/EditorFixture.h"

#include <functional>

#include "pages/TunnelCredentialPage.h"
#include "sim/client/SimTestSupport.h"
#include "support/InfoTips.h"

namespace {

using kqtest::BoxAnswer;
using kqtest::EditorTest;

// EditorOk adds to EditorTest's person-like driving a few helpers for OK: catching the message box
// an OK raises, and building or filling in the settings that several cases share.
class EditorOk : public EditorTest {
protected:
    // OK with a message box expected: its text ("" when none showed).
    std::string OkWithBox()
    {
        // Made before Ok() so that it is in place for the whole click; a box shown while OK runs
        // is noted, and Text() then gives what it said.
        BoxAnswer box;
        Ok();
        return box.Text();
    }
    // A stored infrastructure profile of the network, open and unencrypted.
    static ProfileSettings OpenNetwork(const char* ssid)
    {
        ProfileSettings s;
        s.ssid = ssid;
        // 1 is the network type that the Ad hoc test below finds stored as "1" after choosing
        // infrastructure; in the Edit test, 0 shows as "Adhoc".
        s.networkType = 1;
        return s;
    }
    // WPA2 on the security tab, and an 802.1X login on the 8021X tab
    // (PEAP with MS-CHAP v2: an identity, a tunnel identity and its password).
    void ChooseWpa2Login(const char* user, const char* password)
    {
        // Chosen through the security tab's drop-down, so that tab must be in front; callers go
        // there first.
        Choose(m_sec, ID_AUTH_WPA2);
        Tab(EDIT_TAB_8021X);
        // The identity edits live on the credential page inside the 8021X tab, so that tab is
        // brought to front before typing, and the editor is left on it.
        CTunnelCredentialPage* cred = m_editor->Dot1xTab()->CredentialPage();
        // The same user name goes into both the identity and the tunnel identity, which is what
        // the stored ID and TunnelID checks later expect.
        Type(cred, IDC_CRED_ID, user);
        Type(cred, IDC_CRED_TUNNEL_ID, user);
        Type(cred, IDC_CRED_TUNNEL_PASSWORD, password);
    }
    int ValueCount(const char* profile)
    {
        HKEY k = nullptr;
        std::string path = m_adapterPath + "\\Profile\\Station\\" + profile;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return -1;
        DWORD values = 0;
        RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                         nullptr);
        RegCloseKey(k);
        return (int)values;
    }
};

TEST_F(EditorOk, AdhocWithoutSsidIsRefusedInfrastructureIsNot)
{
    // Add opens the editor for a new profile; the checks below show that the first name it
    // proposes is PROF1.
    Add();
    Choose(m_sys, ID_NETWORK_ADHOC);
    // OK is pressed from the security tab so that the refusal can be seen to bring System Config,
    // where the SSID is, back to front.
    Tab(EDIT_TAB_SECURITY);
    EXPECT_EQ("Please enter SSID", OkWithBox());
    EXPECT_TRUE(EditorShown());
    EXPECT_EQ(m_sys, FrontTab());
    EXPECT_FALSE(ProfileExists("PROF1"));

    // The same editor is still open. Going back to infrastructure makes the empty SSID acceptable,
    // and the profile is stored with an empty SSID.
    Choose(m_sys, ID_NETWORK_INFRASTRUCTURE);
    EXPECT_EQ("", OkWithBox());
    EXPECT_FALSE(EditorShown());
    EXPECT_TRUE(ProfileExists("PROF1"));
    EXPECT_EQ("", Stored("PROF1", "SSID"));
    EXPECT_EQ("1", Stored("PROF1", "NetworkType"));
    // Back on the profile page, the list holds the new profile.
    EXPECT_TRUE(IsWindowVisible(m_page->m_hWnd));
    ASSERT_EQ(1u, m_page->Rows().size());
    EXPECT_EQ(CString("PROF1"), m_page->Rows()[0].name);
    // The window's recorded current panel is expected to be link status even though the profile
    // page is visible.
    EXPECT_EQ(PANEL_LINK_STATUS, m_dlg.m_nCurPanel);
}

TEST_F(EditorOk, LeapNeedsAnIdentityAndAPassword)
{
    const struct {
        const char* what;
        const char* identity;
        const char* password;
        const char* message;
    } cases[] = {
        { "blanks only", "   ", "secret", "ID and Password required for LEAP!" },
        { "no password", "bob", "", "ID and Password required for LEAP!" },
        { "both", "  bob ", "secret", "" },
    };
    // Each case starts a new Add. Only the last case, which has text in both edits, saves, so
    // PROF1 exists only after it.
    for (const auto& c : cases) {
        Add();
        Tab(EDIT_TAB_SECURITY);
        Choose(m_sec, ID_AUTH_LEAP);
        // An identity of blanks only counts as none. The surrounding blanks of "  bob " are
        // dropped on store, as the stored LeapUserName shows.
        Type(m_sec, IDC_SEC_LEAP_ID, c.identity);
        Type(m_sec, IDC_SEC_LEAP_PASSWORD, c.password);
        Type(m_sec, IDC_SEC_LEAP_DOMAIN, "CORP");
        // The AES box clicked here is expected back as a LeapEncryType of "2" and as a checked box
        // on Edit.
        ClickIn(m_sec, IDC_SEC_LEAP_AES);
        // A refused OK keeps the editor open; the next loop's Add starts over from a new profile.
        EXPECT_EQ(c.message, OkWithBox()) << c.what;
        EXPECT_EQ(*c.message == 0, ProfileExists("PROF1")) << c.what;
    }
    EXPECT_EQ("bob", Stored("PROF1", "LeapUserName"));
    EXPECT_EQ("secret", Stored("PROF1", "LeapPassword"));
    EXPECT_EQ("CORP", Stored("PROF1", "LeapDomainName"));
    // A LEAP profile leaves the ordinary Encryption, AuthenType and Use8021X values at "0".
    EXPECT_EQ("1", Stored("PROF1", "LeapEnabled"));
    EXPECT_EQ("2", Stored("PROF1", "LeapEncryType"));
    EXPECT_EQ("0", Stored("PROF1", "Encryption"));
    EXPECT_EQ("0", Stored("PROF1", "AuthenType"));
    EXPECT_EQ("0", Stored("PROF1", "Use8021X"));

    // Edit shows LEAP with its cipher again.
    m_dlg.ShowPage(PANEL_LINK_STATUS);
    Edit("PROF1");
    Tab(EDIT_TAB_SECURITY);
    EXPECT_EQ("LEAP", TextOf(m_sec, IDC_SEC_AUTH));
    EXPECT_EQ("bob", TextOf(m_sec, IDC_SEC_LEAP_ID));
    EXPECT_TRUE(Checked(m_sec, IDC_SEC_LEAP_AES));
    // The LEAP identity edit shows again because LEAP is the chosen authentication.
    EXPECT_TRUE(Visible(m_sec, IDC_SEC_LEAP_ID));
}

// Without the port the 8021X tab is not read.  Edit and OK of an 802.1X
// profile then keeps the settings it holds (its identity, passwords, PAC
// file, certificates and domain); a new profile gets the defaults.
TEST_F(EditorOk, WithThePortClosedAnEditKeepsThe8021xSettingsStoredAndANewProfileGetsTheDefaults)
{
    // CorpProfile gives the base. The 802.1X values below are set apart from the defaults so that
    // keeping them can be told from a reset.
    ProfileSettings corp = kqtest::CorpProfile();
    corp.dot1x.eapMethod = 2;
    corp.dot1x.ttlsInnerMethod = 5;
    corp.dot1x.identity = "alice";
    corp.dot1x.password = "wonderland";
    corp.dot1x.tunnelId = "alice";
    corp.dot1x.tunnelPassword = "wonderland";
    corp.dot1x.domainName = "CORP";
    corp.dot1x.pacFilePath = "C:\\Kestiq\\Corp.pac";
    ASSERT_TRUE(WriteProfile("Corp", corp));
    // WriteProfile goes straight to the registry, so the list must be reloaded before Edit can
    // find the Corp row.
    m_page->LoadProfileList();
    // A g_hAuthPort of 0 is the closed port this test speaks of; the fixture's Restore puts the
    // old value back after the test.
    g_hAuthPort = 0;
    Edit("Corp");
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ("Kestiq-Corp", TextOf(m_sys, IDC_SYS_SSID));
    // The 8021X tab shows what the profile holds ...
    Tab(EDIT_TAB_8021X);
    CEapSettingsDlg* eap = m_editor->Dot1xTab();
    EXPECT_EQ(eap, FrontTab());
    // eapMethod 2 shows as TTLS and ttlsInnerMethod 5 shows as EAP-MD5; they are expected back as
    // AuthenProtocol "2" and TunnelProtocol "5".
    EXPECT_EQ("TTLS", TextOf(eap, IDC_EAP_METHOD));
    EXPECT_EQ("EAP-MD5", TextOf(eap, IDC_EAP_TUNNEL));
    EXPECT_EQ("alice", TextOf(eap->CredentialPage(), IDC_CRED_ID));
    // ... and without the port OK keeps it as stored.
    EXPECT_EQ("", OkWithBox());
    EXPECT_FALSE(EditorShown());
    // AuthenType, Use8021X and PasswordMode come from CorpProfile and are not set here; they too
    // must come back unchanged.
    const std::pair<const char*, const char*> kept[] = {
        { "AuthenType", "6" }, { "Use8021X", "1" }, { "AuthenProtocol", "2" }, { "TunnelProtocol", "5" },
        { "ID", "alice" }, { "Password", "wonderland" }, { "TunnelID", "alice" }, { "TunnelPassword", "wonderland" },
        { "DomainName", "CORP" }, { "PACFilePath", "C:\\Kestiq\\Corp.pac" }, { "PasswordMode", "1" },
    };
    for (const auto& v : kept) EXPECT_EQ(v.second, Stored("Corp", v.first)) << v.first;

    // With the port open the editor stores what the 8021X tab holds.
    g_hAuthPort = 1;
    Edit("Corp");
    Tab(EDIT_TAB_8021X);
    Type(eap->CredentialPage(), IDC_CRED_ID, "carol");
    EXPECT_EQ("", OkWithBox());
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ("2", Stored("Corp", "AuthenProtocol"));
    EXPECT_EQ("5", Stored("Corp", "TunnelProtocol"));
    EXPECT_EQ("carol", Stored("Corp", "ID"));

    // A new profile has nothing stored to keep: the port closing before OK
    // leaves the 802.1X values at their defaults.
    Add();
    Tab(EDIT_TAB_SECURITY);
    ChooseWpa2Login("bob", "builder");
    // The name Add proposed is read from the edit, because the checks need it and it is never
    // typed.
    std::string name = TextOf(m_sys, IDC_SYS_PROFILE_NAME);
    // The port closes after the login was typed. The stored empty ID shows the tab was not read,
    // and "0" and "26" are what the editor starts from.
    g_hAuthPort = 0;
    EXPECT_EQ("", OkWithBox());
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ("6", Stored(name.c_str(), "AuthenType"));
    EXPECT_EQ("0", Stored(name.c_str(), "AuthenProtocol"));
    EXPECT_EQ("26", Stored(name.c_str(), "TunnelProtocol"));
    EXPECT_EQ("", Stored(name.c_str(), "ID"));
    EXPECT_EQ("", Stored(name.c_str(), "TunnelPassword"));
    EXPECT_EQ("1", Stored(name.c_str(), "PasswordMode"));
}

// The editor's reset before each show clears the 802.1X settings but the
// domain: a profile saved without 802.1X takes the domain last saved.
TEST_F(EditorOk, TheDomainLastSavedOutlivesTheResetOfTheNextEdit)
{
    // Corp gets credentials so that the later check of Lab's ID can show that the reset cleared
    // them.
    ProfileSettings corp = kqtest::CorpProfile();
    corp.dot1x.identity = "alice";
    corp.dot1x.tunnelId = "alice";
    corp.dot1x.tunnelPassword = "wonderland";
    ASSERT_TRUE(WriteProfile("Corp", corp));
    ASSERT_TRUE(WriteProfile("Lab", OpenNetwork("Kestiq-Open")));
    m_page->LoadProfileList();

    // With the port open, OK reads the tab, so the typed domain is stored for Corp.
    g_hAuthPort = 1;
    Edit("Corp");
    ASSERT_TRUE(EditorShown());
    Tab(EDIT_TAB_8021X);
    Type(m_editor->Dot1xTab()->CredentialPage(), IDC_CRED_DOMAIN, "KESTIQ");
    EXPECT_EQ("", OkWithBox());
    ASSERT_FALSE(EditorShown());
    EXPECT_EQ("KESTIQ", Stored("Corp", "DomainName"));

    // With the port closed, Lab's OK does not read the tab. It stores the editor's state after
    // this Edit's reset, which still holds KESTIQ.
    g_hAuthPort = 0;
    Edit("Lab");
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ("", OkWithBox());
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ("", Stored("Lab", "ID")) << "the other 802.1X settings start again";
    EXPECT_EQ("26", Stored("Lab", "TunnelProtocol"));
    EXPECT_EQ("KESTIQ", Stored("Lab", "DomainName"));
}

TEST_F(EditorOk, ThresholdsAreStoredFromTheSliders)
{
    const struct {
        const char* what;
        bool useRts, useFrag;
        const char* rtsTyped;
        const char* fragTyped;
        const char* useRtsStored;
        const char* rtsStored;
        const char* fragStored;
    } cases[] = {
        { "3000 in the RTS edit", true, true, "3000", "1000", "1", "2347", "1000" },
        { "100 in the fragment edit", true, true, "600", "100", "1", "600", "256" },
        { "RTS cleared after typing", false, false, "700", "700", "0", "2347", "2346" },
    };
    // The stored thresholds follow the sliders, not the typed text. 3000 typed is stored as 2347,
    // and 100 as 256. With both boxes cleared, the typed 700s give way to 2347 and 2346.
    for (const auto& c : cases) {
        Add();
        ClickIn(m_sys, IDC_SYS_USE_RTS);
        ClickIn(m_sys, IDC_SYS_USE_FRAG);
        Type(m_sys, IDC_SYS_RTS_EDIT, c.rtsTyped);
        Type(m_sys, IDC_SYS_FRAG_EDIT, c.fragTyped);
        if (!c.useRts) ClickIn(m_sys, IDC_SYS_USE_RTS);
        if (!c.useFrag) ClickIn(m_sys, IDC_SYS_USE_FRAG);
        // Profiles of earlier cases are not removed, so Add proposes a new name each time; the
        // name is read rather than assumed.
        std::string name = TextOf(m_sys, IDC_SYS_PROFILE_NAME);
        Ok();
        EXPECT_EQ(c.useRtsStored, Stored(name.c_str(), "UseRts")) << c.what;
        EXPECT_EQ(c.rtsStored, Stored(name.c_str(), "RtsThresh")) << c.what;
        EXPECT_EQ(c.fragStored, Stored(name.c_str(), "FragThresh")) << c.what;
    }
}

TEST_F(EditorOk, EditShowsTheStoredProfileAndANewNameKeepsTheOld)
{
    ProfileSettings s;
    s.ssid = "Games";
    s.networkType = 0;
    s.channel = "11";
    // txPower 4 is expected to show as "25 %" and to be stored back as "4". Preamble 1 shows as
    // "Long" and is stored back as "0".
    s.txPower = 4;
    s.preamble = 1;
    s.powerSave = 0;
    s.useFrag = TRUE;
    s.fragThreshold = 800;
    s.authChoice = AUTH_CHOICE_SHARED;
    s.encryptionChoice = ENCR_CHOICE_WEP;
    // defaultKey, keyFormat and wepKey count from zero. Index 2 is key 3: it shows as KEY3's ASCII
    // format, text and checked default, and WEPKeyUse is stored as "3".
    s.defaultKey = 2;
    s.keyFormat[2] = 1;
    s.wepKey[2] = "kq123";
    s.wepKey[0] = "0123456789";
    ASSERT_TRUE(WriteProfile("LAN party", s));
    m_page->LoadProfileList();
    Edit("LAN party");
    EXPECT_EQ("LAN party", TextOf(m_sys, IDC_SYS_PROFILE_NAME));
    EXPECT_EQ("Games", TextOf(m_sys, IDC_SYS_SSID));
    EXPECT_EQ("Adhoc", TextOf(m_sys, IDC_SYS_NETWORK_TYPE));
    EXPECT_EQ("25 %", TextOf(m_sys, IDC_SYS_TX_POWER));
    EXPECT_EQ("Long", TextOf(m_sys, IDC_SYS_PREAMBLE));
    EXPECT_EQ("11", ComboSelection(m_sys, IDC_SYS_CHANNEL));
    EXPECT_TRUE(Checked(m_sys, IDC_SYS_USE_FRAG));
    EXPECT_EQ("800", TextOf(m_sys, IDC_SYS_FRAG_EDIT));
    // Redraws the whole window and saves a screenshot of it.
    Shot("editor-system-config-edit");
    Tab(EDIT_TAB_SECURITY);
    EXPECT_EQ("Shared", TextOf(m_sec, IDC_SEC_AUTH));
    EXPECT_EQ("WEP", TextOf(m_sec, IDC_SEC_ENCRYPTION));
    EXPECT_EQ("ASCII", TextOf(m_sec, IDC_SEC_KEY3_FORMAT));
    EXPECT_EQ("kq123", TextOf(m_sec, IDC_SEC_KEY3));
    EXPECT_TRUE(Checked(m_sec, IDC_SEC_DEFAULT_KEY3));
    EXPECT_FALSE(Visible(m_sec, IDC_SEC_8021X)) << "no 802.1X in ad hoc";

    Tab(EDIT_TAB_SYSTEM_CONFIG);
    // A new name on Edit saves a second profile. LAN party stays, and the list grows to two rows.
    Type(m_sys, IDC_SYS_PROFILE_NAME, "LAN party 2");
    Ok();
    EXPECT_TRUE(ProfileExists("LAN party"));
    EXPECT_TRUE(ProfileExists("LAN party 2"));
    // Key 3 was entered in ASCII format; it is checked against the stored text given here rather
    // than as shown in the edit.
    EXPECT_EQ("6b71313233", Stored("LAN party 2", "WEPKey3"));
    EXPECT_EQ("3", Stored("LAN party 2", "WEPKeyUse"));
    EXPECT_EQ("4", Stored("LAN party 2", "TXPower"));
    EXPECT_EQ("0", Stored("LAN party 2", "PreambleType"));
    EXPECT_EQ("11", Stored("LAN party 2", "Channel"));
    EXPECT_EQ("800", Stored("LAN party 2", "FragThresh"));
    EXPECT_EQ(2u, m_page->Rows().size());
}

// The longest SSID (32 characters) and pre-shared key (64 hex digits) a
// profile holds go through Edit and OK whole; a stored text one character
// longer (written by another hand) is shown and saved cut to what the edit
// holds; keys of 0 and 1 characters are refused in the key's popup.
TEST_F(EditorOk, SsidAndKeyOfEveryLengthEdgeGoThroughEditAndOk)
{
    const char* kShort = "Invalid WPA Pre-Shared key. WPA-PSK used field should use more than 8 characters.";
    const char* kNotHex = "Invalid WPA Pre-Shared key. WPA-PSK use field should be 64 hex digits.";
    // Builds a fixed text of n characters, taking alphabet[(i*7+n) % length] for each i. For n 1
    // and "S" it gives "S"; for 8 from "passphrase" the first character is alphabet[8], 's'.
    auto text = [](size_t n, const char* alphabet) {
        std::string t;
        for (size_t i = 0; i < n; ++i) t += alphabet[(i * 7 + n) % std::strlen(alphabet)];
        return t;
    };
    const char* hex = "0123456789abcdefABCDEF";
    const struct {
        const char* what;
        std::string ssid, key;
        const char* refusal;   // null: saved
    } cases[] = {
        {"an empty SSID and key", "", "", kShort},
        {"one character each", text(1, "S"), "k", kShort},
        {"one SSID character, the shortest key", text(1, "S"), text(8, "passphrase"), nullptr},
        {"the longest of each", text(32, "Kestiq-Wide "), text(64, hex), nullptr},
        {"one character past each", text(33, "Kestiq-Wide "), text(65, hex), nullptr},
        {"the longest key not in hex", text(32, "x"), text(63, hex) + "g", kNotHex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileSettings s;
        s.ssid = c.ssid.c_str();
        s.networkType = 1;
        s.authChoice = AUTH_CHOICE_WPA2_PSK;
        s.encryptionChoice = ENCR_CHOICE_AES;
        s.preSharedKey = c.key.c_str();
        // Edge is written straight to the registry, so the stored text may be longer than the
        // editor's edits allow.
        ASSERT_TRUE(WriteProfile("Edge", s));
        m_page->LoadProfileList();
        Edit("Edge");
        // substr cuts only the 33- and 65-character case to 32 and 64; shorter texts, including
        // the empty one, pass whole.
        const std::string ssid = c.ssid.substr(0, 32), key = c.key.substr(0, 64);
        EXPECT_EQ(ssid, TextOf(m_sys, IDC_SYS_SSID));
        Tab(EDIT_TAB_SECURITY);
        EXPECT_EQ(key, TextOf(m_sec, IDC_SEC_PSK));
        // OK is pressed from System Config. A key refusal still shows its popup on the PSK edit of
        // the security tab.
        Tab(EDIT_TAB_SYSTEM_CONFIG);
        Ok();
        if (!c.refusal) {
            EXPECT_FALSE(EditorShown());
            EXPECT_EQ(ssid, Stored("Edge", "SSID"));
            EXPECT_EQ(key, Stored("Edge", "WPAPSK"));
        } else {
            // A refused key keeps the editor open and leaves Edge as it was written, uncut SSID
            // included.
            EXPECT_TRUE(EditorShown());
            EXPECT_EQ(c.refusal, std::string(m_sec->LastRefusal()));
            EXPECT_TRUE(kqtest::TipShows(c.refusal, GetDlgItem(m_sec->m_hWnd, IDC_SEC_PSK)));
            EXPECT_EQ(c.ssid, Stored("Edge", "SSID")) << "nothing saved";
            // The popup is hidden and link status shown, so the next case's Edit starts with no
            // tip and a closed editor.
            kqtest::HideTips();
            m_dlg.ShowPage(PANEL_LINK_STATUS);
        }
        // Clears the station key so that the next WriteProfile of Edge is not mixed with this
        // case's values.
        RemoveProfiles();
    }
}

// The longest WEP key (26 hex digits) goes through Edit and OK whole.
TEST_F(EditorOk, TheLongestWepKeyGoesThroughEditAndOkWhole)
{
    const std::string key = "0123456789abcdef0123456789";
    ProfileSettings s;
    s.ssid = "Kestiq-WEP";
    s.networkType = 1;
    s.authChoice = AUTH_CHOICE_SHARED;
    s.encryptionChoice = ENCR_CHOICE_WEP;
    // wepKey[0] is key 1: it shows in the KEY1 edit and is stored as WEPKey1.
    s.wepKey[0] = key.c_str();
    ASSERT_TRUE(WriteProfile("Wep", s));
    m_page->LoadProfileList();
    Edit("Wep");
    Tab(EDIT_TAB_SECURITY);
    EXPECT_EQ(key, TextOf(m_sec, IDC_SEC_KEY1));
    Tab(EDIT_TAB_SYSTEM_CONFIG);
    Ok();
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(key, Stored("Wep", "WEPKey1"));
}

TEST_F(EditorOk, NamesTheRegistryCannotKeepAreRefused)
{
    const char* kBadName = "Please enter a profile name of 1 to 32 characters without \"\\\".";
    const struct {
        const char* what;
        std::string name;
        const char* message;
    } cases[] = {
        { "a backslash", "Home\\Office", kBadName },
        { "empty", "", kBadName },
        { "32 characters", std::string(32, 'p'), "" },
        { "blanks and signs", "  *?<>|\"/:  ", "" },
    };
    // A refused name keeps the editor open with System Config in front; an accepted name closes it
    // and makes the key.
    for (const auto& c : cases) {
        Add();
        Type(m_sys, IDC_SYS_PROFILE_NAME, c.name);
        EXPECT_EQ(c.message, OkWithBox()) << c.what;
        EXPECT_EQ(*c.message != 0, EditorShown()) << c.what;
        EXPECT_EQ(*c.message == 0, ProfileExists(c.name.c_str())) << c.what;
        if (*c.message) EXPECT_EQ(m_sys, FrontTab()) << c.what;
        // Each case ends on link status, so the next Add opens the editor anew.
        m_dlg.ShowPage(PANEL_LINK_STATUS);
    }
    // Nothing was made under the station key but the two good names.
    EXPECT_FALSE(KeyExistsHklm(m_adapterPath + "\\Profile\\Station\\Home"));
    // The two rows are the 32-character name and the one of blanks and signs.
    EXPECT_EQ(2u, m_page->Rows().size());
}

TEST_F(EditorOk, AKeyThatCannotBeCreatedKeepsThePanelAndWhatWasTyped)
{
    Add();
    Type(m_sys, IDC_SYS_PROFILE_NAME, "Office");
    // Sets the SSID without typing it.
    SetDlgItemTextA(m_sys->m_hWnd, IDC_SYS_SSID, "Kestiq-Open");
    {
        kqtest::Restore<CString> path{g_strAdapterRegPath};
        // With this adapter path the profile's key cannot be created, so the save fails. Restore
        // puts the path back at the end of the block.
        g_strAdapterRegPath = "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\9999";
        EXPECT_EQ("The profile could not be saved.", OkWithBox());
    }
    // The failure leaves the editor and its typed values as they were.
    EXPECT_TRUE(EditorShown());
    EXPECT_EQ("Office", TextOf(m_sys, IDC_SYS_PROFILE_NAME));
    EXPECT_EQ("Kestiq-Open", TextOf(m_sys, IDC_SYS_SSID));
    EXPECT_FALSE(ProfileExists("Office"));
    // Once the key can be made, the same OK saves.
    EXPECT_EQ("", OkWithBox());
    EXPECT_TRUE(ProfileExists("Office"));
    EXPECT_EQ("Kestiq-Open", Stored("Office", "SSID"));
}

// What the first OK copied and could not save stays out of the next one:
// each OK stores the choices it finds, nothing of another kind of profile.
TEST_F(EditorOk, ASecondOkAfterAFailedSaveStoresOnlyItsOwnChoices)
{
    // With the port open, each OK reads the 8021X tab, so the WPA2 login is copied on the first
    // OK.
    g_hAuthPort = 1;
    auto leap = [&] {
        Choose(m_sec, ID_AUTH_LEAP);
        Type(m_sec, IDC_SEC_LEAP_ID, "bob");
        Type(m_sec, IDC_SEC_LEAP_PASSWORD, "secret");
        Type(m_sec, IDC_SEC_LEAP_DOMAIN, "SITE");
    };
    auto psk = [&] {
        Choose(m_sec, ID_AUTH_WPA2_PSK);
        Type(m_sec, IDC_SEC_PSK, "kestiq-secret");
    };
    auto wpa2 = [&] {
        ChooseWpa2Login("alice", "wonderland");
        // Returns to the security tab, where the other first steps leave the editor.
        Tab(EDIT_TAB_SECURITY);
    };
    auto open = [&] { Choose(m_sec, ID_AUTH_OPEN); };
    using Values = std::vector<std::pair<const char*, const char*>>;
    // Each case's stored list gives what its second choice must store, with the first choice's
    // values emptied: LEAP's after PSK, the PSK after Open, the 802.1X login after PSK.
    const struct {
        const char* what;
        std::function<void()> first, second;
        Values stored;
    } cases[] = {
        { "LEAP, then WPA2-PSK", leap, psk,
          { { "LeapEnabled", "0" }, { "LeapUserName", "" }, { "LeapPassword", "" }, { "LeapDomainName", "" },
            { "WPAPSK", "kestiq-secret" } } },
        { "WPA2-PSK, then Open", psk, open, { { "AuthenType", "0" }, { "WPAPSK", "" } } },
        { "WPA2 over 802.1X, then WPA2-PSK", wpa2, psk,
          { { "AuthenType", "7" }, { "ID", "" }, { "TunnelID", "" }, { "TunnelPassword", "" } } },
    };
    for (const auto& c : cases) {
        Add();
        Type(m_sys, IDC_SYS_PROFILE_NAME, "Office");
        Tab(EDIT_TAB_SECURITY);
        c.first();
        {
            kqtest::Restore<CString> path{g_strAdapterRegPath};
            g_strAdapterRegPath = "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\9999";
            EXPECT_EQ("The profile could not be saved.", OkWithBox()) << c.what;
        }
        ASSERT_TRUE(EditorShown()) << c.what;
        Tab(EDIT_TAB_SECURITY);
        c.second();
        EXPECT_EQ("", OkWithBox()) << c.what;
        EXPECT_FALSE(EditorShown()) << c.what;
        for (const auto& v : c.stored) EXPECT_EQ(v.second, Stored("Office", v.first)) << c.what << ": " << v.first;
        // The profiles are cleared and the list reloaded, so that Office is new for each case's
        // Add and the list matches the registry.
        RemoveProfiles();
        m_page->LoadProfileList();
    }
}

// Add, or a new name given on Edit, never replaces another profile: a name
// that one has (in any letter case: the registry's key names ignore it) is
// refused.  A profile saved under its own name replaces itself.
TEST_F(EditorOk, AddOrARenameNeverReplacesAnotherProfile)
{
    const char* kTaken = "A profile of this name exists already. Please enter another profile name.";
    // Kept so that Home can be rewritten as it was after every case.
    const ProfileSettings home = OpenNetwork("Kestiq-Home");
    ASSERT_TRUE(WriteProfile("Home", home));
    ASSERT_TRUE(WriteProfile("Lab", OpenNetwork("Kestiq-Lab")));
    m_page->LoadProfileList();
    const struct {
        const char* what;
        const char* edited;   // nullptr: Add
        const char* name;
        const char* message;
    } cases[] = {
        { "Add under the name of another", nullptr, "Home", kTaken },
        { "Add under it in other letters", nullptr, "HOME", kTaken },
        { "Lab renamed Home", "Lab", "Home", kTaken },
        { "Lab renamed home", "Lab", "home", kTaken },
        { "Home under its own name", "Home", "Home", "" },
        { "Home under its name in other letters", "Home", "hOME", "" },
    };
    for (const auto& c : cases) {
        if (c.edited) Edit(c.edited);
        else Add();
        ASSERT_TRUE(EditorShown()) << c.what;
        Type(m_sys, IDC_SYS_PROFILE_NAME, c.name);
        SetDlgItemTextA(m_sys->m_hWnd, IDC_SYS_SSID, "Kestiq-Open");
        // OK is pressed from the security tab, so a refusal can be seen to bring System Config to
        // front.
        Tab(EDIT_TAB_SECURITY);
        EXPECT_EQ(c.message, OkWithBox()) << c.what;
        bool refused = *c.message != 0;
        EXPECT_EQ(refused, EditorShown()) << c.what;
        if (refused) {
            EXPECT_EQ(m_sys, FrontTab()) << c.what;
        }
        // A refusal leaves Home's SSID as it was. Saving Home under its own name, in any letter
        // case, replaces it with Kestiq-Open.
        EXPECT_EQ(refused ? "Kestiq-Home" : "Kestiq-Open", Stored("Home", "SSID")) << c.what;
        EXPECT_EQ("Kestiq-Lab", Stored("Lab", "SSID")) << c.what;
        m_dlg.ShowPage(PANEL_LINK_STATUS);
        // Home is rewritten and the list reloaded so that each case starts from the same two
        // profiles; two rows show that no third was made.
        ASSERT_TRUE(WriteProfile("Home", home));
        m_page->LoadProfileList();
        EXPECT_EQ(2u, m_page->Rows().size()) << c.what;
    }
}

// Edit of a profile whose key went after the list was read (another
// program, a hand in the registry): the editor starts from the defaults
// under its name, so nothing of the profile shown before is saved there.
TEST_F(EditorOk, EditOfAProfileGoneSinceTheListWasReadStartsFromTheDefaults)
{
    g_hAuthPort = 1;
    ProfileSettings home = OpenNetwork("Kestiq-Home");
    home.authChoice = AUTH_CHOICE_WPA2_PSK;
    home.encryptionChoice = ENCR_CHOICE_AES;
    home.preSharedKey = "kestiq-secret";
    ASSERT_TRUE(WriteProfile("Home", home));
    ASSERT_TRUE(WriteProfile("Cafe", OpenNetwork("Kestiq-Open")));
    m_page->LoadProfileList();
    // Editing Home first makes the editor hold WPA2-PSK values before the vanished profile is
    // opened; Cancel closes it unsaved.
    Edit("Home");
    ASSERT_EQ("Kestiq-Home", TextOf(m_sys, IDC_SYS_SSID));
    ClickIn(m_editor, IDC_EDIT_CANCEL);

    // Cafe's key goes while the list, not reloaded, still shows Cafe.
    ASSERT_TRUE(DeleteProfile("Cafe"));
    Edit("Cafe");
    ASSERT_TRUE(EditorShown());
    // Only the name is kept; nothing of Home's values shows.
    EXPECT_EQ("Cafe", TextOf(m_sys, IDC_SYS_PROFILE_NAME));
    EXPECT_EQ("", TextOf(m_sys, IDC_SYS_SSID));
    Tab(EDIT_TAB_SECURITY);
    EXPECT_EQ("Open", TextOf(m_sec, IDC_SEC_AUTH));
    EXPECT_EQ("None", TextOf(m_sec, IDC_SEC_ENCRYPTION));
    EXPECT_EQ("", TextOf(m_sec, IDC_SEC_PSK));
    EXPECT_EQ("", OkWithBox());
    EXPECT_EQ("", Stored("Cafe", "SSID"));
    EXPECT_EQ("", Stored("Cafe", "WPAPSK"));
    EXPECT_EQ("0", Stored("Cafe", "AuthenType"));
    // Home itself is untouched by Cafe's save.
    EXPECT_EQ("kestiq-secret", Stored("Home", "WPAPSK"));
}

// LEAP and the copy of the 8021X tab follow the security tab's network
// flag, as the 802.1X check of the same OK does: a network type changed on
// the System Config tab since the security tab was last shown changes
// neither.
TEST_F(EditorOk, LeapAndThe8021xCopyFollowTheSecurityTabsNetworkFlag)
{
    g_hAuthPort = 1;
    // Returns a step that chooses LEAP and types the given identity with a fixed password.
    auto leap = [&](const char* identity) {
        return [this, identity] {
            Choose(m_sec, ID_AUTH_LEAP);
            Type(m_sec, IDC_SEC_LEAP_ID, identity);
            Type(m_sec, IDC_SEC_LEAP_PASSWORD, "secret");
        };
    };
    auto wpa2 = [&] { ChooseWpa2Login("alice", "wonderland"); };
    const struct {
        const char* what;
        std::function<void()> choose;
        const char* message;
        const char* value;
        const char* stored;
    } cases[] = {
        { "LEAP with its texts", leap("bob"), "", "LeapUserName", "bob" },
        { "LEAP without an identity", leap(""), "ID and Password required for LEAP!", nullptr, nullptr },
        { "WPA2 over 802.1X", wpa2, "", "ID", "alice" },
    };
    for (const auto& c : cases) {
        Add();
        std::string name = TextOf(m_sys, IDC_SYS_PROFILE_NAME);
        Tab(EDIT_TAB_SECURITY);
        c.choose();
        Tab(EDIT_TAB_SYSTEM_CONFIG);
        // The security tab is not shown again after this. Its network flag still says
        // infrastructure, so LEAP still counts and an empty identity is still refused.
        Choose(m_sys, ID_NETWORK_ADHOC);
        // Ad hoc needs an SSID, as the first test shows, so one is set to keep that check from
        // refusing first.
        SetDlgItemTextA(m_sys->m_hWnd, IDC_SYS_SSID, "Games");
        EXPECT_EQ(c.message, OkWithBox()) << c.what;
        EXPECT_EQ(*c.message != 0, EditorShown()) << c.what;
        if (c.value) {
            EXPECT_EQ(c.stored, Stored(name.c_str(), c.value)) << c.what;
        }
        // Clears the profiles, list and panel so that the next Add starts from none.
        RemoveProfiles();
        m_page->LoadProfileList();
        m_dlg.ShowPage(PANEL_LINK_STATUS);
    }
}

TEST_F(EditorOk, CancelSavesNothing)
{
    Add();
    Type(m_sys, IDC_SYS_PROFILE_NAME, "Kept out");
    // Cancel after typing a name: no profile is written, the list stays empty and the window
    // returns to link status.
    ClickIn(m_editor, IDC_EDIT_CANCEL);
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(PANEL_LINK_STATUS, m_dlg.m_nCurPanel);
    EXPECT_TRUE(IsWindowVisible(m_window->GetPanel(PANEL_LINK_STATUS)->m_hWnd));
    EXPECT_FALSE(ProfileExists("Kept out"));
    EXPECT_TRUE(m_page->Rows().empty());
}

TEST_F(EditorOk, SavingTheActiveProfileDoesNotApplyIt)
{
    ProfileSettings open;
    open.ssid = "Kestiq-Open";
    open.networkType = 1;
    ASSERT_TRUE(WriteProfile("Cafe", open));
    // Marks Cafe as the adapter's current profile; TearDown writes back the value SetUp saved.
    ASSERT_TRUE(WriteAdapterText(REGSTR_CUR_PROFILE, "Cafe"));
    m_page->LoadProfileList();
    Edit("Cafe");
    SetDlgItemTextA(m_sys->m_hWnd, IDC_SYS_SSID, "Kestiq-Home");
    DWORD mark = 0;
    // Takes the simulator's next log sequence before OK, so only entries from OK on are read.
    ASSERT_TRUE(m_sim.NextSeq(mark));
    Ok();
    EXPECT_EQ("Kestiq-Home", Stored("Cafe", "SSID"));
    int sets = 0;
    // Counts the set requests the simulator logged for the adapter since mark; saving must make
    // none.
    for (const auto& e : kqsim::AdapterLog(m_sim, kGuid, mark))
        if (e.kind == KQSIM_LOG_SET) ++sets;
    EXPECT_EQ(0, sets);
    CString active;
    // The adapter's own SSID value has not taken the new SSID.
    ReadAdapterText(REGSTR_PROFILE_SSID, active);
    EXPECT_NE(CString("Kestiq-Home"), active);
}

}  // namespace
