// The owner-drawn menu: its own reading of menu resources, the measurements
// and pixels of both looks, the marks and the keyboard answers.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "resource.h"
#include "widgets/OwnerDrawMenu.h"

using namespace widgettest;

namespace {

#define IDM_TEST_DROPDOWN 9001
#define IDM_TEST_MNEMONICS 9002

// Restores both look flags.
struct XpStyleScope {
    // The member initialisers run before the constructor body, so both flags are saved as they
    // were before SetXpStyle changes them.
    BOOL themed = COwnerDrawMenu::s_bXpStyleThemed, unthemed = COwnerDrawMenu::s_bXpStyleUnthemed;
    explicit XpStyleScope(BOOL xp) { COwnerDrawMenu::SetXpStyle(xp); }
    ~XpStyleScope()
    {
        // Each flag is assigned back directly rather than through SetXpStyle, so each gets its own
        // saved value back even if the two differed.
        COwnerDrawMenu::s_bXpStyleThemed = themed;
        COwnerDrawMenu::s_bXpStyleUnthemed = unthemed;
    }
};

// The test drop-down in one look: its first submenu, owner-drawn.
struct DropDownIn {
    // Declared before menu, so the look is already set when the constructor body loads the menu.
    // Members are destroyed in reverse order, so the menu is gone before the look flags are
    // restored.
    XpStyleScope look;
    COwnerDrawMenu menu;
    HMENU sub = nullptr;
    COwnerDrawMenu* odm = nullptr;
    explicit DropDownIn(BOOL xp) : look(xp)
    {
        // If the load fails, sub and odm stay null, and each test checks odm before use.
        if (!menu.LoadMenu(IDM_TEST_DROPDOWN)) return;
        sub = menu.GetSubMenu(0);
        // Maps the raw submenu handle to the owner-drawn object that measures and draws its items.
        odm = menu.FindSubMenu(sub);
    }
};

// Draws one item into a 32-bit surface of w x h, with the item's data and state.
struct ItemPicture {
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
    DWORD* px = nullptr;
    int w, h;
    ItemPicture(COwnerDrawMenu& menu, HMENU owner, UINT pos, UINT state, int width, int height) : w(width), h(height)
    {
        BITMAPINFO bi = {};
        // The negative height makes the DIB top-down, so row y of the picture is row y in memory.
        // At 32 bits per pixel a row has no padding, so px[y * w + x] is pixel (x, y).
        bi.bmiHeader = { sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB };
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, (void**)&px, nullptr, 0);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bmp);
        // The lookup is by position (TRUE). The item data read here is the pointer DrawItem gets
        // back in itemData.
        MENUITEMINFOA mii = {sizeof(mii)};
        mii.fMask = MIIM_DATA | MIIM_ID;
        GetMenuItemInfoA(owner, pos, TRUE, &mii);
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_MENU;
        dis.itemID = mii.wID;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = (HWND)owner;
        dis.hDC = dc;
        dis.rcItem = {0, 0, w, h};
        dis.itemData = mii.dwItemData;
        menu.DrawItem(&dis);
        // Batched GDI calls are flushed so the drawing is in the bits before At reads them.
        GdiFlush();
    }
    ~ItemPicture()
    {
        // The old bitmap goes back into the DC first, so the DIB is no longer selected when it is
        // deleted.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const
    {
        // A 32-bit DIB pixel reads as 0x00RRGGBB, while a COLORREF is 0x00BBGGRR. For example,
        // 0x00FF0000 becomes RGB(255, 0, 0), which is comparable with GetSysColor.
        DWORD p = px[(size_t)y * w + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Count(COLORREF c) const
    {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += At(x, y) == c;
        return n;
    }
};

// Returns the width of text in the system menu font, the part of an item's measured width that
// comes from its caption.
int TextWidth(const wchar_t* text)
{
    NONCLIENTMETRICSA ncm = {sizeof(ncm)};
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    // A fresh font from lfMenuFont is selected into a desktop DC, then deselected and deleted
    // before returning.
    HFONT font = CreateFontIndirectA(&ncm.lfMenuFont);
    HDC dc = GetDC(GetDesktopWindow());
    HGDIOBJ old = SelectObject(dc, font);
    SIZE sz = {};
    GetTextExtentPoint32W(dc, text, (int)wcslen(text), &sz);
    SelectObject(dc, old);
    ReleaseDC(GetDesktopWindow(), dc);
    DeleteObject(font);
    return sz.cx;
}

TEST(OwnerDrawMenu, ReadsTheResourceItselfWithEveryItemOwnerDrawn)
{
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDM_TEST_DROPDOWN));
    EXPECT_TRUE(COwnerDrawMenu::IsOwnerDrawMenu(menu));
    HMENU sub = menu.GetSubMenu(0);
    ASSERT_NE(nullptr, sub);
    EXPECT_TRUE(COwnerDrawMenu::IsOwnerDrawMenu(sub));
    ASSERT_EQ(8, GetMenuItemCount(sub));
    // Positions 2 and 6 are the separator and the "More" submenu; the loop never compares their
    // ids.
    const UINT ids[] = {ID_TTLS_CHAP, ID_TTLS_MSCHAP, 0, 9101, 9102, 9103, (UINT)-1, 9105};
    for (int i = 0; i < 8; ++i) {
        MENUITEMINFOA mii = {sizeof(mii)};
        mii.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
        ASSERT_TRUE(GetMenuItemInfoA(sub, i, TRUE, &mii));
        EXPECT_TRUE(mii.fType & MFT_OWNERDRAW) << i;
        const COwnerDrawMenuItem* item = (const COwnerDrawMenuItem*)mii.dwItemData;
        ASSERT_NE(nullptr, item) << i;
        // No toolbar has been loaded, so no item has an image yet.
        EXPECT_EQ(-1, item->image) << i;
        if (i != 2 && i != 6) {
            EXPECT_EQ(ids[i], mii.wID) << i;
        }
        EXPECT_EQ(i == 2, (item->flags & MF_SEPARATOR) != 0) << i;
        if (i != 2) {   // the system counts a separator as disabled
            // Only position 4 is grayed and only position 5 is checked.
            EXPECT_EQ(i == 4, (mii.fState & MFS_GRAYED) != 0) << i;
        }
        EXPECT_EQ(i == 5, (mii.fState & MFS_CHECKED) != 0) << i;
        if (i == 6) {
            EXPECT_TRUE(COwnerDrawMenu::IsOwnerDrawMenu(mii.hSubMenu));
            EXPECT_EQ(std::wstring(L"More"), item->text);
        }
    }
    // Looked up by position (TRUE); the stored text keeps the tab and the accelerator.
    EXPECT_EQ(std::wstring(L"MS-CHAP\tCtrl+M"), menu.FindSubMenu(sub)->FindItem(1, TRUE)->text);
    // gone from the process-wide list with the menu
    HMENU inner = GetSubMenu(sub, 6);
    // Destroying the top menu takes the menu and its nested submenus out of the list that
    // IsOwnerDrawMenu consults.
    menu.DestroyMenu();
    EXPECT_FALSE(COwnerDrawMenu::IsOwnerDrawMenu(sub));
    EXPECT_FALSE(COwnerDrawMenu::IsOwnerDrawMenu(inner));
    EXPECT_FALSE(IsMenu(sub));
}

