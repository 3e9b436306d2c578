// The advanced page as it shows itself: its combos by adapter, the values it
// reads for an administrator and for anyone else, the CCX options and how
// they follow each other, the mode change and its question, the 802.11n
// controls with their rate and the 40 MHz rule, the check build and its
// trace lines, the one-second timer.
#include "advanced/PageFixture.h"

namespace {

using kqtest::BoxAnswer;
using kqtest::PageWindowTest;
using Strings = std::vector<std::string>;

// The full rate list, in combo order. An index stored under REGSTR_TRANS_RATE counts from "Auto"
// at 0, so a stored "3" shows "5.5 Mbps".
const Strings kAllRates = { "Auto",   "1 Mbps",  "2 Mbps",  "5.5 Mbps", "11 Mbps", "6 Mbps", "9 Mbps",
                            "12 Mbps", "18 Mbps", "24 Mbps", "36 Mbps",  "48 Mbps", "54 Mbps" };
// The 802.11n controls that show or hide together. The rate combo and protection button are not in
// this group, because they follow their own rules in the 802.11n modes.
const UINT kHtGroup[] = { IDC_ADV_HT_HEADING, IDC_ADV_HT_MM, IDC_ADV_BW_AUTO, IDC_ADV_GI_AUTO, IDC_ADV_STBC_AUTO,
                          IDC_ADV_EXTCHA_BELOW, IDC_ADV_MCS, IDC_ADV_TX_RATE_TEXT };

// Adds adapter setup, a mode pick that answers its confirmation box, and HT group visibility
// checks to the page fixture. Globals set here are put back after each test by SavedPageGlobals.
class AdvancedPageTest : public PageWindowTest {
protected:
    // The adapter the page is made for, before the window opens.
    static void Adapter(int model, BOOL dualBand, BOOL ht, int generation)
    {
        // These globals are read when the window is built. A change takes effect only on a window
        // opened after it, which is why the loops call Reopen between cases.
        g_nModelIndex = model;
        g_bDualBand = dualBand;
        g_bHtDevice = ht;
        g_nHtGeneration = generation;
    }
    // Picks a wireless mode and confirms the question it asks.
    std::string PickMode(CWnd* p, const char* mode, BoxAnswer::Kind answer = BoxAnswer::OK)
    {
        // The answerer is created before the pick so it is already waiting when the mode change
        // raises its question. Its text is returned so callers can check the wording.
        BoxAnswer box(answer);
        EXPECT_TRUE(Pick(p, IDC_ADV_WIRELESS_MODE, mode)) << mode;
        return box.Text();
    }
    // True only when every control of the group is visible. A partly shown group fails both this
    // helper and HtGroupHidden, so the two are not opposites.
    bool HtGroupShown(CWnd* p)
    {
        for (UINT id : kHtGroup)
            if (!Visible(p, id)) return false;
        return true;
    }
    bool HtGroupHidden(CWnd* p)
    {
        for (UINT id : kHtGroup)
            if (Visible(p, id)) return false;
        return true;
    }
};

// ---- What the page offers ---------------------------------------------------------------

TEST_F(AdvancedPageTest, CombosFollowTheAdapter)
{
    // One adapter per case: expected mode list, the first B/G region text, the counts of both
    // region lists, and whether the A-band row shows.
    struct Case {
        const char* what;
        int model;
        BOOL dualBand, ht;
        int generation;
        Strings modes;
        std::string firstBgRegion;
        size_t bgRegions, aRegions;
        bool aRegionShown;
    } const cases[] = {
        { "802.11n, dual band", 7, TRUE, TRUE, 2,
          { "802.11 B/G mix", "802.11 B only", "802.11 A only", "802.11 A/B/G mix", "802.11 B/G/N mix",
            "802.11 A/B/G/N mix" },
          "0: CH1-11", 8, 9, false },
        { "first 802.11n generation, one band", 6, FALSE, TRUE, 1,
          { "802.11 B/G mix", "802.11 B only", "802.11 B/G/N mix" }, "0: CH1-11", 8, 9, false },
        { "802.11g only", 4, FALSE, FALSE, 0, { "802.11 B/G mix", "802.11 B only" }, "0: CH1-11", 8, 0, false },
        { "oldest model, authorities named", 0, FALSE, FALSE, 0, { "802.11 B/G mix", "802.11 B only" },
          "0: FCC, CH1-11", 8, 0, false },
        { "a model without region lists", 2, TRUE, FALSE, 0,
          { "802.11 B/G mix", "802.11 B only", "802.11 A only", "802.11 A/B/G mix" }, "", 0, 0, false },
    };
    for (const Case& c : cases) {
        Adapter(c.model, c.dualBand, c.ht, c.generation);
        // Stored mode "0" starts every case on "802.11 B/G mix", which is in every model's list.
        Store(REGSTR_WIRELESS_MODE, "0");
        CWnd* p = Advanced();
        EXPECT_EQ("Advance", p->GetWindowText().str()) << c.what;
        EXPECT_EQ(c.modes, ComboItems(p, IDC_ADV_WIRELESS_MODE)) << c.what;
        EXPECT_EQ("802.11 B/G mix", ComboText(p, IDC_ADV_WIRELESS_MODE)) << c.what;
        Strings bg = ComboItems(p, IDC_ADV_BG_REGION);
        EXPECT_EQ(c.bgRegions, bg.size()) << c.what;
        // A model without region lists gives an empty combo; the guard avoids indexing it and
        // compares with "".
        EXPECT_EQ(c.firstBgRegion, bg.empty() ? "" : bg[0]) << c.what;
        EXPECT_EQ(c.aRegions, ComboItems(p, IDC_ADV_A_REGION).size()) << c.what;
        // The A-band row stays hidden even where its list holds 9 items, because B/G mix is a
        // single-band mode.
        EXPECT_EQ(c.aRegionShown, Visible(p, IDC_ADV_A_REGION)) << c.what;
        // Without the check build the 802.11n controls stay hidden; the
        // rate and protection rows serve this mode.
        EXPECT_TRUE(HtGroupHidden(p)) << c.what;
        EXPECT_TRUE(Visible(p, IDC_ADV_TX_RATE) && Enabled(p, IDC_ADV_TX_RATE)) << c.what;
        EXPECT_TRUE(Visible(p, IDC_ADV_PROTECTION)) << c.what;
        EXPECT_EQ(kAllRates, ComboItems(p, IDC_ADV_TX_RATE)) << c.what;
        // Pictures are taken only for the dual-band 802.11n model, which offers the longest mode
        // list.
        if (c.model == 7) {
            Shot(p, "advanced-page");
            ShotDropped(p, IDC_ADV_WIRELESS_MODE, "advanced-mode-combo-open");
            ShotDropped(p, IDC_ADV_BG_REGION, "advanced-bg-region-combo-open");
            ShotDropped(p, IDC_ADV_TX_RATE, "advanced-tx-rate-combo-open");
        }
        // The next case's Adapter values need a new window to take effect.
        Reopen();
    }
}

TEST_F(AdvancedPageTest, RegionsTheDriverKeepsAreNotOffered)
{
    struct Case {
        // The driver-kept region flags for each band. The region heading is disabled only when
        // both bands are kept.
        BOOL bg, a;
        bool bgEnabled, aEnabled, headingEnabled;
    } const cases[] = {
        { TRUE, TRUE, true, true, true },
        { FALSE, TRUE, false, true, true },
        { TRUE, FALSE, true, false, true },
        { FALSE, FALSE, false, false, false },
    };
    for (const Case& c : cases) {
        g_bRegionBgFlag = c.bg;
        g_bRegionAFlag = c.a;
        // Mode "5" shows both region rows, so the cases differ only in enabled state, not in
        // visibility.
        Store(REGSTR_WIRELESS_MODE, "5");
        CWnd* p = Advanced();
        // The combo and its label must agree, so each is checked together with the other.
        EXPECT_EQ(c.bgEnabled, Enabled(p, IDC_ADV_BG_REGION) && Enabled(p, IDC_ADV_LABEL_BG));
        EXPECT_EQ(c.aEnabled, Enabled(p, IDC_ADV_A_REGION) && Enabled(p, IDC_ADV_LABEL_A));
        EXPECT_EQ(c.headingEnabled, Enabled(p, IDC_ADV_REGION_HEADING));
        Reopen();
    }
}

TEST_F(AdvancedPageTest, ABandRegionComboOpen)
{
    // Mode "5" is a mode with the A-band row visible, so the dropped list can be pictured.
    Store(REGSTR_WIRELESS_MODE, "5");
    CWnd* p = Advanced();
    ASSERT_TRUE(Visible(p, IDC_ADV_A_REGION));
    ShotDropped(p, IDC_ADV_A_REGION, "advanced-a-region-combo-open");
}

// ---- What it reads ------------------------------------------------------------------------

TEST_F(AdvancedPageTest, AnAdministratorSeesTheAdapterKey)
{
    // As administrator the page reads the adapter key: stored "9" shows "802.11 B/G/N mix" and
    // protection "2" shows "OFF".
    Store(REGSTR_WIRELESS_MODE, "9");
    Store(REGSTR_TX_BURST, "1");
    Store(REGSTR_BG_PROTECTION, "2");
    Store(REGSTR_COUNTRY_REGION, "5");
    Store(REGSTR_COUNTRY_REGION_A_BAND, "4");
    Store(REGSTR_TRANS_RATE, "3");
    Store(REGSTR_SHOW_AUTH_STATUS, "1");
    // Upper 16 bits 0x01F4 give the limit 500. Bits 8-15 (0x50 = 80) give the threshold -80. Low
    // byte 0x33 sets bits 0, 1, 4 and 5, so radio measurement and the limit box stay unchecked.
    StoreWord(REGSTR_CCX2_CONTROL, 0x01F45033);   // CCX 2.0, CCKM, QoS, roaming at -80, limit 500
    // MCS 7, 40 MHz, short GI, no STBC, greenfield, extension channel below.
    StoreWord(REGSTR_TRANSMIT_SETTING, 9 | (7u << 4) | (1u << 11) | (1u << 12) | (1u << 16) | (2u << 17));
    // TCPWindowSize lives on the system TCP key, not the adapter key; the fixture's ValuesGuard
    // restores it after the test.
    HKEY tcp = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTcpParametersKey, 0, KEY_ALL_ACCESS, &tcp));
    DWORD window = 0x10000;
    RegSetValueExA(tcp, "TCPWindowSize", 0, REG_DWORD, (const BYTE*)&window, 4);
    RegCloseKey(tcp);
    // Cleared first so the check below proves the page set it from the stored "1".
    g_bShowAuthStatus = FALSE;

    CWnd* p = Advanced();
    EXPECT_EQ("802.11 B/G/N mix", ComboText(p, IDC_ADV_WIRELESS_MODE));
    EXPECT_TRUE(Checked(p, IDC_ADV_TX_BURST));
    EXPECT_EQ("OFF", TextOf(p, IDC_ADV_PROTECTION));
    EXPECT_EQ("5: CH1-14", ComboText(p, IDC_ADV_BG_REGION));
    EXPECT_EQ("4: CH 149,153,157,161,165", ComboText(p, IDC_ADV_A_REGION));
    EXPECT_EQ("5.5 Mbps", ComboText(p, IDC_ADV_TX_RATE));
    EXPECT_TRUE(Checked(p, IDC_ADV_SHOW_AUTH_STATUS));
    EXPECT_TRUE(g_bShowAuthStatus);
    EXPECT_TRUE(Checked(p, IDC_ADV_TCP_WINDOW));
    EXPECT_TRUE(Checked(p, IDC_ADV_CCX2));
    EXPECT_TRUE(Checked(p, IDC_ADV_LEAP_CCKM));
    EXPECT_FALSE(Checked(p, IDC_ADV_RADIO_MEASURE));
    EXPECT_FALSE(Checked(p, IDC_ADV_LIMIT_ON));
    EXPECT_TRUE(Checked(p, IDC_ADV_QOS));
    EXPECT_EQ("500", TextOf(p, IDC_ADV_MEASURE_LIMIT));
    EXPECT_TRUE(Checked(p, IDC_ADV_FAST_ROAMING));
    EXPECT_EQ("-80", TextOf(p, IDC_ADV_ROAM_THRESHOLD));
    EXPECT_TRUE(Checked(p, IDC_ADV_HT_GF));
    EXPECT_TRUE(Checked(p, IDC_ADV_BW_AUTO));
    EXPECT_TRUE(Checked(p, IDC_ADV_GI_AUTO));
    EXPECT_TRUE(Checked(p, IDC_ADV_STBC_NONE));
    EXPECT_TRUE(Checked(p, IDC_ADV_EXTCHA_BELOW));
    EXPECT_EQ("7", ComboText(p, IDC_ADV_MCS));
}

