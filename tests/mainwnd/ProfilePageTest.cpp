// The profile page inside the configuration window of a controller of this
// process, against the installed default adapter and the simulated air:
// the grid, the details, Activate, Delete and the row marks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <shlwapi.h>
#include <string>
#include <thread>

#include "auth/SupplicantBinding.h"
#include "core/AdapterDiscovery.h"
#include "core/ConnectEngine.h"
#include "app/HideDlg.h"
#include "core/OidChannel.h"
#include "core/Oids.h"
#include "core/RegistryStore.h"
#include "core/StationConfig.h"
#include "core/ZeroConfig.h"
#include "mainwnd/ConfigMainDlg.h"
#include "pages/ProfilePage.h"
#include "core/ProfileStore.h"
#include "resource.h"
#include "sim/client/SimTestSupport.h"
#include "WindowFixture.h"
#include "support/AdapterKey.h"
#include "support/AirProfiles.h"
#include "support/BoxAnswer.h"
#include "support/TimerRecorder.h"
#include "tray/KestiqProcess.h"
#include "WindowProbe.h"

namespace {

using kqtest::BoxAnswer;

// Fixture for the profile page tests. Each test opens the controller's configuration window and
// works on the profiles stored under the adapter's Profile\Station key. It leaves that key and the
// adapter's current-profile value as it found them. The helpers read the grid through list-view
// messages and compare it with the page's own Rows() model.
class ProfilePageTest : public kqtest::ControllerWindowTest {
protected:
    void SetUp() override
    {
        kqtest::ControllerWindowTest::SetUp();
        // Read only after the base SetUp has run; every helper below builds its key paths from
        // this copy.
        m_adapterPath = g_strAdapterRegPath.GetString();
        // Activation copies a profile into the adapter key: later programs
        // started against this adapter must find the key as it was.
        m_adapterKey.reset(new kqtest::KeyGuard(HKEY_LOCAL_MACHINE, m_adapterPath));
        // Saved before anything is touched, because Activate and Delete both rewrite this value;
        // TearDown writes it back.
        ReadAdapterText(REGSTR_CUR_PROFILE, m_savedCurProfile);
        // Every test starts from an empty profile list, which is what lets counts such as the
        // seven rows of the listing test hold exactly.
        RemoveProfiles();
        // Admin, radio on and zero-config mode 0 are the state in which the page's buttons act;
        // the radio-off test shows that radio off, or mode 2, makes every button do nothing.
        g_bIsAdmin = TRUE;
        g_bRadioOn = TRUE;
        g_nWzcMode = 0;
    }
    void TearDown() override
    {
        // Profiles are removed and the current-profile value is restored while the window still
        // exists. The base TearDown then closes the window, and the key guard goes last, restoring
        // the adapter key.
        RemoveProfiles();
        WriteAdapterText(REGSTR_CUR_PROFILE, m_savedCurProfile);
        kqtest::ControllerWindowTest::TearDown();
        m_adapterKey.reset();
    }
    void RemoveProfiles()
    {
        // SHDeleteKeyA removes the Station key together with every profile subkey. When no such
        // key exists the call fails and its result is ignored, so calling this twice does no harm.
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, (m_adapterPath + "\\Profile\\Station").c_str());
    }
    CProfilePage* OpenPage()
    {
        CConfigMainDlg* w = OpenWithSurveyStopped();
        if (!w) return nullptr;
        // BM_CLICK is sent, not posted, so the navigation click has been handled by the time the
        // page pointer is read.
        SendMessageA(w->GetNavButton(NAV_PROFILE)->m_hWnd, BM_CLICK, 0, 0);
        return w->m_pProfilePage;
    }
    static HWND Grid(CProfilePage* p) { return GetDlgItem(p->m_hWnd, IDC_PROFILE_LIST); }
    // LVM_GETITEMTEXTA takes the row in wParam and uses only iSubItem, pszText and cchTextMax, so
    // no mask is set. The zeroed buffer gives "" for a missing row, and text longer than 127
    // characters comes back cut.
    static std::string CellText(CProfilePage* p, int row, int col)
    {
        char buf[128] = {};
        LVITEMA item = {};
        item.iSubItem = col;
        item.pszText = buf;
        item.cchTextMax = sizeof(buf);
        SendMessageA(Grid(p), LVM_GETITEMTEXTA, row, (LPARAM)&item);
        return buf;
    }
    static int CellImage(CProfilePage* p, int row, int col)
    {
        LVITEMA item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iSubItem = col;
        // Preset to -1, so a cell with no image, or a row that does not exist, reads as -1; the
        // tests use -1 to mean no mark.
        item.iImage = -1;
        SendMessageA(Grid(p), LVM_GETITEMA, 0, (LPARAM)&item);
        return item.iImage;
    }
    static int RowOf(CProfilePage* p, const char* name)
    {
        // Searches the page's model, not the grid, and returns the first row whose name matches,
        // or -1 if none does; throughout these tests the grid row and the model index are used as
        // the same number.
        for (size_t i = 0; i < p->Rows().size(); ++i)
            if (p->Rows()[i].name == name) return (int)i;
        return -1;
    }
    static void Select(CProfilePage* p, int row)
    {
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(Grid(p), LVM_SETITEMSTATE, row, (LPARAM)&item);
    }
    static void Click(CProfilePage* p, UINT id)
    {
        SendMessageA(GetDlgItem(p->m_hWnd, id), BM_CLICK, 0, 0);
        // Pump runs whatever the click posted, so its effects, such as a shown box or a rewritten
        // key, are in place on return.
        Pump();
    }
    // Selects the row and presses Delete, answering the question it may ask;
    // the question's text, "" when none came.
    static std::string DeleteRow(CProfilePage* p, int row, BoxAnswer::Kind answer = BoxAnswer::OK)
    {
        // The answerer must exist before the click: the question box is modal and appears inside
        // the Click call. Text() is read after the box has been answered.
        BoxAnswer box(answer);
        Select(p, row);
        Click(p, IDC_PROFILE_DELETE);
        return box.Text();
    }
    static bool ProfileExists(const char* name)
    {
        HKEY k = OpenProfileKey(name, KEY_READ);
        if (k) RegCloseKey(k);
        return k != nullptr;
    }
    std::string Active(const char* value)
    {
        CString t;
        // "<missing>" keeps an absent value apart from an empty one; the delete tests compare
        // against "".
        return ReadAdapterText(value, t) ? t.GetString() : "<missing>";
    }

