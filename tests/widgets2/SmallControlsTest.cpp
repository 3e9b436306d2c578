// The filtered edit and its slider, the etched separator, the icon combo box
// and the sorting helpers, on real controls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Host.h"
#include "Pixels.h"
#include "widgets/EtchedStatic.h"
#include "widgets/FilterEdit.h"
#include "widgets/IconComboBox.h"
#include "widgets/SortHelpers.h"

namespace {

std::string TextOf(HWND w)
{
    char buf[600] = "";
    // Reads up to 599 characters of the window text.
    GetWindowTextA(w, buf, sizeof(buf));
    return buf;
}

// Counts the refusals instead of beeping.
class CCountingEdit : public CFilterEdit {
public:
    // Counts each refused character.
    int badChars = 0;
    // Replaces the beep, so the tests count refusals silently.
    void OnBadChar() override { ++badChars; }
};

class SmallControls : public ::testing::Test {
protected:
    CTestHost& host = SharedHost();
    CFont font;
    void SetUp() override
    {
        ResetHost(host);
        // Thirteen-pixel non-antialiased font for the edit, the separator and the combo box.
        font.CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Tahoma");
    }
};

void Type(CWnd& edit, const char* text)
{
    // Sends one WM_CHAR per character with a repeat count of 1, straight to the window procedure,
    // as typing would deliver it; the cast to BYTE keeps bytes above 127 from sign-extending into
    // a huge wParam.
    for (const char* p = text; *p; ++p) edit.SendMessage(WM_CHAR, (BYTE)*p, 1);
}

TEST_F(SmallControls, EachTypedCharacterHasItsClassWord)
{
    struct { UINT ch; WORD cls; } table[] = {
        {'\b', 0xFFFF}, {'\r', 0xFFFF}, {'0', 0x55}, {'9', 0x55}, {'E', 0x46}, {'e', 0x46},
        {'A', 0x42}, {'d', 0x42}, {'F', 0x42}, {'f', 0x42}, {'G', 0x02}, {'z', 0x02},
        {'-', 0x14}, {'.', 0x04}, {'_', 0x28}, {' ', 0x08}, {'+', 0x08}, {'/', 0x08},
    };
    // CharClass is static and needs no window; the table shows that case does not change the word
    // and that digits 0 and 9 share one.
    for (auto t : table) EXPECT_EQ(t.cls, CFilterEdit::CharClass(t.ch)) << "'" << (char)t.ch << "'";
}

TEST_F(SmallControls, TheEditAcceptsOnlyItsMasksCharacters)
{
    // Refusals, traced: with FE_DIGITS alone the '-' is refused and only FE_SIGNED admits it;
    // FE_LETTERS refuses both '1' and '_'; FE_OTHER takes '_', ' ' and '#' but refuses 'a'; the
    // mask 0xFFFF refuses nothing.
    struct Case { WORD mask; const char* typed; const char* kept; int refused; } cases[] = {
        {FE_HEX, "abcdefABCDEF09g", "abcdefABCDEF09", 1},
        {FE_DIGITS, "-5", "5", 1},
        {FE_DIGITS | FE_SIGNED, "-5", "-5", 0},
        {FE_FLOAT, "-1.5E3x", "-1.5E3", 1},
        {FE_LETTERS, "ab1_", "ab", 2},
        {FE_UNDERSCORE, "a_b", "_", 2},
        {FE_OTHER, "a_ #", "_ #", 1},
        {0xFFFF, "any thing-1", "any thing-1", 0},
    };
    for (const Case& c : cases) {
        CCountingEdit edit;
        ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 34), &host, 300));
        // SetCharMask returns the mask it now holds, equal to its argument in every case.
        EXPECT_EQ(c.mask, edit.SetCharMask(c.mask));
        Type(edit, c.typed);
        EXPECT_EQ(c.kept, TextOf(edit.m_hWnd)) << "mask " << c.mask << " typing " << c.typed;
        EXPECT_EQ(c.refused, edit.badChars) << "mask " << c.mask << " typing " << c.typed;
        edit.DestroyWindow();
    }
}