TEST_F(AdvancedPageTest, AnyoneElseSeesTheDriver)
{
    // The adapter key says one thing, the driver another.
    Store(REGSTR_WIRELESS_MODE, "9");
    Store(REGSTR_TX_BURST, "1");
    Store(REGSTR_BG_PROTECTION, "2");
    Store(REGSTR_SHOW_AUTH_STATUS, "1");
    HKEY tcp = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTcpParametersKey, 0, KEY_ALL_ACCESS, &tcp));
    DWORD window = 0x10000;
    RegSetValueExA(tcp, "TCPWindowSize", 0, REG_DWORD, (const BYTE*)&window, 4);
    RegCloseKey(tcp);
    // Driver mode 0 overrides the key's "9", so the page shows B/G mix.
    SetDriverDword(OID_VENDOR_WIRELESS_MODE, 0);
    // The low byte gives B/G region 1 ("1: CH1-13") and the next byte gives A region 2, as the
    // expectations below show.
    SetDriverDword(OID_VENDOR_COUNTRY_REGION, 0x0201);
    // The driver's advanced record, which outweighs the key's TX burst "1" and protection "2": the
    // page shows burst off and protection ON.
    DWORD advanced[8] = { 0, 0, 1, 0, 0, 1, 0, 0 };
    ASSERT_TRUE(SetOid(OID_VENDOR_ADVANCED_CONFIG, advanced, sizeof(advanced), nullptr, 1));
    BYTE ht[12] = { 0, 0, 0, 0, 2, 0, 1, 15, 0, 1, 0, 0 };   // MM, above, MCS 15, 20 MHz, STBC, long GI
    ASSERT_TRUE(SetOid(OID_VENDOR_HT_PHY, ht, sizeof(ht), nullptr, 1));
    // SetUp makes every test an administrator; clearing it switches every read to the driver.
    g_bIsAdmin = FALSE;

    CWnd* p = Advanced();
    EXPECT_EQ("802.11 B/G mix", ComboText(p, IDC_ADV_WIRELESS_MODE));
    EXPECT_FALSE(Checked(p, IDC_ADV_TX_BURST));
    EXPECT_EQ("ON", TextOf(p, IDC_ADV_PROTECTION));
    EXPECT_EQ("1: CH1-13", ComboText(p, IDC_ADV_BG_REGION));
    EXPECT_EQ("2: CH 36,40,44,48,52,56,60,64", ComboText(p, IDC_ADV_A_REGION));
    EXPECT_FALSE(Checked(p, IDC_ADV_TCP_WINDOW)) << "the TCP box keeps its default";
    EXPECT_FALSE(Checked(p, IDC_ADV_SHOW_AUTH_STATUS));
    EXPECT_TRUE(Checked(p, IDC_ADV_STBC_AUTO));
    EXPECT_TRUE(Checked(p, IDC_ADV_EXTCHA_ABOVE));
    // The MCS field, bits 4-10, takes ht[7] = 15 from the record.
    EXPECT_EQ(15u, (g_dwTransmitSetting >> 4) & 0x7F);
    EXPECT_EQ(2u, (g_dwTransmitSetting >> 14) & 3);
    // Reading from the driver must not write back into the adapter key.
    EXPECT_EQ("9", Stored(REGSTR_WIRELESS_MODE)) << "nothing is written by reading";
}