    // Registry path of the adapter under HKEY_LOCAL_MACHINE, copied from g_strAdapterRegPath in
    // SetUp.
    std::string m_adapterPath;
    CString m_savedCurProfile;
    // Made in SetUp once the path is known, and reset at the very end of TearDown.
    std::unique_ptr<kqtest::KeyGuard> m_adapterKey;
};

// An open infrastructure profile that sets only the SSID and network type 1. The tests below
// expect it to list without the secured mark and to show "Open " as its authentication.
ProfileSettings OpenCafe()
{
    ProfileSettings s;
    s.ssid = "Kestiq-Open";
    s.networkType = 1;
    return s;
}

// Three profiles go in through WriteProfile and four are written key by key with some values left
// out. The grid must show seven rows, each with marks that come from what its key holds.
TEST_F(ProfilePageTest, ListsTheStoredProfilesThroughTheCellProtocol)
{
    // Network type 0 with shared authentication and WEP; expected below with both the ad hoc mark
    // and the secured mark.
    ProfileSettings adhoc;
    adhoc.ssid = "Games";
    adhoc.networkType = 0;
    adhoc.channel = "J12";
    adhoc.authChoice = AUTH_CHOICE_SHARED;
    adhoc.encryptionChoice = ENCR_CHOICE_WEP;
    ASSERT_TRUE(WriteProfile("Home", kqtest::HomeProfile()));
    ASSERT_TRUE(WriteProfile("Cafe", OpenCafe()));
    ASSERT_TRUE(WriteProfile("LAN party", adhoc));
    // Written by hand: without Encryption a profile counts as unencrypted.
    struct { const char* name; const char* authenType; const char* encryption; } hand[] = {
        { "Bare", "0", nullptr }, { "Nothing", nullptr, nullptr }, { "Shared", "1", nullptr }, { "WEP", "0", "0" },
    };
    // A nullptr field leaves that value unwritten, so "Nothing" holds only its SSID. Of the four,
    // "Shared" (AuthenType 1) and "WEP" (Encryption present) expect the secured mark, while "Bare"
    // and "Nothing" do not.
    for (const auto& h : hand) {
        HKEY k = CreateProfileKey(h.name);
        ASSERT_NE(nullptr, k);
        WriteRegText(k, "SSID", h.name);
        if (h.authenType) WriteRegText(k, "AuthenType", h.authenType);
        if (h.encryption) WriteRegText(k, "Encryption", h.encryption);
        RegCloseKey(k);
    }
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    // Seven rows: the three written profiles plus the four written by hand.
    ASSERT_EQ(7, (int)SendMessageA(Grid(p), LVM_GETITEMCOUNT, 0, 0));

    // Columns: 0 the connection-state image, 1 the name, 2 the SSID, 3 the secured image, 4 the
    // network-type image; -1 means the cell shows no image.
    struct { const char* name; const char* ssid; int secured; int type; } rows[] = {
        { "Home", "Kestiq-Home", PROFILE_IMAGE_SECURED, PROFILE_IMAGE_INFRASTRUCTURE },
        { "Cafe", "Kestiq-Open", -1, PROFILE_IMAGE_INFRASTRUCTURE },
        { "LAN party", "Games", PROFILE_IMAGE_SECURED, PROFILE_IMAGE_ADHOC },
        { "Bare", "Bare", -1, PROFILE_IMAGE_INFRASTRUCTURE },
        { "Nothing", "Nothing", -1, PROFILE_IMAGE_INFRASTRUCTURE },
        { "Shared", "Shared", PROFILE_IMAGE_SECURED, PROFILE_IMAGE_INFRASTRUCTURE },
        { "WEP", "WEP", PROFILE_IMAGE_SECURED, PROFILE_IMAGE_INFRASTRUCTURE },
    };
    for (const auto& r : rows) {
        int row = RowOf(p, r.name);
        ASSERT_GE(row, 0) << r.name;
        EXPECT_EQ(r.name, CellText(p, row, 1));
        EXPECT_EQ(r.ssid, CellText(p, row, 2));
        EXPECT_EQ(-1, CellImage(p, row, 0)) << r.name;   // no state until the timer's first tick
        EXPECT_EQ(r.secured, CellImage(p, row, 3)) << r.name;
        EXPECT_EQ(r.type, CellImage(p, row, 4)) << r.name;
    }
    // One HDITEMA serves both header reads: pszText keeps pointing at the same buffer, and each
    // call overwrites it.
    char header[32] = {};
    HDITEMA hd = {};
    hd.mask = HDI_TEXT;
    hd.pszText = header;
    hd.cchTextMax = sizeof(header);
    HWND hdr = (HWND)SendMessageA(Grid(p), LVM_GETHEADER, 0, 0);
    SendMessageA(hdr, HDM_GETITEMA, 1, (LPARAM)&hd);
    EXPECT_STREQ("NAME", header);
    SendMessageA(hdr, HDM_GETITEMA, 2, (LPARAM)&hd);
    EXPECT_STREQ("SSID", header);
    DWORD ex = (DWORD)SendMessageA(Grid(p), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    EXPECT_TRUE(ex & LVS_EX_FULLROWSELECT);
    EXPECT_TRUE(ex & LVS_EX_HEADERDRAGDROP);
    // With rows present, all three row buttons are enabled even though nothing is selected yet.
    for (UINT id : { IDC_PROFILE_EDIT, IDC_PROFILE_DELETE, IDC_PROFILE_APPLY })
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(p->m_hWnd, id)));

    // UpdateWindow paints the window before the capture, so the screenshot shows the loaded grid.
    UpdateWindow(p->m_pMainDlg->m_hWnd);
    kqtest::SavePng(kqtest::CaptureWindow(p->m_pMainDlg->m_hWnd), kqtest::ScreenshotPath("window-profiles"));
}