TEST(OwnerDrawMenu, MissingResourcesAreRefused)
{
    COwnerDrawMenu menu;
    // One id is numeric and one is a resource name; both fail.
    EXPECT_FALSE(menu.LoadMenu(4711));
    EXPECT_FALSE(menu.LoadMenu("NOSUCHMENU"));
    // Failed loads leave the object without a menu handle.
    EXPECT_EQ(nullptr, menu.GetSafeHmenu());
    ASSERT_TRUE(menu.LoadMenu(IDM_TEST_DROPDOWN));
    // A missing toolbar resource is refused even when a menu is loaded.
    EXPECT_FALSE(menu.LoadToolbar(4711));
}

TEST(OwnerDrawMenu, ToolbarGivesTheItemsOfItsCommandsTheirImages)
{
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDM_TEST_DROPDOWN));
    // Without a toolbar the icon size is 16 x 15.
    EXPECT_EQ(16, menu.GetIconWidth());
    EXPECT_EQ(15, menu.GetIconHeight());
    menu.SetMaskColor(RGB(255, 0, 255));
    ASSERT_TRUE(menu.LoadToolbar(IDR_TOOLBAR_TTLS));
    EXPECT_EQ(16, menu.GetIconHeight());   // grown to the toolbar's
    COwnerDrawMenu* sub = menu.FindSubMenu(menu.GetSubMenu(0));
    // CHAP is the toolbar's first button, MS-CHAP its second
    EXPECT_EQ(0, sub->FindItem(ID_TTLS_CHAP, FALSE)->globalImage);
    EXPECT_EQ(1, sub->FindItem(ID_TTLS_MSCHAP, FALSE)->globalImage);
    // 9101 has no toolbar button, so it has no image.
    EXPECT_EQ(-1, sub->FindItem(9101, FALSE)->image);
}