// The edit's hint pops up beside it on the hint colour the edit gives it.
TEST_F(SmallControls, TheEditsHintShowsOnItsOwnColour)
{
    CFilterEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(10, 60, 200, 84), &host, 301));
    // The hint window is created along with the edit, before any hint is shown.
    ASSERT_TRUE(edit.m_infoWnd.GetSafeHwnd()) << "made with the edit";
    edit.SetFocus();
    edit.m_infoWnd.ShowTip(&edit, "Invalid");
    ASSERT_TRUE(edit.m_infoWnd.IsWindowVisible());
    Shot s = CaptureNow(edit.m_infoWnd.m_hWnd);
    // left of the text, inside the border
    EXPECT_EQ(RGB(0xFF, 0x81, 0x81), s.At(1, s.h / 2));
    edit.m_infoWnd.Hide();
    edit.DestroyWindow();
}

TEST_F(SmallControls, TheEditAndTheSliderFollowEachOther)
{
    CCountingEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 80, 34), &host, 300));
    // a plain trackbar of the page, taken over by AttachSlider
    HWND sliderWnd = CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE | TBS_HORZ, 90, 10, 210, 30,
                                     host.m_hWnd, (HMENU)301, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, sliderWnd);
    edit.SetFont(&font);
    EXPECT_TRUE(edit.m_infoWnd.IsWindow()) << "the popup exists from the start";

    // SetRange takes minimum, maximum, line and page size; with a minimum of 0 or more the mask
    // becomes plain digits.
    EXPECT_TRUE(edit.SetRange(0, 255, 5, 50));
    EXPECT_EQ(FE_DIGITS, edit.GetCharMask());
    // AttachSlider takes the host's child with id 301 as its slider, links it back to the edit,
    // and copies the range, line size and page size into the trackbar.
    edit.AttachSlider(&host, 301);
    ASSERT_NE(nullptr, edit.m_pSlider);
    EXPECT_EQ(&edit, edit.m_pSlider->m_pEdit);
    EXPECT_EQ(255, SendMessageA(sliderWnd, TBM_GETRANGEMAX, 0, 0));
    EXPECT_EQ(5, SendMessageA(sliderWnd, TBM_GETLINESIZE, 0, 0));
    EXPECT_EQ(50, SendMessageA(sliderWnd, TBM_GETPAGESIZE, 0, 0));

    // edit to slider, when the edit loses the focus: 300 becomes 255 with a beep
    edit.SetFocus();
    // Each digit of "300" is accepted as typed; the range is checked only when the edit loses the
    // focus, which clamps 300 to 255 and counts one refusal.
    Type(edit, "300");
    host.SetFocus();
    EXPECT_EQ("255", TextOf(edit.m_hWnd));
    EXPECT_EQ(1, edit.badChars);
    EXPECT_EQ(255, SendMessageA(sliderWnd, TBM_GETPOS, 0, 0));
    edit.SetFocus();
    // Text set directly and in range passes the focus-loss check unchanged, and the slider follows
    // it.
    edit.SetWindowText("40");
    host.SetFocus();
    EXPECT_EQ("40", TextOf(edit.m_hWnd));
    EXPECT_EQ(1, edit.badChars) << "a value in range is taken as it is";
    EXPECT_EQ(40, SendMessageA(sliderWnd, TBM_GETPOS, 0, 0));

    // slider to edit: the keys move it by its line and page sizes
    SendMessageA(sliderWnd, WM_KEYDOWN, VK_RIGHT, 0);
    // VK_RIGHT moves the slider by the line size, 40 to 45, and VK_NEXT by the page size, 45 to
    // 95; the edit follows each move and m_nLastPos records it.
    EXPECT_EQ("45", TextOf(edit.m_hWnd));
    SendMessageA(sliderWnd, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ("95", TextOf(edit.m_hWnd));
    EXPECT_EQ(95, edit.m_pSlider->m_nLastPos);
    // A thumb drag reported to the parent with position 123 must also reach the edit.
    host.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 123), (LPARAM)sliderWnd);
    EXPECT_EQ("123", TextOf(edit.m_hWnd));
    // ShowValue returns FALSE when the text already shows the value; SetValue refuses 256, above
    // the maximum 255, and accepts 7.
    EXPECT_FALSE(edit.ShowValue(123)) << "unchanged";
    EXPECT_FALSE(edit.SetValue(256));
    EXPECT_TRUE(edit.SetValue(7));
    EXPECT_EQ("7", TextOf(edit.m_hWnd));
    SaveShot(host.m_hWnd, "filteredit_with_slider");

    // a negative minimum lets "-" through
    edit.SetRange(-20, 20, 1, 5);
    // A negative minimum adds FE_SIGNED, so a typed '-' is kept.
    EXPECT_EQ(FE_DIGITS | FE_SIGNED, edit.GetCharMask());
    edit.SetFocus();
    edit.SetWindowText("");
    Type(edit, "-30");
    host.SetFocus();
    // Below the minimum, -30 is clamped to -20 on focus loss, and the slider follows.
    EXPECT_EQ("-20", TextOf(edit.m_hWnd));
    EXPECT_EQ(-20, SendMessageA(sliderWnd, TBM_GETPOS, 0, 0));

    // the popup shows a hint beside the edit
    edit.SetFocus();
    // Shows a hint and hides it again before the edit is destroyed.
    edit.m_infoWnd.ShowTip(&edit, "Value out of range.");
    EXPECT_TRUE(edit.m_infoWnd.IsWindowVisible());
    SaveShot(edit.m_infoWnd.m_hWnd, "filteredit_hint");
    edit.m_infoWnd.Hide();
    edit.DestroyWindow();
    DestroyWindow(sliderWnd);
}

