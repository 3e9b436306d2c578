// The tab container with real page dialogs and skinned tab buttons.
#include <gtest/gtest.h>

#include <memory>

#include "WidgetTestSupport.h"
#include "resource.h"
#include "widgets/TabContainerDlg.h"

using namespace widgettest;

namespace {

// Each test must call Register before PlacePages; until then the container holds no pages or tab
// buttons, and SetUp only creates the windows as children of the container.
struct TabTest : ::testing::Test {
    HostDialog host{500, 320, 160, 160, "tabs"};
    CTabContainerDlg container{IDD_TAB_CONTAINER, &host};
    CDialog pages[3];
    CSkinButton tabs[3];
    CSkinButton radio;
    // The page area lies below the 60-pixel-high row of tabs and spans the container's full
    // 480-pixel width, leaving 240 pixels of height.
    const CRect rcPage{0, 60, 480, 300};

    void SetUp() override
    {
        ASSERT_TRUE(container.Create(IDD_TAB_CONTAINER, &host));
        container.MoveWindow(0, 0, 480, 300);
        container.ShowWindow(SW_SHOW);
        const char* names[3] = {"Profile", "Network", "Advanced"};
        for (int i = 0; i < 3; ++i) {
            // The tabs sit side by side, 90 pixels each (x 0–90, 90–180 and 180–270), with ids
            // 1124 to 1126.
            ASSERT_TRUE(tabs[i].Create(names[i], WS_VISIBLE | WS_TABSTOP, CRect(i * 90, 0, i * 90 + 90, 60),
                                       &container, 1124 + i));
            tabs[i].SetFont(host.GetFont());
            tabs[i].BuildSkin(0, 33, 10, 0, 0, 0xE68CA0, 0xA01E3C);
            // Every page is made from the container's own dialog template and is a child of the
            // container, so its window rectangle can be compared in container client coordinates.
            ASSERT_TRUE(pages[i].Create(IDD_TAB_CONTAINER, &container));
        }
        // The lone button sits right of the tabs, with id 6248; the forwarding test expects that
        // same id to reach the host.
        ASSERT_TRUE(radio.Create("", WS_VISIBLE | WS_TABSTOP, CRect(300, 0, 330, 30), &container, 6248));
        radio.BuildSkin(0, 33, 10, 0, 0, 0xE68CA0, 0xA01E3C);
        radio.SetIcon(IDI_RADIO_ON, 0);
    }
    void Register()
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(1, container.AddPage(&pages[i], &tabs[i]));
        EXPECT_EQ(1, container.AddForwardButton(&radio));
    }
    void ExpectShown(int index, const char* when)
    {
        for (int i = 0; i < 3; ++i) {
            // Only the page at index is visible; passing -1 expects every page hidden and every
            // tab unselected.
            EXPECT_EQ(i == index, (bool)pages[i].IsWindowVisible()) << when << ": page " << i;
            // the skinned face shows the selected picture for exactly 1
            EXPECT_EQ(i == index ? 1 : 0, tabs[i].m_bTabSelected) << when << ": tab " << i;
        }
    }
};

TEST_F(TabTest, PlacePagesMovesEveryPageAndShowsOnlyTheChosenOne)
{
    Register();
    container.PlacePages(rcPage, 90, 60, 1);
    ExpectShown(1, "placed");
    for (auto& p : pages) {
        CRect r;
        p.GetWindowRect(&r);
        // GetWindowRect gives screen coordinates, so the rectangle is mapped into the container's
        // client area before it is compared with rcPage.
        container.ScreenToClient(&r);
        EXPECT_EQ(rcPage, r);
    }
    EXPECT_EQ(3, container.GetTabCount());
    Screenshot(host, "tab_container_network");
}

TEST_F(TabTest, PlacePagesPastTheTabCountShowsNothing)
{
    Register();
    // Index 3 is one past the last page: every page is still moved into rcPage, but none is shown.
    container.PlacePages(rcPage, 90, 60, 3);
    ExpectShown(-1, "past the count");
    CRect r;
    pages[2].GetWindowRect(&r);
    container.ScreenToClient(&r);
    EXPECT_EQ(rcPage, r);
}