TEST(OwnerDrawMenu, MeasuresItemsInBothLooks)
{
    const int cyMenu = GetSystemMetrics(SM_CYMENU);
    struct Case {
        BOOL xp;
        int pad;
    } cases[] = {{FALSE, 4}, {TRUE, 7}};
    for (const Case& c : cases) {
        XpStyleScope look(c.xp);
        ASSERT_EQ(c.xp, COwnerDrawMenu::UseXpLook());
        COwnerDrawMenu menu;
        ASSERT_TRUE(menu.LoadMenu(IDM_TEST_DROPDOWN));
        COwnerDrawMenu* sub = menu.FindSubMenu(menu.GetSubMenu(0));
        for (int pos : {0, 1, 3}) {
            COwnerDrawMenuItem* item = sub->FindItem(pos, TRUE);
            MEASUREITEMSTRUCT mis = {ODT_MENU, 0, item->id, 0, 0, (ULONG_PTR)item};
            sub->MeasureItem(&mis);
            int text = TextWidth(item->text.c_str());
            // For a caption 50 pixels wide, the classic width is 50 + 32 + 1 = 83 and the XP width
            // is 50 + 16 + 7 + 8 = 81. The height is the larger of SM_CYMENU and the padded icon
            // height: 19 classic, 22 XP.
            EXPECT_EQ((UINT)(c.xp ? text + 16 + c.pad + 8 : text + 2 * 16 + 1), mis.itemWidth) << c.xp << " " << pos;
            EXPECT_EQ((UINT)std::max(cyMenu, 15 + c.pad), mis.itemHeight) << c.xp << " " << pos;
        }
        COwnerDrawMenuItem* sep = sub->FindItem(2, TRUE);
        MEASUREITEMSTRUCT mis = {ODT_MENU, 0, 0, 0, 0, (ULONG_PTR)sep};
        sub->MeasureItem(&mis);
        EXPECT_EQ(0u, mis.itemWidth);
        // A separator has no width and half the height. For example, with SM_CYMENU 19 in the XP
        // look, max(9, 22 / 2) = 11.
        EXPECT_EQ((UINT)std::max(cyMenu / 2, (15 + c.pad) / 2), mis.itemHeight);
    }
}

TEST(OwnerDrawMenu, DisabledItemsAreEmbossedInTheClassicLook)
{
    XpStyleScope classic(FALSE);
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDM_TEST_DROPDOWN));
    menu.SetMaskColor(RGB(255, 0, 255));
    ASSERT_TRUE(menu.LoadToolbar(IDR_TOOLBAR_TTLS));
    HMENU sub = menu.GetSubMenu(0);
    COwnerDrawMenu* odm = menu.FindSubMenu(sub);
    const COLORREF hi = GetSysColor(COLOR_3DHILIGHT), grey = GetSysColor(COLOR_GRAYTEXT),
                   shadow = GetSysColor(COLOR_3DSHADOW), back = GetSysColor(COLOR_MENU);
    // the text: highlight one pixel right and down of every grey pixel's place
    ItemPicture text(*odm, sub, 4, ODS_GRAYED, 160, 20);
    int greys = 0, shadowed = 0;
    // The loops stop one short of the right and bottom edges, so x + 1 and y + 1 stay inside the
    // picture.
    for (int y = 0; y + 1 < text.h; ++y)
        for (int x = 0; x + 1 < text.w; ++x)
            if (text.At(x, y) == grey) {
                ++greys;
                // The neighbour may also be grey where the grey stroke itself continues there.
                shadowed += text.At(x + 1, y + 1) == hi || text.At(x + 1, y + 1) == grey;
            }
    // Requiring more than 20 grey pixels keeps the shadow check from passing on an empty picture.
    EXPECT_GT(greys, 20);
    EXPECT_EQ(greys, shadowed);
    // an icon of a disabled item: only its shape, in highlight and shadow
    ItemPicture icon(*odm, sub, 0, ODS_GRAYED, 160, 20);
    int shape = 0;
    // Only the first 22 columns, the icon column, are checked; the icon must show nothing but
    // highlight, shadow and menu background.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 22; ++x) {
            COLORREF c = icon.At(x, y);
            ASSERT_TRUE(c == hi || c == shadow || c == back) << x << "," << y << " " << Rgb(c);
            shape += c == shadow;
        }
    EXPECT_GT(shape, 10);
    // the same icon enabled shows its colours
    ItemPicture enabled(*odm, sub, 0, 0, 160, 20);
    int coloured = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 22; ++x) {
            COLORREF c = enabled.At(x, y);
            // An enabled icon counts as coloured where blue exceeds red by more than 60.
            coloured += GetBValue(c) > GetRValue(c) + 60;
        }
    EXPECT_GT(coloured, 10);
}