TEST_F(ProfilePageTest, NoProfilesDisablesTheRowButtons)
{
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, (int)SendMessageA(Grid(p), LVM_GETITEMCOUNT, 0, 0));
    // Add needs no row, so it alone stays enabled on an empty list.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(p->m_hWnd, IDC_PROFILE_ADD)));
    for (UINT id : { IDC_PROFILE_EDIT, IDC_PROFILE_DELETE, IDC_PROFILE_APPLY })
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p->m_hWnd, id)));
}

// One details-pane case: a label for failure messages, the registry values written as text into a
// profile named "Case", and the expected text for each detail index. That text is read from
// control IDC_PROFILE_VALUE_FIRST plus the index.
struct DetailCase {
    const char* what;
    std::vector<std::pair<const char*, const char*>> values;
    std::vector<std::pair<int, const char*>> expect;
};

TEST_F(ProfilePageTest, DetailsPaneShowsTheSelectedProfile)
{
    // Worked readings: TXPower 2 shows "75 %", 6 shows "Lowest" and 9 shows nothing; Channel 212
    // shows "J12". NetworkType 2 shows "Auto", and "abc" reads as 0, "Ad hoc". LeapEnabled 1 shows
    // "LEAP " even though AuthenType is 0. AuthenType 12 shows "Open ", while a missing AuthenType
    // shows nothing. RtsThresh "" gives "0" and "512 bytes" gives "512".
    const std::vector<DetailCase> cases = {
        { "WPA2-PSK infrastructure",
          { { "SSID", "Kestiq-Home" }, { "NetworkType", "1" }, { "AuthenType", "7" }, { "Encryption", "6" },
            { "Use8021X", "0" }, { "Channel", "6" }, { "PSMode", "2" }, { "TXPower", "2" }, { "RtsThresh", "2347" },
            { "FragThresh", "2346" } },
          { { DETAIL_NAME, "Case" }, { DETAIL_SSID, "Kestiq-Home" }, { DETAIL_NETWORK_TYPE, "Infrastructure" },
            { DETAIL_AUTHENTICATION, "WPA2-PSK " }, { DETAIL_ENCRYPTION, "AES" }, { DETAIL_USE_8021X, "NO" },
            { DETAIL_CHANNEL, "6" }, { DETAIL_POWER_SAVE, "PSM" }, { DETAIL_TX_POWER, "75 %" },
            { DETAIL_RTS_THRESHOLD, "2347" }, { DETAIL_FRAG_THRESHOLD, "2346" } } },
        { "LEAP with WPA-TKIP",
          { { "AuthenType", "0" }, { "LeapEnabled", "1" }, { "LeapEncryType", "1" }, { "Encryption", "0" },
            { "Use8021X", "1" }, { "NetworkType", "2" }, { "Channel", "212" }, { "PSMode", "0" }, { "TXPower", "6" } },
          { { DETAIL_AUTHENTICATION, "LEAP " }, { DETAIL_ENCRYPTION, "WPA-TKIP" }, { DETAIL_USE_8021X, "YES" },
            { DETAIL_NETWORK_TYPE, "Auto" }, { DETAIL_CHANNEL, "J12" }, { DETAIL_POWER_SAVE, "CAM" },
            { DETAIL_TX_POWER, "Lowest" } } },
        { "ad hoc WEP, AuthenType out of range",
          { { "NetworkType", "0" }, { "AuthenType", "12" }, { "Encryption", "0" } },
          { { DETAIL_NETWORK_TYPE, "Ad hoc" }, { DETAIL_AUTHENTICATION, "Open " }, { DETAIL_ENCRYPTION, "WEP" },
            { DETAIL_SSID, "" }, { DETAIL_CHANNEL, "" } } },
        { "hand-written: numbers read as atoi reads them, unknown ones and missing values show nothing",
          { { "SSID", "x" }, { "NetworkType", "abc" }, { "Encryption", "3" }, { "TXPower", "9" }, { "RtsThresh", "" },
            { "FragThresh", "512 bytes" } },
          { { DETAIL_NETWORK_TYPE, "Ad hoc" }, { DETAIL_ENCRYPTION, "" }, { DETAIL_TX_POWER, "" },
            { DETAIL_RTS_THRESHOLD, "0" }, { DETAIL_FRAG_THRESHOLD, "512" }, { DETAIL_AUTHENTICATION, "" },
            { DETAIL_CHANNEL, "" } } },
    };
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    for (const DetailCase& c : cases) {
        // Each case replaces the list with its single profile and reloads it, so row 0 is always
        // "Case" and no value from the case before remains.
        RemoveProfiles();
        HKEY k = CreateProfileKey("Case");
        ASSERT_NE(nullptr, k);
        for (const auto& v : c.values) WriteRegText(k, v.first, v.second);
        RegCloseKey(k);
        p->LoadProfileList();
        Select(p, 0);
        // Called directly after Select, so the pane is refreshed without depending on a
        // notification.
        p->ShowProfileDetails();
        for (const auto& e : c.expect) {
            char shown[128] = {};
            GetDlgItemTextA(p->m_hWnd, IDC_PROFILE_VALUE_FIRST + e.first, shown, sizeof(shown));
            EXPECT_STREQ(e.second, shown) << c.what << " detail " << e.first;
        }
    }
}