TEST_F(SmallControls, AVerticalSliderIsSetTheOtherWayRound)
{
    CCountingEdit edit;
    CBuddySlider slider;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 80, 34), &host, 300));
    // Creating the trackbar through a CBuddySlider object means AttachSlider finds an object
    // already attached to the window and uses it rather than making its own.
    ASSERT_TRUE(slider.CreateEx(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE | TBS_VERT, CRect(90, 10, 120, 200), &host, 302));
    edit.SetRange(0, 100, 1, 10);
    edit.AttachSlider(&host, 302);
    EXPECT_EQ(&slider, edit.m_pSlider) << "a slider object of the page is used as it is";
    // A vertical trackbar is marked reversed: its minimum is at the top, so 30 in 0..100 is set as
    // 100 - 30 = 70.
    EXPECT_TRUE(slider.m_bReversed);
    edit.SetFocus();
    edit.SetWindowText("30");
    host.SetFocus();
    EXPECT_EQ(70, slider.GetPos());
    edit.DestroyWindow();
    slider.DestroyWindow();
}

TEST_F(SmallControls, AnEtchedSeparatorInterruptsItsLineWithItsCaption)
{
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW), light = GetSysColor(COLOR_3DHILIGHT);
    // (the caption's width is measured as written: an ampersand that the
    // prefix rule took away would leave a gap in the line)
    struct Case { DWORD align, flags; const char* caption; const char* padded; const char* name; } cases[] = {
        {SS_CENTER, 0, "Encryption", "  Encryption  ", "etched_centre"},
        {SS_LEFT, 0, "Encryption", "Encryption  ", "etched_left"},
        {SS_RIGHT, 0, "Encryption", "  Encryption", "etched_right"},
        {SS_LEFT, SS_NOPREFIX, "R&D network", "R&D network  ", "etched_noprefix"},
    };
    for (const Case& c : cases) {
        CEtchedStatic line;
        // A 300 by 20 separator; row 10 carries the shadow line and row 11 its light line.
        ASSERT_TRUE(line.Create(c.caption, WS_VISIBLE | c.align | c.flags, CRect(10, 10, 310, 30), &host, 400));
        line.SetFont(&font);
        Shot s = CaptureNow(line.m_hWnd);
        HDC dc = GetDC(line.m_hWnd);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE ext = {};
        // The caption is measured with two spaces on each side that meets the line, as the gap in
        // the line is expected to include them.
        GetTextExtentPoint32A(dc, c.padded, (int)strlen(c.padded), &ext);
        SelectObject(dc, old);
        ReleaseDC(line.m_hWnd, dc);
        // Gap placement: centred (300 - width) / 2, right 300 - width, left 0; a padded caption
        // 100 pixels wide, centred, leaves the gap from 100 to 200.
        int from = c.align == SS_CENTER ? (300 - ext.cx) / 2 : c.align == SS_RIGHT ? 300 - ext.cx : 0;
        int to = from + ext.cx;
        // (the last column is the etched rectangle's light right edge)
        for (int x = 0; x < 299; ++x) {
            bool inText = x >= from && x < to;
            if (x == from - 1 || x == to) continue;   // rounding at the edges of the text
            // Outside the gap every pixel of row 10 is shadow; inside it no pixel is.
            EXPECT_EQ(!inText, s.At(x, 10) == shadow) << c.name << " x " << x;
            if (!inText && x > 0 && x < 299) {
                EXPECT_EQ(light, s.At(x, 11)) << c.name << " x " << x;
            }
        }
        // The caption's ink, in the button text colour, lies inside the gap.
        EXPECT_GT(s.CountInRect(CRect(from, 0, to, 20), GetSysColor(COLOR_BTNTEXT)), 20) << c.name;
        SaveShot(line.m_hWnd, c.name);
        line.DestroyWindow();
    }
    // taller than wide: a vertical line, no text
    CEtchedStatic upright;
    // Taller than wide: the shadow line runs down column 10 with the light line in column 11, and
    // the caption is not drawn.
    ASSERT_TRUE(upright.Create("ignored", WS_VISIBLE, CRect(10, 10, 30, 110), &host, 401));
    Shot s = CaptureNow(upright.m_hWnd);
    EXPECT_EQ(shadow, s.At(10, 50));
    EXPECT_EQ(light, s.At(11, 50));
    EXPECT_EQ(0, s.CountInRect(CRect(0, 0, 20, 100), GetSysColor(COLOR_BTNTEXT)));
    upright.DestroyWindow();
}