// A selected item in each look: the classic look fills it with the
// highlight and starts its text at the icon width + 9; the XP look (no XP
// theme here) fills it with the highlight lightened by 0.85 inside a frame
// of the highlight, and starts its text at the column width + 8.
TEST(OwnerDrawMenu, ASelectedItemsFillAndTextStandWhereEachLookPutsThem)
{
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    auto lighten = [](COLORREF c, double f) {
        // Moves a channel toward 255 by f. For example, 0 at 0.85 gives (int)216.75 = 216.
        auto up = [f](int v) { return (int)(v + (255 - v) * f); };
        return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
    };
    // The leftmost column of the text's ink when drawn at x = 0 in the menu font.
    NONCLIENTMETRICSA ncm = {sizeof(ncm)};
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    // Rows within two pixels of the top and bottom are skipped, which keeps the XP frame's top and
    // bottom edges out of the scan. The frame's left column is excluded because it is highlight.
    auto inkStart = [&](const ItemPicture& p, COLORREF background) {
        for (int x = 0; x < p.w; ++x)
            for (int y = 2; y < p.h - 2; ++y)
                if (p.At(x, y) != background && p.At(x, y) != highlight) return x;
        return -1;
    };
    // The first inked column of "Plain item" drawn at x = 0. Adding it to the layout offset gives
    // where the item's ink starts.
    int bearing = -1;
    {
        BITMAPINFO bi = {};
        bi.bmiHeader = { sizeof(BITMAPINFOHEADER), 160, -24, 1, 32, BI_RGB };
        DWORD* px = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, (void**)&px, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bmp);
        HFONT font = CreateFontIndirectA(&ncm.lfMenuFont);
        HGDIOBJ oldFont = SelectObject(dc, font);
        RECT r = {0, 0, 160, 24};
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, "Plain item", -1, &r, DT_SINGLELINE | DT_VCENTER);
        GdiFlush();
        for (int x = 0; x < 160 && bearing < 0; ++x)
            for (int y = 0; y < 24; ++y)
                if ((px[y * 160 + x] & 0xFFFFFF) != 0xFFFFFF) {
                    bearing = x;
                    break;
                }
        SelectObject(dc, oldFont);
        DeleteObject(font);
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    ASSERT_GE(bearing, 0);
    for (BOOL xp : {FALSE, TRUE}) {
        DropDownIn d(xp);
        ASSERT_NE(nullptr, d.odm);
        ItemPicture p(*d.odm, d.sub, 3, ODS_SELECTED, 160, 24);   // "Plain item": no icon, no mark
        const char* name = xp ? "xp" : "classic";
        if (xp) {
            const COLORREF fill = lighten(highlight, 0.85);
            EXPECT_EQ(highlight, p.At(0, 12)) << name << ": the frame";
            EXPECT_EQ(highlight, p.At(80, 0)) << name << ": the frame";
            EXPECT_EQ(fill, p.At(2, 12)) << name << ": the icon column " << Rgb(p.At(2, 12));
            EXPECT_EQ(fill, p.At(150, 3)) << name << ": the text area " << Rgb(p.At(150, 3));
            // For a bearing of 1, the XP ink starts at 16 + 7 + 8 + 1 = 32; the classic ink starts
            // at 16 + 9 + 1 = 26.
            EXPECT_EQ(16 + 7 + 8 + bearing, inkStart(p, fill)) << name;
        } else {
            EXPECT_EQ(highlight, p.At(1, 12)) << name;
            EXPECT_EQ(highlight, p.At(150, 3)) << name;
            EXPECT_EQ(16 + 9 + bearing, inkStart(p, highlight)) << name;
        }
    }
}