// A person clicks a row: the mouse reaches the grid, not the page's handler.
TEST_F(ProfilePageTest, ClickingARowShowsThatProfilesDetails)
{
    // Cafe is written first and Home second; RowOf finds each row by name, whatever order the grid
    // keeps.
    ASSERT_TRUE(WriteProfile("Cafe", OpenCafe()));
    ASSERT_TRUE(WriteProfile("Home", kqtest::HomeProfile()));
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    // Home, then Cafe, then Home again, so each click must replace details that a different
    // profile put there.
    struct { const char* name; const char* ssid; const char* authentication; } rows[] = {
        { "Home", "Kestiq-Home", "WPA2-PSK " }, { "Cafe", "Kestiq-Open", "Open " }, { "Home", "Kestiq-Home", "WPA2-PSK " },
    };
    for (const auto& r : rows) {
        int row = RowOf(p, r.name);
        ASSERT_GE(row, 0);
        // LVM_GETSUBITEMRECT reads its input from the RECT itself: top carries the sub-item index
        // and left the kind of rectangle. The call overwrites both with the cell's bounds in grid
        // client coordinates.
        RECT cell = {};
        cell.top = 1;   // the name column
        cell.left = LVIR_BOUNDS;
        ASSERT_TRUE(SendMessageA(Grid(p), LVM_GETSUBITEMRECT, row, (LPARAM)&cell));
        // Ten pixels in from the left of the name cell and halfway down it, which stays inside the
        // row whatever the column widths.
        LPARAM at = MAKELPARAM(cell.left + 10, (cell.top + cell.bottom) / 2);
        PostMessageA(Grid(p), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(Grid(p), WM_LBUTTONUP, 0, at);
        char shown[128] = {};
        // The click is posted: the grid's notification comes when it is handled.
        EXPECT_TRUE(kqtest::WaitFor([&] {
            GetDlgItemTextA(p->m_hWnd, IDC_PROFILE_VALUE_FIRST + DETAIL_NAME, shown, sizeof(shown));
            return std::strcmp(r.name, shown) == 0;
        })) << "shown: " << shown;
        // Once the name has arrived, the rest of the pane was filled by the same handling, so the
        // SSID and authentication are read without waiting.
        GetDlgItemTextA(p->m_hWnd, IDC_PROFILE_VALUE_FIRST + DETAIL_SSID, shown, sizeof(shown));
        EXPECT_STREQ(r.ssid, shown);
        GetDlgItemTextA(p->m_hWnd, IDC_PROFILE_VALUE_FIRST + DETAIL_AUTHENTICATION, shown, sizeof(shown));
        EXPECT_STREQ(r.authentication, shown);
    }
}

TEST_F(ProfilePageTest, OverlongNameWrittenByHandHidesNothing)
{
    ASSERT_TRUE(WriteProfile("A-first", OpenCafe()));
    HKEY k = nullptr;
    // Forty characters. The key is made with RegCreateKeyExA directly, and the page is expected to
    // leave it out of the list and carry on with the keys after it.
    std::string longName(40, 'Q');
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, (m_adapterPath + "\\Profile\\Station\\" + longName).c_str(),
                                             0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
    WriteRegText(k, "SSID", "hidden?");
    RegCloseKey(k);
    ProfileSettings z = kqtest::HomeProfile();
    ASSERT_TRUE(WriteProfile("Z-last", z));
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    ASSERT_EQ(2u, p->Rows().size());
    EXPECT_EQ(CString("A-first"), p->Rows()[0].name);
    EXPECT_EQ(CString("Z-last"), p->Rows()[1].name);
    // The details of the row after the skipped key are its own.
    Select(p, 1);
    p->ShowProfileDetails();
    EXPECT_EQ(CString("Kestiq-Home"), p->Detail(DETAIL_SSID));
}

using kqtest::TimerRecorder;

TEST_F(ProfilePageTest, TheRowStateTimerRunsEveryThreeSeconds)
{
    // The starts are copied out inside the scope so they survive the recorder's destruction; the
    // recorder sees only timers started while the page opened.
    std::vector<TimerRecorder::Start> starts;
    CProfilePage* p = nullptr;
    {
        TimerRecorder timers;
        ASSERT_TRUE(timers.ok());
        p = OpenPage();
        starts = timers.starts;
    }
    ASSERT_NE(nullptr, p);
    int found = 0;
    // Only timers of the page window count, since other windows of the dialog may start their own.
    for (const auto& t : starts)
        if (t.window == p->m_hWnd) {
            ++found;
            EXPECT_EQ(2u, t.id);
            EXPECT_EQ(3000u, t.ms);
        }
    EXPECT_EQ(1, found) << "one timer of the page";
    // KillTimer succeeds only for a timer that is still set, so this shows the timer was not
    // stopped after it started; it also stops that timer for the rest of the test.
    EXPECT_TRUE(KillTimer(p->m_hWnd, 2)) << "and it runs";
}

TEST_F(ProfilePageTest, CurProfileNamingNoProfileMarksNothing)
{
    ASSERT_TRUE(WriteProfile("Cafe", OpenCafe()));
    // "Gone" names no stored profile, so the page must treat the current profile as unknown.
    ASSERT_TRUE(WriteAdapterText(REGSTR_CUR_PROFILE, "Gone"));
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(p->CurrentProfileName().IsEmpty());
    EXPECT_EQ(-1, p->FindActiveRow());
    p->UpdateRowState();
    // The tick leaves the mark at -1, because there is no active row to mark.
    EXPECT_EQ(-1, p->Rows()[0].state);
}

TEST_F(ProfilePageTest, NewProfileNameFollowsTheLargestProfNumber)
{
    // The largest number among PROF names plus one, written in upper case whatever the case of the
    // stored names. prof7 gives PROF8, and PROF2 with prof10 gives PROF11. Names without a number
    // after PROF, or without PROF at all, leave PROF1.
    struct { std::vector<const char*> names; const char* expect; } cases[] = {
        { {}, "PROF1" },
        { { "prof7" }, "PROF8" },
        { { "PROFILE", "Home" }, "PROF1" },
        { { "PROF2", "prof10", "Prof3x" }, "PROF11" },
    };
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    for (const auto& c : cases) {
        RemoveProfiles();
        for (const char* n : c.names) ASSERT_TRUE(WriteProfile(n, OpenCafe()));
        // Reloaded so the name is made from the profiles just written, not from the list of the
        // case before.
        p->LoadProfileList();
        CString name;
        p->MakeNewProfileName(name);
        EXPECT_EQ(CString(c.expect), name);
    }
}

TEST_F(ProfilePageTest, ButtonsDoNothingWithTheRadioOffOrUnderZeroConfiguration)
{
    ASSERT_TRUE(WriteProfile("Cafe", OpenCafe()));
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    struct { BOOL radio; int wzc; } cases[] = { { FALSE, 0 }, { TRUE, 2 } };
    for (const auto& c : cases) {
        // First radio off with zero-config mode 0, then radio on with mode 2; each condition alone
        // must stop every button.
        g_bRadioOn = c.radio;
        g_nWzcMode = c.wzc;
        // Emptied, so an Activate that got through would show up as a written name.
        WriteAdapterText(REGSTR_CUR_PROFILE, "");
        BoxAnswer box(BoxAnswer::OK);
        // No row is selected, yet no box appears: Edit, Activate and Delete return before even
        // showing their no-selection message.
        for (UINT id : { IDC_PROFILE_ADD, IDC_PROFILE_EDIT, IDC_PROFILE_APPLY, IDC_PROFILE_DELETE }) Click(p, id);
        EXPECT_FALSE(box.Shown());
        EXPECT_EQ("", Active(REGSTR_CUR_PROFILE));
        EXPECT_EQ(1u, p->Rows().size());
        // Neither Add nor Edit opened the editor panel.
        EXPECT_FALSE(p->m_pMainDlg->GetPanel(PANEL_PROFILE_EDIT)->IsWindowVisible());
    }
}

TEST_F(ProfilePageTest, EditDeleteAndActivateWithoutSelectionSayNoSelectedItem)
{
    ASSERT_TRUE(WriteProfile("Cafe", OpenCafe()));
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    // Nothing is selected after the page opens, so each of the three buttons shows the message and
    // leaves the list alone.
    for (UINT id : { IDC_PROFILE_EDIT, IDC_PROFILE_APPLY, IDC_PROFILE_DELETE }) {
        BoxAnswer box(BoxAnswer::OK);
        Click(p, id);
        EXPECT_EQ("No selected item", box.Text()) << id;
    }
    EXPECT_EQ(1u, p->Rows().size());
}

TEST_F(ProfilePageTest, AddAndEditOpenTheEditorPanel)
{
    ASSERT_TRUE(WriteProfile("Cafe", OpenCafe()));
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    Click(p, IDC_PROFILE_ADD);
    EXPECT_TRUE(p->m_pMainDlg->GetPanel(PANEL_PROFILE_EDIT)->IsWindowVisible());
    // Add also makes the editor the dialog's current panel.
    EXPECT_EQ(PANEL_PROFILE_EDIT, m_dlg.m_nCurPanel);
    // Switching back to link status means the visibility checked after Edit comes from Edit alone.
    m_dlg.ShowPage(PANEL_LINK_STATUS);
    Select(p, 0);
    Click(p, IDC_PROFILE_EDIT);
    EXPECT_TRUE(p->m_pMainDlg->GetPanel(PANEL_PROFILE_EDIT)->IsWindowVisible());
}

TEST_F(ProfilePageTest, ActivateCopiesTheProfileIntoTheAdapterKey)
{
    ProfileSettings home = kqtest::HomeProfile();
    ASSERT_TRUE(WriteProfile("Home", home));
    ASSERT_TRUE(WriteProfile("Cafe", OpenCafe()));
    // Set to "1" beforehand, so the "0" expected after Activate must have been written by it.
    ASSERT_TRUE(WriteAdapterText(REGSTR_PROFILE_WPS, "1"));
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    Select(p, RowOf(p, "Home"));
    Click(p, IDC_PROFILE_APPLY);

    // The adapter key now names the profile and holds its SSID, authentication, encryption and
    // key; the page's current name, the applied SSID and the auto-connect flag follow.
    EXPECT_EQ("Home", Active(REGSTR_CUR_PROFILE));
    EXPECT_EQ("0", Active(REGSTR_PROFILE_WPS));
    EXPECT_EQ("Kestiq-Home", Active("SSID"));
    EXPECT_EQ("7", Active("AuthenType"));
    EXPECT_EQ("6", Active("Encryption"));
    EXPECT_EQ("kestiq-secret", Active("WPAPSK"));
    EXPECT_EQ(CString("Home"), p->CurrentProfileName());
    EXPECT_EQ(CString("Kestiq-Home"), p->m_strAppliedSsid);
    EXPECT_TRUE(g_bAutoConnect);
}

TEST_F(ProfilePageTest, ActivatedProfileConnectsAndItsRowFollowsTheLink)
{
    ASSERT_TRUE(WriteProfile("Cafe", OpenCafe()));
    ASSERT_TRUE(WriteProfile("Home", kqtest::HomeProfile()));
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    int row = RowOf(p, "Home");
    Select(p, row);
    Click(p, IDC_PROFILE_APPLY);

    // The engine applies the copied values: the adapter joins the WPA2-PSK network.
    KQSIM_NETWORK joined = {};
    // Up to thirty seconds for the simulated adapter to join; after that, the engine's current
    // profile must appear.
    ASSERT_TRUE(kqtest::WaitFor([&] { return m_sim.JoinedNetwork(kGuid, joined); }, 30000));
    EXPECT_EQ("Kestiq-Home", std::string((const char*)joined.ssid, joined.ssidLen));
    ASSERT_TRUE(kqtest::WaitFor([&] { return g_pCurProfile != nullptr; }, 20000));

    // The row-state tick marks the row connected.
    ASSERT_TRUE(kqtest::WaitFor([&] {
        // The tick is sent directly with the page's timer id 2 instead of waiting three seconds.
        // State 0 is connected, 1 not connected, and -1 no mark.
        p->SendMessage(WM_TIMER, 2);
        return p->Rows()[row].state == 0;
    }, 20000));
    EXPECT_EQ(PROFILE_IMAGE_CONNECTED, CellImage(p, row, 0));
    // Only the active profile's row carries a state image.
    EXPECT_EQ(-1, CellImage(p, RowOf(p, "Cafe"), 0));
    UpdateWindow(p->m_pMainDlg->m_hWnd);
    kqtest::SavePng(kqtest::CaptureWindow(p->m_pMainDlg->m_hWnd), kqtest::ScreenshotPath("window-profile-connected"));

    // The link goes: not connected.
    ASSERT_TRUE(m_sim.SetParam(kGuid, KQSIM_PARAM_LINK_LOSS, 1));
    p->SendMessage(WM_TIMER, 2);
    EXPECT_EQ(1, p->Rows()[row].state);
    EXPECT_EQ(PROFILE_IMAGE_NOT_CONNECTED, CellImage(p, row, 0));
}

// An infrastructure profile without an SSID takes whatever network the link
// has: its row shows connected while there is a link, whatever its SSID.
TEST_F(ProfilePageTest, AnActiveProfileWithoutSsidShowsConnectedOnAnyLink)
{
    ASSERT_TRUE(WriteProfile("Home", kqtest::HomeProfile()));
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    Select(p, RowOf(p, "Home"));
    Click(p, IDC_PROFILE_APPLY);
    KQSIM_NETWORK joined = {};
    ASSERT_TRUE(kqtest::WaitFor([&] { return m_sim.JoinedNetwork(kGuid, joined); }, 30000));
    ASSERT_TRUE(kqtest::WaitFor([&] { return g_pCurProfile != nullptr; }, 20000));

    // The active profile's stored SSID is emptied by hand: the link stays.
    ProfileSettings any = kqtest::HomeProfile();
    // Written over the stored Home profile only; the adapter key and the link stay as the
    // activation left them.
    any.ssid = "";
    ASSERT_TRUE(WriteProfile("Home", any));
    // Reloaded so the row holds the emptied SSID; the row index is looked up again after the
    // reload.
    p->LoadProfileList();
    int row = RowOf(p, "Home");
    ASSERT_TRUE(kqtest::WaitFor([&] {
        p->SendMessage(WM_TIMER, 2);
        return p->Rows()[row].state == 0;
    }, 20000));
    EXPECT_EQ(PROFILE_IMAGE_CONNECTED, CellImage(p, row, 0));
}

TEST_F(ProfilePageTest, ActivatingAHandWrittenProfileTakesTheDefaultsForWhatItLacks)
{
    ASSERT_TRUE(WriteProfile("Home", kqtest::HomeProfile()));
    HKEY k = CreateProfileKey("Hand");
    ASSERT_NE(nullptr, k);
    // NetworkType is written empty and AuthenType as text, while Encryption and WPAPSK are left
    // out.
    WriteRegText(k, "SSID", "Kestiq-Open");
    WriteRegText(k, "NetworkType", "");
    WriteRegText(k, "AuthenType", "open");
    RegCloseKey(k);
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    // Home is activated first so the adapter key holds a PSK; activating Hand must then clear it
    // rather than keep it.
    Select(p, RowOf(p, "Home"));
    Click(p, IDC_PROFILE_APPLY);
    ASSERT_EQ("kestiq-secret", Active("WPAPSK"));

    Select(p, RowOf(p, "Hand"));
    Click(p, IDC_PROFILE_APPLY);
    EXPECT_EQ("Hand", Active(REGSTR_CUR_PROFILE));
    EXPECT_EQ("Kestiq-Open", Active("SSID"));
    EXPECT_EQ("", Active("NetworkType")) << "copied as it is: the apply reads it as 0, ad hoc";
    EXPECT_EQ("open", Active("AuthenType"));
    // Values the profile lacks come in as defaults: Encryption "1" and an empty WPAPSK.
    EXPECT_EQ("1", Active("Encryption"));
    EXPECT_EQ("", Active("WPAPSK"));
    ASSERT_TRUE(kqtest::WaitFor([&] {
        return g_pCurProfile && std::string((const char*)g_pCurProfile->ssid.Ssid, g_pCurProfile->ssid.SsidLength) ==
                                    "Kestiq-Open";
    }, 20000));
    // Applied as numbers: the empty network type and "open" both read as 0. That gives ad hoc mode
    // and authentication mode 0, with encryption 1.
    EXPECT_EQ(0u, g_pCurProfile->infrastructureMode);
    EXPECT_EQ(0u, g_pCurProfile->authMode);
    EXPECT_EQ(1u, g_pCurProfile->encryption);
    // The other profile is untouched.
    CString psk;
    HKEY home = OpenProfileKey("Home", KEY_READ);
    ASSERT_NE(nullptr, home);
    // The Home key still holds its PSK after the adapter key was cleared.
    EXPECT_TRUE(ReadRegText(home, "WPAPSK", psk));
    RegCloseKey(home);
    EXPECT_EQ(CString("kestiq-secret"), psk);
}

TEST_F(ProfilePageTest, DeletingTheActiveProfileAsksFirstAndResetsTheAdapterKey)
{
    ASSERT_TRUE(WriteProfile("Home", kqtest::HomeProfile()));
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    Select(p, 0);
    Click(p, IDC_PROFILE_APPLY);
    ASSERT_EQ("Home", Active(REGSTR_CUR_PROFILE));
    // Set before the delete, matching what the other delete test finds after an activation.
    g_bConfigFromRegistry = TRUE;

    // Closing the question without OK keeps the profile.
    EXPECT_EQ("The profile to delete is currently in use.", DeleteRow(p, 0, BoxAnswer::CLOSE));
    ASSERT_EQ(1u, p->Rows().size());
    EXPECT_TRUE(ProfileExists("Home"));

    // Answered with OK this time, so both the key and the row go.
    EXPECT_EQ("The profile to delete is currently in use.", DeleteRow(p, 0));
    EXPECT_FALSE(ProfileExists("Home"));
    EXPECT_TRUE(p->Rows().empty());
    // The no-profile state.
    EXPECT_EQ("", Active("SSID"));
    EXPECT_EQ("", Active(REGSTR_CUR_PROFILE));
    // The adapter key is reset to infrastructure (1), open authentication (0), encryption 1 and no
    // 802.1X, with the SSID and the current-profile name emptied.
    EXPECT_EQ("1", Active("NetworkType"));
    EXPECT_EQ("0", Active("AuthenType"));
    EXPECT_EQ("1", Active("Encryption"));
    EXPECT_EQ("0", Active("Use8021X"));
    // Empty list: the row buttons off, the details empty.
    for (UINT id : { IDC_PROFILE_EDIT, IDC_PROFILE_DELETE, IDC_PROFILE_APPLY })
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p->m_hWnd, id)));
    // Every detail control is cleared, not only those the deleted profile filled.
    for (int i = 0; i < DETAIL_COUNT; ++i) {
        char shown[64] = {};
        GetDlgItemTextA(p->m_hWnd, IDC_PROFILE_VALUE_FIRST + i, shown, sizeof(shown));
        EXPECT_STREQ("", shown) << i;
    }
}