TEST_F(TabTest, ClickedTabShowsItsPageAndStaysSelectedWhenClickedAgain)
{
    Register();
    container.PlacePages(rcPage, 90, 60, 1);
    // BM_CLICK makes the button send its click notification, and PumpPending lets any work it
    // posts finish before the check.
    tabs[2].SendMessage(BM_CLICK);
    PumpPending();
    ExpectShown(2, "after clicking Advanced");
    // Clicking the selected tab again must not toggle it off.
    tabs[2].SendMessage(BM_CLICK);
    PumpPending();
    ExpectShown(2, "after clicking Advanced again");
    tabs[0].SendMessage(BM_CLICK);
    PumpPending();
    ExpectShown(0, "after clicking Profile");
    Capture shot(host);
    shot.SavePng("tab_container_profile");
    // The selected face is expected to be 90 % of the 3D highlight colour blended with 10 % of
    // 0x3C, 0x1E and 0xA0, using integer division; for a white highlight, red is (255*90 +
    // 0x3C*10)/100 = 235.
    const COLORREF l = GetSysColor(COLOR_3DHILIGHT);
    COLORREF selected = RGB((GetRValue(l) * 90 + 0x3C * 10) / 100, (GetGValue(l) * 90 + 0x1E * 10) / 100,
                            (GetBValue(l) * 90 + 0xA0 * 10) / 100);
    // Pixel (2,2) lies inside tab 0, which is now selected; x 182 lies inside tab 2 (180–270),
    // which is unselected and shows the plain highlight colour.
    EXPECT_EQ(selected, shot.At(2, 2)) << Rgb(shot.At(2, 2));
    EXPECT_EQ(l, shot.At(182, 2)) << Rgb(shot.At(182, 2));
}

TEST_F(TabTest, ClearTabSelectionUnselectsEveryTabAndEndsTheirHover)
{
    Register();
    container.PlacePages(rcPage, 90, 60, 0);
    // The pointer is placed at the middle of tab 1's 90×60 face.
    HoverOver(tabs[1], 45, 30);
    ASSERT_TRUE(tabs[1].IsHovered());
    container.ClearTabSelection();
    for (auto& t : tabs) {
        EXPECT_FALSE(t.m_bTabSelected);
        EXPECT_FALSE(t.IsHovered());
    }
    EXPECT_TRUE(pages[0].IsWindowVisible());   // pages keep their visibility
    container.HideAllPages();
    for (auto& p : pages)
        EXPECT_FALSE(p.IsWindowVisible());
}

TEST_F(TabTest, ForwardedButtonsClickReachesTheParentWithItsId)
{
    Register();
    container.PlacePages(rcPage, 90, 60, 1);
    // Commands recorded during SetUp and registration are dropped, so exactly one command from the
    // click remains.
    host.commands.clear();
    radio.SendMessage(BM_CLICK);
    PumpPending();
    ASSERT_EQ(1u, host.commands.size());
    // The host must see the button's own id together with BN_CLICKED.
    EXPECT_EQ(6248u, host.commands[0].first);
    EXPECT_EQ((UINT)BN_CLICKED, host.commands[0].second);
    EXPECT_EQ((HWND)container, GetParent(radio));   // back in its place
    ExpectShown(1, "after the forwarded click");
}

TEST_F(TabTest, EnterAndEscapeDoNotEndIt)
{
    Register();
    container.PlacePages(rcPage, 90, 60, 1);
    // In a dialog, IDOK and IDCANCEL would normally close it; the container must stay both alive
    // and visible after each.
    for (WPARAM id : {IDOK, IDCANCEL}) {
        container.SendMessage(WM_COMMAND, id, 0);
        PumpPending();
        EXPECT_TRUE(container.IsWindow()) << id;
        EXPECT_TRUE(container.IsWindowVisible()) << id;
    }
}

} // namespace