TEST_F(SmallControls, SortingHelpers)
{
    CStringArray names;
    for (const char* n : {"beta", "Alpha", "alpha", "Beta", "_x", "10", "9"}) names.Add(n);
    // The expected order is plain byte order with case kept: digits, then capitals, then '_', then
    // small letters, so "10" sorts before "9".
    SortStringArray(names);
    std::vector<std::string> sorted;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) sorted.push_back(names[i].GetString());
    EXPECT_EQ((std::vector<std::string>{"10", "9", "Alpha", "Beta", "_x", "alpha", "beta"}), sorted);

    CStringArray none;
    // An empty array sorts without error and stays empty.
    SortStringArray(none);
    EXPECT_EQ(0, none.GetSize());

    int values[] = {5, -2, 9, 0, -2, 2147483647, -2147483647 - 1};
    // The extremes of int are included: the order must hold even where a - b would overflow.
    qsort(values, 7, sizeof(int), CompareInts);
    EXPECT_EQ((std::vector<int>{-2147483647 - 1, -2, -2, 0, 5, 9, 2147483647}), std::vector<int>(values, values + 7));

    CDWordArray a;
    for (DWORD v : {1u, 2u, 3u, 4u}) a.Add(v);
    // Reversal of an even count and of an odd one, where the middle element 8 stays put.
    ReverseArray(a);
    EXPECT_EQ(4u, a[0]);
    EXPECT_EQ(1u, a[3]);
    CDWordArray odd;
    for (DWORD v : {7u, 8u, 9u}) odd.Add(v);
    ReverseArray(odd);
    EXPECT_EQ(9u, odd[0]);
    EXPECT_EQ(8u, odd[1]);
    EXPECT_EQ(7u, odd[2]);
}