// The check mark's seven three-pixel strokes and the radio mark's disc, at (x, y).
void ExpectCheckMark(const ItemPicture& p, int x, int y, const char* look)
{
    const COLORREF mark = GetSysColor(COLOR_MENUTEXT);
    // Row offset of the first lit pixel in each of the seven columns. Column i is lit for rows
    // start[i] to start[i] + 2; for example, column 2 is lit at rows 4 to 6.
    const int start[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
        for (int row = y - 1; row <= y + 7; ++row) {
            bool on = row >= y + start[i] && row < y + start[i] + 3;
            EXPECT_EQ(on, p.At(x + i, row) == mark) << look << " column " << i << " row " << row - y;
        }
    // The pixels just left of the first column and right of the last stay unlit.
    EXPECT_NE(mark, p.At(x - 1, y + 3)) << look;
    EXPECT_NE(mark, p.At(x + 7, y + 1)) << look;
}

void ExpectRadioMark(const ItemPicture& p, int x, int y, const char* look)
{
    const COLORREF mark = GetSysColor(COLOR_MENUTEXT);
    // A 4 x 4 block at offsets 1 to 4, less its four corners, must be lit.
    for (int dy = 1; dy <= 4; ++dy)
        for (int dx = 1; dx <= 4; ++dx)
            if (!((dx == 1 || dx == 4) && (dy == 1 || dy == 4))) {
                EXPECT_EQ(mark, p.At(x + dx, y + dy)) << look << " " << dx << "," << dy;
            }
    // The ring at offset -1 and 6 on all four sides must stay clear of the mark.
    for (int i = -1; i <= 6; ++i) {
        EXPECT_NE(mark, p.At(x + i, y - 1)) << look;
        EXPECT_NE(mark, p.At(x + i, y + 6)) << look;
        EXPECT_NE(mark, p.At(x - 1, y + i)) << look;
        EXPECT_NE(mark, p.At(x + 6, y + i)) << look;
    }
}

TEST(OwnerDrawMenu, CheckAndRadioMarksStandWhereEachLookPutsThem)
{
    const int itemH = 24;
    for (BOOL xp : {FALSE, TRUE}) {
        DropDownIn d(xp);
        ASSERT_NE(nullptr, d.odm);
        HMENU sub = d.sub;
        COwnerDrawMenu* odm = d.odm;
        // the box: classic at (1, dy + 1) with dy = (24 - 15 - 4) / 2; XP a 16 x 16 box centred
        // in the 16 + 7 column: (int)((23 - 16 + 1) * 0.5) = 4, (int)((24 - 16 + 1) * 0.5) = 4
        int boxX = xp ? 4 : 1, boxY = xp ? 4 : 2 + 1;
        // With the box above, the XP check mark starts at (9, 8) and the classic one at (5, 7).
        int checkX = boxX + (xp ? 5 : 4), checkY = boxY + 4;
        {
            ItemPicture p(*odm, sub, 5, ODS_CHECKED, 160, itemH);
            ExpectCheckMark(p, checkX, checkY, xp ? "xp" : "classic");
        }
        // a checked-state bitmap in the item's menu information makes it a radio item
        HBITMAP bmp = CreateBitmap(8, 8, 1, 1, nullptr);
        // Command 9103 is the item at position 5, the checked one drawn before.
        SetMenuItemBitmaps(sub, 9103, MF_BYCOMMAND, nullptr, bmp);
        {
            ItemPicture p(*odm, sub, 5, ODS_CHECKED, 160, itemH);
            ExpectRadioMark(p, boxX + 5, boxY + 4, xp ? "xp radio" : "classic radio");
        }
        // The bitmap is deleted only after the radio picture has been drawn.
        DeleteObject(bmp);
    }
}

TEST(OwnerDrawMenu, MenuCharFindsTheMnemonicWhateverItsCase)
{
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDM_TEST_MNEMONICS));
    CMenu sub;
    // The handle is borrowed by assigning m_hMenu directly. The Detach at the end stops CMenu's
    // destructor from destroying a menu that menu owns.
    sub.m_hMenu = menu.GetSubMenu(0);
    struct Case {
        char ch;
        LRESULT result;
    } cases[] = {
        {'a', MAKELRESULT(0, MNC_EXECUTE)}, {'A', MAKELRESULT(0, MNC_EXECUTE)},
        {'c', MAKELRESULT(1, MNC_EXECUTE)},   // after the literal "&&"
        {'x', MAKELRESULT(2, MNC_EXECUTE)}, {'X', MAKELRESULT(2, MNC_EXECUTE)},
        {'e', 0}, {'n', 0}, {'&', 0}, {'z', 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, COwnerDrawMenu::OnMenuChar((BYTE)c.ch, MF_POPUP, &sub)) << c.ch;
    CMenu plain;
    plain.CreatePopupMenu();
    plain.AppendMenu(MF_STRING, 1, "&Alpha");
    // plain is not owner-drawn, so OnMenuChar returns 0 even though "&Alpha" has the mnemonic a.
    EXPECT_EQ(0, COwnerDrawMenu::OnMenuChar('a', MF_POPUP, &plain));
    sub.Detach();
}

} // namespace