// Deleting the active profile leaves the engine the no-profile state to
// apply: the driver is set to open, unencrypted infrastructure with an
// empty SSID, and leaves the network of the deleted profile.
TEST_F(ProfilePageTest, DeletingTheActiveProfileAppliesTheNoProfileState)
{
    ASSERT_TRUE(WriteProfile("Home", kqtest::HomeProfile()));
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    Select(p, 0);
    Click(p, IDC_PROFILE_APPLY);
    KQSIM_NETWORK joined = {};
    ASSERT_TRUE(kqtest::WaitFor([&] {
        return m_sim.JoinedNetwork(kGuid, joined) && std::string((const char*)joined.ssid, joined.ssidLen) == "Kestiq-Home";
    }, 30000));
    ASSERT_TRUE(g_bConfigFromRegistry);

    DWORD mark = 0;
    // Only sets the simulator records after this mark count, so what the activation applied
    // earlier is left out.
    ASSERT_TRUE(m_sim.NextSeq(mark));
    EXPECT_EQ("The profile to delete is currently in use.", DeleteRow(p, 0));
    EXPECT_FALSE(ProfileExists("Home"));
    EXPECT_TRUE(g_bAutoConnect);
    // The payloads of each set of one OID made since the mark, in order.
    auto setsOf = [&](DWORD oid) { return kqsim::AdapterSets(m_sim, kGuid, mark, oid); };
    ASSERT_TRUE(kqtest::WaitFor([&] { return !setsOf(OID_802_11_SSID).empty(); }, 30000)) << "nothing applied";
    // 32-bit little-endian values: zero is 0 and one is 1.
    const std::vector<BYTE> zero = {0, 0, 0, 0}, one = {1, 0, 0, 0};
    // Exactly one set of each: infrastructure mode 1, open authentication 0 and WEP status 1.
    EXPECT_EQ(std::vector<std::vector<BYTE>>{one}, setsOf(OID_802_11_INFRASTRUCTURE_MODE));
    EXPECT_EQ(std::vector<std::vector<BYTE>>{zero}, setsOf(OID_802_11_AUTHENTICATION_MODE));
    EXPECT_EQ(std::vector<std::vector<BYTE>>{one}, setsOf(OID_802_11_WEP_STATUS));
    std::vector<std::vector<BYTE>> ssids = setsOf(OID_802_11_SSID);
    ASSERT_EQ(1u, ssids.size());
    ASSERT_GE(ssids[0].size(), 4u);
    // The first four bytes of the SSID payload hold its length, and all zero means an empty SSID.
    EXPECT_EQ(0, ssids[0][0] | ssids[0][1] | ssids[0][2] | ssids[0][3]) << "an empty SSID";
    // Up to twenty seconds for the adapter to leave the deleted profile's network.
    EXPECT_TRUE(kqtest::WaitFor([&] { return !m_sim.JoinedNetwork(kGuid, joined); }, 20000))
        << "still joined to " << std::string((const char*)joined.ssid, joined.ssidLen);
    ASSERT_NE(nullptr, g_pCurProfile);
    EXPECT_EQ(0u, g_pCurProfile->ssid.SsidLength);
    EXPECT_EQ(0u, g_pCurProfile->authMode);
    EXPECT_EQ(1u, g_pCurProfile->encryption);
}