TEST_F(SmallControls, TheIconComboBoxDrawsColumnsWithGreyLines)
{
    CIconComboBox combo;
    // Owner-drawn with fixed height and strings kept, so the control draws its columns itself
    // while the strings stay readable.
    ASSERT_TRUE(combo.Create(WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                             CRect(10, 10, 330, 200), &host, 500));
    combo.SetFont(&font);
    combo.AddString("Card A");
    combo.AddString("Card B");
    // No record exists for an index outside the items.
    EXPECT_EQ(nullptr, combo.GetItemRecord(-1));
    EXPECT_EQ(nullptr, combo.GetItemRecord(2));
    // Text set for a missing item is dropped, and GetItemText gives an empty string for a missing
    // item or a missing record; column 0 is the item's own string.
    combo.SetItemText(9, 1, "nowhere");
    EXPECT_EQ("", std::string(combo.GetItemText(9, 1)));
    EXPECT_EQ("", std::string(combo.GetItemText(1, 1))) << "no record yet";
    EXPECT_EQ("Card B", std::string(combo.GetItemText(1, 0)));

    combo.SetColumnCount(3);
    combo.SetColumnWidth(0, 90);
    combo.SetColumnWidth(1, 70);
    // Column 3 is outside a three-column combo, so this width is ignored; column 2, never set,
    // keeps a width of 50.
    combo.SetColumnWidth(3, 10);   // outside: ignored
    EXPECT_EQ(3, combo.GetColumnCount());
    EXPECT_EQ(50, combo.GetColumnWidth(2));
    combo.SetItemText(0, 1, "PCI");
    combo.SetItemText(0, 2, "Bus 2");
    EXPECT_EQ("PCI", std::string(combo.GetItemText(0, 1)));
    // crText is the item's own text colour, here the dark blue counted below.
    combo.GetItemRecord(0)->crText = RGB(0, 0, 160);
    combo.SetCurSel(0);
    Shot s = CaptureNow(combo.m_hWnd);
    // grey lines at the ends of columns 0 and 1, 70 pixels apart
    std::vector<int> lines;
    for (int x = 0; x < s.w; ++x)
        if (s.At(x, s.h / 2) == RGB(0xC0, 0xC0, 0xC0) && s.At(x, s.h / 2 - 3) == RGB(0xC0, 0xC0, 0xC0)) lines.push_back(x);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(70, lines[1] - lines[0]);
    const int plainInk = s.CountInRect(CRect(0, 0, lines[0], s.h), RGB(0, 0, 160));
    EXPECT_GT(plainInk, 10) << "column 0 in the item's colour";
    EXPECT_GT(s.CountInRect(CRect(lines[0], 0, lines[1], s.h), RGB(0, 0, 160)), 5) << "column 1";
    EXPECT_GT(s.CountInRect(CRect(lines[1], 0, s.w - 20, s.h), RGB(0, 0, 160)), 5) << "column 2";
    SaveShot(combo.m_hWnd, "iconcombo_columns");

    // icons: the texts move right by the image width, also for items without an icon
    CImageList images;
    images.Create(16, 16, ILC_COLOR24, 1, 0);
    // One 16 by 16 green image, given to item 0 together with bold text.
    AddColourImage(images, RGB(0, 150, 0));
    combo.m_pImageList = &images;
    combo.GetItemRecord(0)->nImage = 0;
    combo.GetItemRecord(0)->bBold = TRUE;
    combo.Invalidate();
    s = CaptureNow(combo.m_hWnd);
    std::vector<int> shifted;
    for (int x = 0; x < s.w; ++x)
        if (s.At(x, s.h / 2) == RGB(0xC0, 0xC0, 0xC0) && s.At(x, s.h / 2 - 3) == RGB(0xC0, 0xC0, 0xC0)) shifted.push_back(x);
    ASSERT_EQ(2u, shifted.size());
    // The texts move right by the 16-pixel image width, and the first line with them.
    EXPECT_EQ(lines[0] + 16, shifted[0]);
    EXPECT_GT(s.CountInRect(CRect(0, 0, lines[0], s.h), RGB(0, 150, 0)), 100) << "the icon";
    // the same text in bold: its strokes are wider
    EXPECT_GT(s.CountInRect(CRect(0, 0, shifted[0], s.h), RGB(0, 0, 160)), plainInk + 10) << "bold";
    SaveShot(combo.m_hWnd, "iconcombo_icon_bold");
    combo.SetCurSel(1);
    s = CaptureNow(combo.m_hWnd);
    // Item 1 has no icon, yet with an image list set its first line sits at the same shifted
    // place, and no green is drawn.
    EXPECT_EQ(shifted[0], [&] {
        for (int x = 0; x < s.w; ++x)
            if (s.At(x, s.h / 2) == RGB(0xC0, 0xC0, 0xC0) && s.At(x, s.h / 2 - 3) == RGB(0xC0, 0xC0, 0xC0)) return x;
        return -1;
    }()) << "an item without an icon is shifted too";
    EXPECT_EQ(0, s.CountInRect(CRect(0, 0, s.w, s.h), RGB(0, 150, 0)));
    combo.ShowDropDown(TRUE);
    COMBOBOXINFO cbi = {sizeof(cbi)};
    GetComboBoxInfo(combo.m_hWnd, &cbi);
    // The dropped list is saved only if it is showing.
    if (cbi.hwndList && IsWindowVisible(cbi.hwndList)) SaveShot(cbi.hwndList, "iconcombo_dropped");
    combo.ShowDropDown(FALSE);
    combo.m_pImageList = nullptr;
    combo.SetCurSel(0);

    // one column: a single text, no lines
    combo.SetColumnCount(1);
    // One column draws a single text and no grey line pixels at all.
    s = CaptureNow(combo.m_hWnd);
    EXPECT_EQ(0, s.CountInRect(CRect(0, 0, s.w, s.h), RGB(0xC0, 0xC0, 0xC0)));

    // records go with their items
    combo.SetColumnCount(2);
    // Deleting item 0 drops its record too, so Card B, now at index 0, has no text in column 1.
    combo.DeleteString(0);
    EXPECT_EQ("", std::string(combo.GetItemText(0, 1))) << "Card B has no record";
    combo.SetItemText(0, 1, "USB");
    // Clearing the combo with records still present leaves it with no items.
    combo.ResetContent();
    EXPECT_EQ(0, combo.GetCount());
    combo.DestroyWindow();
}

} // namespace