// Anyone but an administrator gets the driver's 802.11n settings, each
// field from its own byte of the HT record: the radios and the MCS show it,
// the in-memory HT word takes it (keeping its bits 19-31), and APPLY sends
// the record back as it was read.
TEST_F(AdvancedPageTest, ANonAdministratorsHtSettingsComeFromTheDriversRecord)
{
    struct Case {
        const char* what;
        int byte;       // the byte of the record that differs from the base, or -1
        BYTE value;
        bool gf, bwAuto, giAuto, stbcAuto;
        UINT ext;
        const char* mcs;
    } const cases[] = {
        { "base: MM, 20 MHz, long GI, no STBC, MCS 7", -1, 0, false, false, false, false, IDC_ADV_EXTCHA_NONE, "7" },
        { "STBC alone", 9, 1, false, false, false, true, IDC_ADV_EXTCHA_NONE, "7" },
        { "guard interval alone", 10, 1, false, false, true, false, IDC_ADV_EXTCHA_NONE, "7" },
        { "bandwidth alone", 8, 1, false, true, false, false, IDC_ADV_EXTCHA_NONE, "7" },
        { "greenfield alone", 5, 1, true, false, false, false, IDC_ADV_EXTCHA_NONE, "7" },
        { "extension channel below", 6, 2, false, false, false, false, IDC_ADV_EXTCHA_BELOW, "7" },
        { "MCS Auto", 7, 33, false, false, false, false, IDC_ADV_EXTCHA_NONE, "Auto" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check build shows the HT controls, so their radios can be inspected in a B/G/N mode.
        Store(REGSTR_CHECK_BUILD, "1");
        // The adapter key says otherwise in every field.
        StoreWord(REGSTR_TRANSMIT_SETTING, 9 | (15u << 4) | (1u << 11) | (1u << 12) | (1u << 13) | (1u << 16) |
                                               (1u << 17));
        SetDriverDword(OID_VENDOR_WIRELESS_MODE, 9);
        // Base record: byte 7 MCS 7, bytes 5, 6, 8, 9 and 10 zero. Byte 11 feeds no control, but
        // it must still return unchanged on APPLY.
        BYTE ht[12] = { 9, 0, 0, 0, 2, 0, 0, 7, 0, 0, 0, 0x5A };
        if (c.byte >= 0) ht[c.byte] = c.value;
        ASSERT_TRUE(SetOid(OID_VENDOR_HT_PHY, ht, sizeof(ht), nullptr, 1));
        // Bits 19-31 preset in memory. The page must keep them while replacing bits 0-18; 0x80000
        // is bit 19 itself.
        g_dwTransmitSetting = 0xABC80000u;
        g_bIsAdmin = FALSE;

        CWnd* p = Advanced();
        EXPECT_EQ("802.11 B/G/N mix", ComboText(p, IDC_ADV_WIRELESS_MODE));
        EXPECT_EQ(c.gf, Checked(p, IDC_ADV_HT_GF));
        EXPECT_EQ(!c.gf, Checked(p, IDC_ADV_HT_MM));
        EXPECT_EQ(c.bwAuto, Checked(p, IDC_ADV_BW_AUTO));
        EXPECT_EQ(!c.bwAuto, Checked(p, IDC_ADV_BW_20));
        EXPECT_EQ(c.giAuto, Checked(p, IDC_ADV_GI_AUTO));
        EXPECT_EQ(!c.giAuto, Checked(p, IDC_ADV_GI_LONG));
        EXPECT_EQ(c.stbcAuto, Checked(p, IDC_ADV_STBC_AUTO));
        EXPECT_EQ(!c.stbcAuto, Checked(p, IDC_ADV_STBC_NONE));
        for (UINT ext : { IDC_ADV_EXTCHA_NONE, IDC_ADV_EXTCHA_ABOVE, IDC_ADV_EXTCHA_BELOW })
            EXPECT_EQ(ext == c.ext, Checked(p, ext)) << ext;
        EXPECT_EQ(c.mcs, ComboText(p, IDC_ADV_MCS));
        // The word the page builds. Worked for "extension channel below" (ht[6] = 2): 0x79 |
        // 0x8000 | (2 << 17 = 0x40000) | 0xABC80000 = 0xABCC8079. For MCS Auto, 33 << 4 puts 0x210
        // in bits 4-10.
        const DWORD want = 9u | ((DWORD)ht[7] << 4) | ((DWORD)c.bwAuto << 11) | ((DWORD)c.giAuto << 12) |
                           ((DWORD)c.stbcAuto << 13) | (2u << 14) | ((DWORD)c.gf << 16) | ((DWORD)ht[6] << 17) |
                           0xABC80000u;
        EXPECT_EQ(want, g_dwTransmitSetting);

        // The log mark is taken after showing the page, so only what APPLY sends is counted.
        m_mark = Mark();
        Click(p, IDC_ADV_APPLY);
        std::vector<std::vector<BYTE>> sent = Sets(m_mark, OID_VENDOR_HT_PHY);
        // Exactly one HT record per APPLY; a second send would also fail here.
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(std::vector<BYTE>(ht, ht + 12), sent[0]) << "what was read goes back unchanged";
        Reopen();
    }
}

// The mode the driver gives counts as the page shows it: a mode the page
// shows as another (7 as G only, 8 and 10 as A only) is that other mode for
// the rest of the program, here for the WMM page that needs WMM in the
// 802.11n modes.
TEST_F(AdvancedPageTest, TheDriversModeCountsAsThePageShowsIt)
{
    struct Case {
        DWORD driverMode;
        // Only driver mode 9 counts as 802.11n. 7, 8, 10 and an all-ones value all come out as
        // non-N modes.
        bool nMode;
    } const cases[] = { { 7, false }, { 8, false }, { 10, false }, { 0xFFFFFFFF, false }, { 9, true } };
    for (const Case& c : cases) {
        // WMM starts off so that only the 802.11n rule can turn it on.
        Store(REGSTR_WMM_CAPABLE, "0");
        SetDriverDword(OID_VENDOR_WIRELESS_MODE, c.driverMode);
        g_bIsAdmin = FALSE;
        // The advanced page is shown first so it reads the driver's mode before the WMM page is
        // filled.
        Advanced();
        CWnd* wmm = Wmm();
        EXPECT_EQ(c.nMode, Checked(wmm, IDC_WMM_ENABLE)) << c.driverMode;
        // The WMM page writes its state back, so in mode 9 the key turns to "1".
        EXPECT_EQ(c.nMode ? "1" : "0", Stored(REGSTR_WMM_CAPABLE)) << c.driverMode;
        Reopen();
    }
}

TEST_F(AdvancedPageTest, CcxWordReadsBackWithinItsRanges)
{
    struct Case {
        DWORD word;
        const char* limit;
        const char* threshold;
    } const cases[] = {
        { (3000u << 16) | (70u << 8) | 0x0D, "250", "-70" },   // a limit above 2000
        { (2000u << 16) | (70u << 8) | 0x0D, "2000", "-70" },
        { (0u << 16) | (70u << 8) | 0x0D, "0", "-70" },
        { (250u << 16) | (95u << 8) | 0x20, "250", "-70" },    // below -90
        { (250u << 16) | (90u << 8) | 0x20, "250", "-90" },
        { (250u << 16) | (91u << 8) | 0x20, "250", "-70" },
        { (250u << 16) | (61u << 8) | 0x20, "250", "-61" },
        { (250u << 16) | (60u << 8) | 0x20, "250", "-60" },
        { (250u << 16) | (59u << 8) | 0x20, "250", "-70" },    // above -61 and not 60
        { (250u << 16) | (0u << 8) | 0x20, "250", "-70" },
    };
    Store(REGSTR_WIRELESS_MODE, "0");
    // One window serves every case; Reshow makes the page read the key again.
    CWnd* p = Advanced();
    for (const Case& c : cases) {
        StoreWord(REGSTR_CCX2_CONTROL, c.word);
        Reshow(NAV_ADVANCED, p, IDT_ADVANCED_REFRESH);
        EXPECT_EQ(c.limit, TextOf(p, IDC_ADV_MEASURE_LIMIT)) << std::hex << c.word;
        EXPECT_EQ(c.threshold, TextOf(p, IDC_ADV_ROAM_THRESHOLD)) << std::hex << c.word;
        EXPECT_EQ((c.word & 1) != 0, Checked(p, IDC_ADV_CCX2));
        EXPECT_EQ((c.word & 0x20) != 0, Checked(p, IDC_ADV_FAST_ROAMING));
    }
}

TEST_F(AdvancedPageTest, CcxOptionsFollowEachOther)
{
    Store(REGSTR_WIRELESS_MODE, "0");
    CWnd* p = Advanced();
    // With no CCX word stored, CCX is off, so its options and the roaming threshold start
    // disabled.
    EXPECT_FALSE(Enabled(p, IDC_ADV_LEAP_CCKM));
    EXPECT_FALSE(Enabled(p, IDC_ADV_ROAM_THRESHOLD));

    // Turning CCX on checks and enables all four options together.
    Click(p, IDC_ADV_CCX2);
    for (UINT id : { IDC_ADV_LEAP_CCKM, IDC_ADV_RADIO_MEASURE, IDC_ADV_LIMIT_ON, IDC_ADV_QOS }) {
        EXPECT_TRUE(Checked(p, id)) << id;
        EXPECT_TRUE(Enabled(p, id)) << id;
    }
    EXPECT_TRUE(Enabled(p, IDC_ADV_MEASURE_LIMIT));
    Type(p, IDC_ADV_MEASURE_LIMIT, "1200");

    Click(p, IDC_ADV_RADIO_MEASURE);   // off: the limit goes with it
    EXPECT_FALSE(Checked(p, IDC_ADV_LIMIT_ON));
    EXPECT_FALSE(Enabled(p, IDC_ADV_LIMIT_ON));
    EXPECT_FALSE(Enabled(p, IDC_ADV_MEASURE_LIMIT));
    // The typed 1200 is dropped; the default 250 returns when measurement goes off.
    EXPECT_EQ("250", TextOf(p, IDC_ADV_MEASURE_LIMIT));

    Click(p, IDC_ADV_FAST_ROAMING);
    EXPECT_TRUE(Enabled(p, IDC_ADV_ROAM_THRESHOLD));
    Type(p, IDC_ADV_ROAM_THRESHOLD, "-85");
    Click(p, IDC_ADV_FAST_ROAMING);   // off: back to -70
    // The typed -85 is replaced by the default when fast roaming turns off.
    EXPECT_EQ("-70", TextOf(p, IDC_ADV_ROAM_THRESHOLD));
    EXPECT_FALSE(Enabled(p, IDC_ADV_ROAM_THRESHOLD));

    Click(p, IDC_ADV_CCX2);   // off: every option cleared
    for (UINT id : { IDC_ADV_LEAP_CCKM, IDC_ADV_RADIO_MEASURE, IDC_ADV_LIMIT_ON, IDC_ADV_QOS }) {
        EXPECT_FALSE(Checked(p, id)) << id;
        EXPECT_FALSE(Enabled(p, id)) << id;
    }
}

// ---- The wireless mode ------------------------------------------------------------------------

TEST_F(AdvancedPageTest, AModeChangeAsksFirstAndNoStopsIt)
{
    Store(REGSTR_WIRELESS_MODE, "0");
    CWnd* p = Advanced();
    // Mode "0" offers all thirteen rates, so any narrowing shows up afterwards.
    ASSERT_EQ(kAllRates, ComboItems(p, IDC_ADV_TX_RATE));

    EXPECT_EQ("Automatically set channel according to wireless mode.",
              PickMode(p, "802.11 B only", BoxAnswer::CLOSE));
    EXPECT_EQ(kAllRates, ComboItems(p, IDC_ADV_TX_RATE)) << "closing the question changes nothing";

    EXPECT_EQ("Automatically set channel according to wireless mode.", PickMode(p, "802.11 B only"));
    // OK lets the change run, narrowing the list to the four CCK rates after Auto.
    EXPECT_EQ((Strings{ "Auto", "1 Mbps", "2 Mbps", "5.5 Mbps", "11 Mbps" }), ComboItems(p, IDC_ADV_TX_RATE));
}

TEST_F(AdvancedPageTest, RatesAndRegionRowsByMode)
{
    // The A-only list keeps Auto and the eight OFDM rates.
    const Strings ofdm = { "Auto", "6 Mbps", "9 Mbps", "12 Mbps", "18 Mbps", "24 Mbps", "36 Mbps", "48 Mbps",
                           "54 Mbps" };
    struct Case {
        const char* mode;
        Strings rates;
        bool bg, a;
    } const cases[] = {
        { "802.11 B only", { "Auto", "1 Mbps", "2 Mbps", "5.5 Mbps", "11 Mbps" }, true, false },
        { "802.11 A only", ofdm, false, true },
        { "802.11 A/B/G mix", kAllRates, true, true },
        { "802.11 B/G/N mix", kAllRates, true, false },
        { "802.11 A/B/G/N mix", kAllRates, true, true },
        { "802.11 B/G mix", kAllRates, true, false },
    };
    Store(REGSTR_WIRELESS_MODE, "0");
    CWnd* p = Advanced();
    // Every pick happens on the same window and is confirmed, so each case starts from the
    // previous case's mode; B/G mix comes last.
    for (const Case& c : cases) {
        PickMode(p, c.mode);
        EXPECT_EQ(c.rates, ComboItems(p, IDC_ADV_TX_RATE)) << c.mode;
        EXPECT_EQ(c.bg, Visible(p, IDC_ADV_BG_REGION)) << c.mode;
        EXPECT_EQ(c.a, Visible(p, IDC_ADV_A_REGION)) << c.mode;
    }
}

TEST_F(AdvancedPageTest, BOnlyWithTwentyFourMbpsFallsBackToAuto)
{
    Store(REGSTR_WIRELESS_MODE, "0");
    CWnd* p = Advanced();
    // The drop-down button's ON command, sent as a menu command.
    Command(p, ID_PROTECTION_ON);
    EXPECT_EQ("ON", TextOf(p, IDC_ADV_PROTECTION));
    // 24 Mbps is absent from the B-only list.
    ASSERT_TRUE(Pick(p, IDC_ADV_TX_RATE, "24 Mbps"));

    PickMode(p, "802.11 B only");
    // The lost rate falls back to the first item, Auto.
    EXPECT_EQ("Auto", ComboText(p, IDC_ADV_TX_RATE));
    EXPECT_EQ("ON", TextOf(p, IDC_ADV_PROTECTION)) << "the button keeps its word until the page is filled again";

    Click(p, IDC_ADV_APPLY);
    // B only is stored as "1", and rate index 0 is Auto. Protection is written as "0" even though
    // the button still reads ON.
    EXPECT_EQ("1", Stored(REGSTR_WIRELESS_MODE));
    EXPECT_EQ("0", Stored(REGSTR_TRANS_RATE));
    EXPECT_EQ("0", Stored(REGSTR_BG_PROTECTION));
    EXPECT_EQ("0", Stored(REGSTR_ADHOC_MODE));   // B only is ad hoc mode 0
}

TEST_F(AdvancedPageTest, StoredModesTheListLacksAreKept)
{
    struct Case {
        const char* stored;
        const char* afterApply;
    } const cases[] = {
        { "2", "2" },
        { "abc", "0" },   // no digits: 0, as atoi reads it
        { "7", "4" },     // normalised to G only, which the list does not offer
        { "42", "4" },    // no mode: the page keeps what it had
        { "6", "6" },     // the 802.11n mode without a text
    };
    // One window for all cases, in this order: "42" keeps the "4" that the "7" case before it
    // left.
    CWnd* p = Advanced();
    for (const Case& c : cases) {
        Store(REGSTR_WIRELESS_MODE, c.stored);
        // Reshow re-reads the stored text, and APPLY then writes back whatever the page holds.
        Reshow(NAV_ADVANCED, p, IDT_ADVANCED_REFRESH);
        Click(p, IDC_ADV_APPLY);
        EXPECT_EQ(c.afterApply, Stored(REGSTR_WIRELESS_MODE)) << c.stored;
    }
}

// ---- The 802.11n controls ---------------------------------------------------------------------

TEST_F(AdvancedPageTest, CheckBuildShowsTheHtControlsAndWritesTraceLines)
{
    Store(REGSTR_WIRELESS_MODE, "9");
    Store(REGSTR_CHECK_BUILD, "1");
    // Stores MCS 15, which both trace lines below must report.
    StoreWord(REGSTR_TRANSMIT_SETTING, 9 | (15u << 4));
    CWnd* p = Advanced();
    EXPECT_TRUE(HtGroupShown(p));
    EXPECT_TRUE(Visible(p, IDC_ADV_TX_RATE));
    // In an 802.11n mode with the check build the rate combo stays visible but locked.
    EXPECT_FALSE(Enabled(p, IDC_ADV_TX_RATE)) << "the HT settings decide the rate";
    EXPECT_TRUE(Visible(p, IDC_ADV_PROTECTION));
    std::string trace = TraceText();
    // The exact trace wording, including its spaces, is matched as text.
    EXPECT_NE(std::string::npos, trace.find("m_cszHT_MCS (ReadConfigFromRegistry - > Test4) is '15' and '15' "));
    EXPECT_NE(std::string::npos, trace.find("m_cszHT_MCS (IniHTMCSComboBy80211NVersionAnd - > Test7) is '15' "));
    Shot(p, "advanced-page-check-build");
    ShotDropped(p, IDC_ADV_MCS, "advanced-mcs-combo-open");
}

TEST_F(AdvancedPageTest, WithoutTheCheckBuildAnNModeHidesRateAndHtControls)
{
    Store(REGSTR_WIRELESS_MODE, "9");
    Store(REGSTR_CHECK_BUILD, "0");
    CWnd* p = Advanced();
    EXPECT_TRUE(HtGroupHidden(p));
    EXPECT_FALSE(Visible(p, IDC_ADV_TX_RATE));
    EXPECT_FALSE(Visible(p, IDC_ADV_PROTECTION));
    // SetUp deleted the trace file, and without the check build nothing recreates it, so the read
    // gives "".
    EXPECT_EQ("", TraceText());

    // The timer shows them again each second in the 802.11n modes.
    Store(REGSTR_CHECK_BUILD, "1");
    Tick(p, IDT_ADVANCED_REFRESH);
    EXPECT_TRUE(HtGroupShown(p));
    // Outside them it leaves the page alone.
    PickMode(p, "802.11 B/G mix");
    EXPECT_TRUE(HtGroupHidden(p));
    Tick(p, IDT_ADVANCED_REFRESH);
    // Outside the 802.11n modes a tick must not bring the group back.
    EXPECT_TRUE(HtGroupHidden(p));
}

TEST_F(AdvancedPageTest, TheRateFollowsTheHtSettings)
{
    struct Case {
        const char* what;
        int model, generation;
        DWORD stored;                     // TransmitSetting
        std::vector<UINT> clicks;
        const char* mcs;                  // picked, or nullptr
        const char* text;
    } const cases[] = {
        { "first generation, index 14", 6, 1, 9 | (1u << 16), {}, "14", "Tx Rate: 270.00 Mbps \n BW:      40      MHz" },
        { "first generation, index 3", 6, 1, 9, {}, "3", "Tx Rate: 121.50 Mbps \n BW:      20      MHz" },
        { "40 MHz, short GI, MCS 15", 7, 2, 9, { IDC_ADV_BW_AUTO, IDC_ADV_GI_AUTO }, "15", "Tx Rate: 300.00 Mbps" },
        { "20 MHz, long GI, MCS 7", 7, 2, 9, { IDC_ADV_BW_20, IDC_ADV_GI_LONG }, "7", "Tx Rate: 65.00 Mbps" },
        { "Auto at 20 MHz", 7, 2, 9, { IDC_ADV_BW_20 }, "Auto", "Tx Rate: Not Available" },
        { "Auto at 40 MHz", 8, 3, 9, { IDC_ADV_BW_AUTO, IDC_ADV_GI_LONG }, "Auto", "Tx Rate: 39.00 Mbps" },
    };
    // Cases 3 to 5 share a window, so their clicks accumulate: "Auto at 20 MHz" keeps the long GI
    // chosen in the case before it.
    const Case* last = nullptr;
    for (const Case& c : cases) {
        // A new window only for another adapter or stored setting.
        if (last && (last->model != c.model || last->stored != c.stored)) {
            Reopen();
        }
        last = &c;
        Adapter(c.model, TRUE, TRUE, c.generation);
        Store(REGSTR_WIRELESS_MODE, "9");
        Store(REGSTR_CHECK_BUILD, "1");
        StoreWord(REGSTR_TRANSMIT_SETTING, c.stored);
        CWnd* p = Advanced();
        if (c.generation == 1) {
            // The first-generation bandwidth radio cannot be changed; the stored word decides it.
            EXPECT_FALSE(Enabled(p, IDC_ADV_BW_AUTO)) << "first-generation rows are fixed";
        }
        for (UINT id : c.clicks) Click(p, id);
        if (c.mcs) {
            ASSERT_TRUE(Pick(p, IDC_ADV_MCS, c.mcs)) << c.what;
        }
        // 300.00 and 65.00 Mbps are the 802.11n rates for MCS 15 at 40 MHz short GI and MCS 7 at
        // 20 MHz long GI.
        EXPECT_EQ(c.text, TextOf(p, IDC_ADV_TX_RATE_TEXT)) << c.what;
        // The picture is taken only for the first-generation 40 MHz case.
        if (c.generation == 1 && c.stored & (1u << 16)) Shot(p, "advanced-page-first-generation");
    }
}

TEST_F(AdvancedPageTest, McsListsByGeneration)
{
    // Later generations offer 18 items: Auto, 0 to 15, then 32.
    Strings later = { "Auto" };
    for (int i = 0; i <= 15; ++i) later.push_back(std::to_string(i));
    later.push_back("32");
    struct Case {
        int model, generation;
        DWORD stored;
        Strings items;
    } const cases[] = {
        { 6, 1, 9 | (20u << 4), { "0", "1", "2", "3", "4" } },
        { 6, 1, 9 | (20u << 4) | (1u << 16), { "5", "6", "7", "8", "9", "10", "11", "12", "13", "14" } },
        { 7, 2, 9 | (20u << 4), later },
        { 8, 3, 9 | (20u << 4), later },
    };
    for (const Case& c : cases) {
        Adapter(c.model, TRUE, TRUE, c.generation);
        Store(REGSTR_WIRELESS_MODE, "9");
        StoreWord(REGSTR_TRANSMIT_SETTING, c.stored);
        CWnd* p = Advanced();
        EXPECT_EQ(c.items, ComboItems(p, IDC_ADV_MCS)) << c.model;
        // A stored MCS the list lacks gives way to its first item.
        EXPECT_EQ(c.items[0], ComboText(p, IDC_ADV_MCS)) << c.model;
        Reopen();
    }
}

TEST_F(AdvancedPageTest, FortyMegahertzByTheEepromAndTheRegion)
{
    struct Case {
        const char* what;
        int model;
        BOOL bit8Clear;
        const char* mode;
        const char* region;               // picked, or nullptr
        bool autoEnabled, bandwidthAuto;
    } const cases[] = {
        { "B/G/N, EEPROM allows, CH1-11", 7, TRUE, "9", "0: CH1-11", true, true },
        { "B/G/N, EEPROM forbids", 7, FALSE, "9", "0: CH1-11", false, false },
        { "CH14 has no range", 7, TRUE, "9", "4: CH14", true, false },
        { "CH10-11 is too narrow", 7, TRUE, "9", "2: CH10-11", true, false },
        { "CH10-13 is too narrow", 7, TRUE, "9", "3: CH10-13", true, false },
        { "CH3-9", 7, TRUE, "9", "6: CH3-9", true, true },
        { "A/B/G/N ignores the EEPROM", 7, FALSE, "5", "5: CH1-14", true, true },
        { "named regions: MKK, CH14", 0, TRUE, "9", "5: MKK, CH14", true, false },
        { "named regions: ETSI, CH1-13", 0, TRUE, "9", "2: ETSI, CH1-13", true, true },
        { "a model without regions", 2, TRUE, "9", nullptr, true, false },
    };
    const Case* last = nullptr;
    for (const Case& c : cases) {
        // A new window only for another adapter, EEPROM or mode.
        if (last && (last->model != c.model || last->bit8Clear != c.bit8Clear || std::strcmp(last->mode, c.mode))) {
            Reopen();
        }
        last = &c;
        g_nModelIndex = c.model;
        // The EEPROM bit that allows 40 MHz in B/G/N. A/B/G/N mode "5" ignores it, as its case
        // shows.
        g_bEepromWord36Bit8Clear = c.bit8Clear;
        Store(REGSTR_WIRELESS_MODE, c.mode);
        Store(REGSTR_CHECK_BUILD, "1");
        // Bit 11 asks for bandwidth auto, so each case shows whether the region and EEPROM let
        // that request stand or force 20 MHz.
        StoreWord(REGSTR_TRANSMIT_SETTING, 9 | (1u << 11));
        CWnd* p = Advanced();
        if (c.region) {
            ASSERT_TRUE(Pick(p, IDC_ADV_BG_REGION, c.region)) << c.what;
        } else {
            // Re-picking the current mode runs the mode handler, and the region check after it,
            // for a model with no region list to pick from.
            PickMode(p, ComboText(p, IDC_ADV_WIRELESS_MODE).c_str());   // the region handler runs after it
        }
        EXPECT_EQ(c.autoEnabled, Enabled(p, IDC_ADV_BW_AUTO)) << c.what;
        // Where 40 MHz is not allowed, the 20 MHz radio takes the check even though the stored
        // word asked for auto.
        EXPECT_EQ(c.bandwidthAuto, Checked(p, IDC_ADV_BW_AUTO)) << c.what;
        EXPECT_EQ(!c.bandwidthAuto, Checked(p, IDC_ADV_BW_20)) << c.what;
    }
}

}  // namespace