TEST_F(ProfilePageTest, DeletingAnotherProfileSelectsTheRowThatTakesItsPlace)
{
    ASSERT_TRUE(WriteProfile("A", OpenCafe()));
    ASSERT_TRUE(WriteProfile("B", kqtest::HomeProfile()));
    ASSERT_TRUE(WriteProfile("C", OpenCafe()));
    ASSERT_TRUE(WriteProfile("D", kqtest::HomeProfile()));
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    // B is not the active profile, so no question comes and "" is returned; C moves up to row 1,
    // which stays selected.
    EXPECT_EQ("", DeleteRow(p, 1));
    ASSERT_EQ(3u, p->Rows().size());
    EXPECT_EQ(1, p->SelectedRow());
    EXPECT_EQ(CString("C"), p->Detail(DETAIL_NAME));
    // the last row gone: the new last row is selected
    DeleteRow(p, 2);
    ASSERT_EQ(2u, p->Rows().size());
    EXPECT_EQ(1, p->SelectedRow());
    EXPECT_EQ(CString("C"), p->Detail(DETAIL_NAME));
    DeleteRow(p, 1);
    ASSERT_EQ(1u, p->Rows().size());
    EXPECT_EQ(0, p->SelectedRow());
    EXPECT_EQ(CString("A"), p->Detail(DETAIL_NAME));
}

// Delete looks whether the profile editor is in front; the look leaves the
// editor unmade and the keyboard on the button the person pressed.
TEST_F(ProfilePageTest, DeleteLeavesTheFocusOnTheButtonPressed)
{
    ASSERT_TRUE(WriteProfile("A", OpenCafe()));
    ASSERT_TRUE(WriteProfile("B", kqtest::HomeProfile()));
    CProfilePage* p = OpenPage();
    ASSERT_NE(nullptr, p);
    // Messages queued while the page opened are handled first, so none of them can move the focus
    // after it is set.
    Pump();
    Select(p, 1);
    HWND button = GetDlgItem(p->m_hWnd, IDC_PROFILE_DELETE);
    // The focus is put on Delete, where pressing it from the keyboard would leave it.
    SetFocus(button);
    Click(p, IDC_PROFILE_DELETE);
    ASSERT_EQ(1u, p->Rows().size());
    HWND focus = GetFocus();
    EXPECT_TRUE(focus && IsWindowVisible(focus)) << "the keys would go to a control nobody sees";
    EXPECT_EQ(button, focus);
    // Looking for the editor did not create the editor panel.
    EXPECT_EQ(nullptr, m_dlg.OpenedMainWindow()->BuiltPanel(PANEL_PROFILE_EDIT));
}

}  // namespace
