// The owner-drawn button subclassed onto real buttons of a real dialog, read
// by its pixels and by what reaches the dialog.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "WidgetTestSupport.h"
#include "resource.h"
#include "widgets/OwnerDrawButton.h"

using namespace widgettest;

namespace {

// A menu resource id: SetMenu accepts it, and the test of the setter error codes fails only on the
// missing toolbar.
#define IDM_TEST_DROPDOWN 9001

// The three face colours differ from each other and from the system colours, so a single pixel
// tells whether a button drew its in, out or focus face.
const COLORREF kIn = RGB(250, 210, 120), kOut = RGB(200, 220, 240), kFocus = RGB(150, 240, 150);

struct ButtonTest : ::testing::Test {
    HostDialog host{420, 300, 120, 120, "buttons"};
    CEdit elsewhere;   // holds the focus away from the buttons

    void SetUp() override
    {
        ASSERT_TRUE(elsewhere.Create(WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(300, 260, 400, 282), &host, 99));
        // With the focus held here, a button draws its out face rather than the focus face unless
        // a test moves the focus to it.
        elsewhere.SetFocus();
    }
    // Each button gets the dialog's font and the three test colours, so the pixel expectations do
    // not depend on the system theme.
    void Make(COwnerDrawButton& b, UINT id, DWORD style, CRect r, const char* text = "")
    {
        ASSERT_TRUE(b.Create(text, WS_VISIBLE | WS_TABSTOP | style, r, &host, id));
        b.SetFont(host.GetFont());
        b.SetColor(COwnerDrawButton::COLOR_BK_IN, kIn, FALSE);
        b.SetColor(COwnerDrawButton::COLOR_BK_OUT, kOut, FALSE);
        b.SetColor(COwnerDrawButton::COLOR_BK_FOCUS, kFocus, FALSE);
    }
    static void Paint(CWnd& w)
    {
        // The redraw is followed by a pump so that the paint is finished before a capture reads
        // the pixels.
        w.RedrawWindow();
        PumpPending();
    }
    int Clicks(UINT id) const
    {
        // host.commands holds (id, notification code) pairs; only BN_CLICKED for the given id is
        // counted.
        int n = 0;
        for (auto& c : host.commands)
            if (c.first == id && c.second == BN_CLICKED) ++n;
        return n;
    }
};

TEST_F(ButtonTest, SettersAnswerTheirErrorCodesAndChangeNothingOnError)
{
    COwnerDrawButton b;
    Make(b, 200, BS_PUSHBUTTON, CRect(10, 10, 90, 40));
    COLORREF c = 0;
    // The error codes used below: 3 for a colour index outside 0 to 5, 5 for a shade outside -255
    // to 255, 4 for an alignment over 3, 6 for a pressed style over 1, and 1 for a resource that
    // cannot be found.
    EXPECT_EQ(3u, b.SetColor(6, RGB(1, 2, 3)));
    EXPECT_EQ(3u, b.GetColor(6, &c));
    // The failed SetColor to index 6 must not have written the colour into any of the six valid
    // slots.
    for (BYTE i = 0; i < 6; ++i) {
        ASSERT_EQ(0u, b.GetColor(i, &c));
        EXPECT_NE(RGB(1, 2, 3), c) << (int)i;
    }
    EXPECT_EQ(5u, b.OffsetColor(0, 300));
    EXPECT_EQ(5u, b.OffsetColor(0, -256));
    EXPECT_EQ(3u, b.OffsetColor(6, 10));
    // Slot 0 still holds kIn, so the rejected offsets changed nothing.
    b.GetColor(0, &c);
    EXPECT_EQ(kIn, c);
    EXPECT_EQ(4u, b.SetAlign(4));
    EXPECT_EQ(0u, b.SetAlign(3));
    EXPECT_EQ(6u, b.SetPressedStyle(2));
    EXPECT_EQ(0u, b.SetPressedStyle(1));
    EXPECT_EQ(1u, b.SetIcon(4711, 0));       // no such icon
    EXPECT_EQ(1u, b.SetMenu(4711, host));    // no such menu
    EXPECT_EQ(1u, b.SetMenu(IDM_TEST_DROPDOWN, host, TRUE, 4711));   // no such toolbar
    EXPECT_EQ(0u, b.SetMenuCallback(host, WM_APP, 0));
    EXPECT_EQ(0u, b.SetURL(nullptr));
}

TEST_F(ButtonTest, OffsetColorKeepsProportionsAndStopsTheNearestComponentAtItsBound)
{
    // Each case traced: (250, 100, 0) + 40 lets red rise only 5 more, so every component rises 5.
    // (20, 100, 200) - 40 lets red fall only 20, so every component falls 20. (255, 0, 0) + 10 has
    // red already at its bound, so nothing moves.
    struct Case {
        COLORREF from;
        short shade;
        COLORREF to;
    } cases[] = {
        {RGB(250, 100, 0), 40, RGB(255, 105, 5)},
        {RGB(20, 100, 200), -40, RGB(0, 80, 180)},
        {RGB(100, 100, 100), 255, RGB(255, 255, 255)},
        {RGB(100, 120, 140), -255, RGB(0, 20, 40)},
        {RGB(10, 20, 30), 0, RGB(10, 20, 30)},
        {RGB(255, 0, 0), 10, RGB(255, 0, 0)},
    };
    COwnerDrawButton b;
    Make(b, 200, BS_PUSHBUTTON, CRect(10, 10, 90, 40));
    for (const Case& k : cases) {
        b.SetColor(2, k.from);
        EXPECT_EQ(0u, b.OffsetColor(2, k.shade));
        COLORREF got = 0;
        b.GetColor(2, &got);
        EXPECT_EQ(k.to, got) << Rgb(k.from) << " " << k.shade << " gave " << Rgb(got);
    }
    // the face shows the shifted colour
    b.SetColor(2, RGB(250, 100, 0));
    b.OffsetColor(2, 40);
    Paint(b);
    // The point (40, 15) is in the middle of the face of the 80 x 30 button.
    EXPECT_EQ(RGB(255, 105, 5), Capture(b).At(40, 15));
}

// Pixels of the icon: 32-bit with the alpha the icon file has.
std::vector<DWORD> IconPixels(int id, int& w, int& h)
{
    // Size 0, 0 with no flags loads the icon at the system's default icon size.
    HICON icon = (HICON)LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, 0, 0, 0);
    ICONINFO ii = {};
    GetIconInfo(icon, &ii);
    BITMAP bm = {};
    GetObjectA(ii.hbmColor, sizeof(bm), &bm);
    w = bm.bmWidth;
    h = bm.bmHeight;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    // A negative height asks GetDIBits for a top-down image, so px[y * w + x] is row y counted
    // from the top, with the alpha in the high byte.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<DWORD> px((size_t)w * h);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, ii.hbmColor, 0, h, px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // GetIconInfo hands back its own copies of both bitmaps, which the caller must delete.
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DestroyIcon(icon);
    return px;
}

TEST_F(ButtonTest, OutIconCopiesAreGreyOrDarkerAndKeepBlack)
{
    int w = 0, h = 0;
    std::vector<DWORD> px = IconPixels(IDI_RADIO_ON, w, h);
    ASSERT_EQ(32, w);
    struct Case {
        int outId;
        const char* name;
        COLORREF (*expect)(BYTE, BYTE, BYTE);
    } cases[] = {
        {COwnerDrawButton::ICON_OUT_GREY, "grey",
         [](BYTE r, BYTE g, BYTE b) {
             // The expected grey uses the 0.299, 0.587 and 0.114 luminance weights, truncated to
             // an integer; the darker copy is 75 percent of each component, also truncated.
             int v = (int)(0.299 * r + 0.587 * g + 0.114 * b);
             return RGB(v, v, v);
         }},
        {COwnerDrawButton::ICON_OUT_DARKER, "darker",
         [](BYTE r, BYTE g, BYTE b) { return RGB((int)(r * 0.75), (int)(g * 0.75), (int)(b * 0.75)); }},
    };
    for (const Case& c : cases) {
        COwnerDrawButton b;
        // The button is 60 x 60 and has no caption, so the 32 x 32 icon sits at (60 - 32) / 2 = 14
        // on both axes.
        Make(b, 201, BS_PUSHBUTTON, CRect(10, 10, 70, 70));
        ASSERT_EQ(0u, b.SetIcon(IDI_RADIO_ON, c.outId)) << c.name;
        Paint(b);
        Capture out(b);
        out.SavePng(std::string("button_icon_out_") + c.name);
        int checked = 0, black = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                DWORD p = px[(size_t)y * w + x];
                if ((p >> 24) != 0xFF)
                    continue;   // only opaque pixels show their colour unblended
                BYTE r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
                // A black pixel must stay pure black in both copies; any other pixel must map
                // through the case's formula.
                COLORREF want = (r | g | bl) ? c.expect(r, g, bl) : RGB(0, 0, 0);
                black += (r | g | bl) == 0;
                // no text: the 32 x 32 image is centred in the 60 x 60 button
                ASSERT_EQ(want, out.At(14 + x, 14 + y)) << c.name << " at " << x << "," << y;
                ++checked;
            }
        // The two counts ensure that the loop really compared enough opaque pixels, and enough
        // black ones, for the check to mean anything.
        EXPECT_GT(checked, 300) << c.name;
        EXPECT_GT(black, 50) << c.name;
        // the in-icon itself while the mouse is over the button
        HoverOver(b, 40, 40);
        ASSERT_TRUE(b.IsHovered()) << c.name;
        Paint(b);
        Capture in(b);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                DWORD p = px[(size_t)y * w + x];
                if ((p >> 24) == 0xFF) {
                    ASSERT_EQ(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF), in.At(14 + x, 14 + y));
                }
            }
        b.CancelHover();
    }
}

// Pressed, the picture moves by the pressed style's offset: one pixel right
// and down for style 0, two pixels down for style 1.
TEST_F(ButtonTest, APressedPictureMovesByThePressedStylesOffset)
{
    int w = 0, h = 0;
    std::vector<DWORD> px = IconPixels(IDI_RADIO_ON, w, h);
    const struct {
        BYTE style;
        int dx, dy;
    } cases[] = {{0, 1, 1}, {1, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE((int)c.style);
        COwnerDrawButton b;
        Make(b, 203, BS_PUSHBUTTON, CRect(10, 10, 70, 70));
        ASSERT_EQ(0u, b.SetIcon(IDI_RADIO_ON, 0));
        ASSERT_EQ(0u, b.SetPressedStyle(c.style, FALSE));
        // BM_SETSTATE TRUE makes the button draw its pressed state without a real mouse click.
        b.SendMessage(BM_SETSTATE, TRUE);
        Paint(b);
        Capture shot(b);
        shot.SavePng("button_pressed_style_" + std::to_string(c.style));
        int checked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                DWORD p = px[(size_t)y * w + x];
                if ((p >> 24) != 0xFF) continue;
                // the 32 x 32 image centred in the 60 x 60 button at (14, 14), moved
                ASSERT_EQ(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF), shot.At(14 + c.dx + x, 14 + c.dy + y))
                    << x << "," << y;
                ++checked;
            }
        EXPECT_GT(checked, 300);
        // The pressed state is cleared before the button goes out of scope.
        b.SendMessage(BM_SETSTATE, FALSE);
    }
}

// The picture stands where the alignment puts it, with a caption beside,
// above or under it, and alone: the 32 x 32 icon in a 120 x 80 button.
TEST_F(ButtonTest, ThePictureStandsWhereItsAlignmentPutsIt)
{
    int w = 0, h = 0;
    std::vector<DWORD> px = IconPixels(IDI_RADIO_ON, w, h);
    ASSERT_EQ(32, w);
    const struct {
        BYTE align;
        const char* text;
        // Worked positions for the 120 x 80 button: centred gives (120 - 32) / 2 = 44 across and
        // (80 - 32) / 2 = 24 down. The right-hand gap gives 120 - 32 - 3 = 85, the same 3 as the
        // left-hand gap.
        int x, y;
    } cases[] = {
        {COwnerDrawButton::ALIGN_HORIZ, "Go", 3, 24},          // the gap from the left, centred up and down
        {COwnerDrawButton::ALIGN_HORIZ, "", 44, 24},           // alone: centred
        {COwnerDrawButton::ALIGN_VERT, "Go", 44, 8},           // above the caption: (32 - 16) / 2 from the top
        {COwnerDrawButton::ALIGN_VERT, "", 44, 24},
        {COwnerDrawButton::ALIGN_HORIZ_RIGHT, "Go", 85, 24},   // the gap from the right
        {COwnerDrawButton::ALIGN_HORIZ_RIGHT, "", 44, 0},      // alone: centred across only
        {COwnerDrawButton::ALIGN_NONE, "Go", 0, 0},
        {COwnerDrawButton::ALIGN_NONE, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.align) + " \"" + c.text + "\"");
        COwnerDrawButton b;
        Make(b, 205, BS_PUSHBUTTON, CRect(10, 10, 130, 90), c.text);
        ASSERT_EQ(0u, b.SetIcon(IDI_RADIO_ON, 0));
        ASSERT_EQ(0u, b.SetAlign(c.align, FALSE));
        Paint(b);
        Capture shot(b);
        int checked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                DWORD p = px[(size_t)y * w + x];
                if ((p >> 24) != 0xFF) continue;
                ASSERT_EQ(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF), shot.At(c.x + x, c.y + y))
                    << x << "," << y;
                ++checked;
            }
        EXPECT_GT(checked, 300);
    }
}

// The hover ends, and the face shows its normal colour again, whenever the
// button loses the mouse: the cursor leaving, the focus going, a cancelled
// mode, its window deactivated, being disabled; an activation or enabling
// keeps it.
TEST_F(ButtonTest, HoverEndsWhenTheButtonLosesTheMouseAndOnlyThen)
{
    const struct {
        const char* what;
        UINT msg;
        WPARAM wParam;
        bool ends;
    } cases[] = {
        {"cursor leaves", WM_MOUSELEAVE, 0, true},
        {"focus goes", WM_KILLFOCUS, 0, true},
        {"mode cancelled", WM_CANCELMODE, 0, true},
        {"deactivated", WM_ACTIVATE, WA_INACTIVE, true},
        {"disabled", WM_ENABLE, FALSE, true},
        {"activated", WM_ACTIVATE, WA_ACTIVE, false},
        {"activated by a click", WM_ACTIVATE, WA_CLICKACTIVE, false},
        {"enabled", WM_ENABLE, TRUE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        COwnerDrawButton b;
        Make(b, 204, BS_PUSHBUTTON, CRect(20, 20, 100, 50));
        HoverOver(b, 40, 15);
        ASSERT_TRUE(b.IsHovered());
        Paint(b);
        ASSERT_EQ(kIn, Capture(b).At(40, 15));
        // The message is sent straight to the button, so the case tests only the button's own
        // handling of it.
        b.SendMessage(c.msg, c.wParam, 0);
        Paint(b);
        EXPECT_EQ(!c.ends, b.IsHovered() != FALSE);
        EXPECT_EQ(c.ends ? kOut : kIn, Capture(b).At(40, 15));
        // Hover and focus are reset before the next case builds its own button.
        b.CancelHover();
        elsewhere.SetFocus();
    }
}

// Buttons that show the same picture share it: one going away (or taking
// another picture) leaves the others' pictures whole.
TEST_F(ButtonTest, ButtonsShowingOnePictureKeepItWhenAnotherGoesOrChanges)
{
    int w = 0, h = 0;
    std::vector<DWORD> px = IconPixels(IDI_RADIO_ON, w, h);
    auto showsTheIcon = [&](COwnerDrawButton& b, const char* what) {
        Paint(b);
        Capture shot(b);
        int checked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                DWORD p = px[(size_t)y * w + x];
                if ((p >> 24) != 0xFF) continue;
                ASSERT_EQ(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF), shot.At(14 + x, 14 + y))
                    << what << " at " << x << "," << y;
                ++checked;
            }
        EXPECT_GT(checked, 300) << what;
    };
    COwnerDrawButton kept;
    Make(kept, 210, BS_PUSHBUTTON, CRect(10, 10, 70, 70));
    // Both buttons load the same icon, so a picture freed too early would show up when kept
    // paints.
    ASSERT_EQ(0u, kept.SetIcon(IDI_RADIO_ON, 0));
    {
        COwnerDrawButton gone;
        Make(gone, 211, BS_PUSHBUTTON, CRect(80, 10, 140, 70));
        ASSERT_EQ(0u, gone.SetIcon(IDI_RADIO_ON, 0));
        showsTheIcon(gone, "the second button");
        // The second button swaps in another icon and is then destroyed at the end of the scope,
        // so both kinds of release happen before kept paints again.
        ASSERT_EQ(0u, gone.SetIcon(IDI_RADIO_OFF, COwnerDrawButton::ICON_OUT_GREY));
    }
    showsTheIcon(kept, "after the second took another picture and went");
    // Setting the same icon a second time must still leave a whole picture.
    kept.SetIcon(IDI_RADIO_ON, 0);
    showsTheIcon(kept, "set again");
}

TEST_F(ButtonTest, BorderAndFaceOfEachStateFollowTheLinesAndColours)
{
    const COLORREF hi = GetSysColor(COLOR_3DHILIGHT), light = GetSysColor(COLOR_3DLIGHT),
                   dk = GetSysColor(COLOR_3DDKSHADOW), sh = GetSysColor(COLOR_3DSHADOW);
    enum State { Plain, Pressed, Hovered };
    struct Case {
        const char* name;
        BOOL flat;
        State state;
        // pixels at (x, y) of an 80 x 30 button; x or y of -1 means the last column or row
        struct Px { int x, y; COLORREF c; } px[8];
    } cases[] = {
        {"raised", FALSE, Plain,
         {{0, 15, hi}, {40, 0, hi}, {1, 15, light}, {40, 1, light}, {40, -1, dk}, {-1, 15, dk},
          {40, -2, sh}, {40, 15, kOut}}},
        {"raised_pressed", FALSE, Pressed,
         {{0, 15, sh}, {40, 0, sh}, {-1, 15, sh}, {40, -1, sh}, {1, 15, kIn}, {40, 15, kIn}, {2, 2, kIn}, {-2, 15, kIn}}},
        {"flat", TRUE, Plain,
         {{0, 15, kOut}, {40, 0, kOut}, {-1, 15, kOut}, {40, -1, kOut}, {40, 15, kOut}, {0, 0, kOut}, {-1, -1, kOut}, {1, 1, kOut}}},
        {"flat_hovered", TRUE, Hovered,
         {{0, 15, hi}, {40, 0, hi}, {-1, 15, sh}, {40, -1, sh}, {40, 15, kIn}, {1, 1, kIn}, {-2, -2, kIn}, {1, 15, kIn}}},
        {"flat_pressed", TRUE, Pressed,
         {{0, 15, sh}, {40, 0, sh}, {-1, 15, hi}, {40, -1, hi}, {40, 15, kIn}, {1, 1, kIn}, {-2, -2, kIn}, {1, 15, kIn}}},
    };
    for (const Case& c : cases) {
        COwnerDrawButton b;
        Make(b, 202, BS_PUSHBUTTON, CRect(20, 20, 100, 50));
        b.SetFlat(c.flat);
        if (c.state == Pressed)
            b.SendMessage(BM_SETSTATE, TRUE);
        if (c.state == Hovered) {
            HoverOver(b, 40, 15);
            ASSERT_TRUE(b.IsHovered()) << c.name;
        }
        Paint(b);
        Capture shot(b);
        shot.SavePng(std::string("button_") + c.name);
        for (const auto& p : c.px) {
            // Example: on an 80 x 30 button, x = -2 resolves to column 78 and y = -1 resolves to
            // row 29.
            int x = p.x < 0 ? shot.Width() + p.x : p.x, y = p.y < 0 ? shot.Height() + p.y : p.y;
            EXPECT_EQ(p.c, shot.At(x, y)) << c.name << " at " << x << "," << y << ": " << Rgb(shot.At(x, y));
        }
        if (c.state == Hovered) {
            // the cursor leaves: the border goes
            MoveMouseAway(b);
            EXPECT_FALSE(b.IsHovered());
            Paint(b);
            // The left column goes back to the out face, so the hover border is gone.
            EXPECT_EQ(kOut, Capture(b).At(0, 15));
        }
    }
}

TEST_F(ButtonTest, FocusedFlatButtonDrawsNoFocusRectangleUnlessFlatFocusIsSet)
{
    struct Case {
        BOOL flat, flatFocus;
        bool rect;
        const char* name;
    } cases[] = { {TRUE, FALSE, false, "flat"}, {TRUE, TRUE, true, "flat_with_flat_focus"},
                  {FALSE, FALSE, true, "raised"} };
    for (const Case& c : cases) {
        COwnerDrawButton b;
        Make(b, 203, BS_PUSHBUTTON, CRect(20, 60, 120, 100));
        b.SetFlat(c.flat);
        b.DrawFlatFocus(c.flatFocus);
        b.SetFocus();
        Paint(b);
        Capture shot(b);
        shot.SavePng(std::string("button_focused_") + c.name);
        // the focus rectangle's top line runs 3 pixels in (4 on a raised button, inside its black frame)
        int inset = c.flat ? 3 : 4;
        COLORREF face = kFocus;
        int dotted = 0;
        // The loop stays one pixel inside the rectangle's corners and counts the pixels along the
        // focus row that differ from the focus face. A dotted focus line yields well over 20 of
        // them.
        for (int x = inset + 1; x < shot.Width() - inset - 1; ++x)
            dotted += shot.At(x, inset) != face;
        if (c.rect)
            EXPECT_GT(dotted, 20) << c.name;
        else
            EXPECT_EQ(0, dotted) << c.name;
        elsewhere.SetFocus();
    }
}

TEST_F(ButtonTest, RadioClickUnchecksEveryOtherButtonOfItsGroupInBothDirections)
{
    COwnerDrawButton r[4], outside;
    Make(r[0], 301, BS_RADIOBUTTON | WS_GROUP, CRect(10, 10, 110, 34), "first");
    Make(r[1], 302, BS_RADIOBUTTON, CRect(10, 40, 110, 64), "second");
    Make(r[2], 303, BS_AUTORADIOBUTTON, CRect(10, 70, 110, 94), "third");
    Make(r[3], 304, BS_RADIOBUTTON, CRect(10, 100, 110, 124), "fourth");
    // The WS_GROUP on this button ends the first group, so the four buttons above it form one
    // group and this one stands alone.
    Make(outside, 305, BS_RADIOBUTTON | WS_GROUP, CRect(10, 140, 110, 164), "other group");
    outside.SetCheck(TRUE);
    EXPECT_EQ(BST_CHECKED, outside.SendMessage(BM_GETCHECK));
    // The order clicks both down and up the group, so buttons before and after the clicked one are
    // both checked to be cleared. Plain and auto radio styles are mixed in the group, and each
    // click must leave exactly one checked.
    const int order[] = {0, 3, 1, 2, 0, 2};
    for (int clicked : order) {
        r[clicked].SendMessage(BM_CLICK);
        PumpPending();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(i == clicked ? BST_CHECKED : BST_UNCHECKED, (int)r[i].SendMessage(BM_GETCHECK))
                << "after clicking " << clicked << ", button " << i;
        EXPECT_EQ(BST_CHECKED, outside.SendMessage(BM_GETCHECK));
        // The click also moves the focus to the clicked radio.
        EXPECT_EQ((HWND)r[clicked], GetFocus());
    }
    // DLGC_RADIOBUTTON makes the dialog manager treat the button as a radio button when it moves
    // through a group.
    EXPECT_TRUE(r[0].SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON);
    Screenshot(host, "button_radio_group");
}

TEST_F(ButtonTest, CheckModeTogglesAndPushButtonsHaveNoCheckState)
{
    COwnerDrawButton check, push;
    Make(check, 310, BS_CHECKBOX, CRect(10, 10, 110, 34), "check");
    Make(push, 311, BS_PUSHBUTTON, CRect(10, 40, 110, 64), "push");
    EXPECT_EQ(BST_UNCHECKED, check.SendMessage(BM_GETCHECK));
    check.SendMessage(BM_CLICK);
    EXPECT_EQ(BST_CHECKED, check.SendMessage(BM_GETCHECK));
    Paint(check);
    Capture(check).SavePng("button_check_checked");
    // drawn pressed: the face of the "in" colour
    EXPECT_EQ(kIn, Capture(check).At(50, 2));
    check.SendMessage(BM_CLICK);
    EXPECT_EQ(BST_UNCHECKED, check.SendMessage(BM_GETCHECK));
    // The indeterminate state still reads as checked through GetCheck.
    check.SendMessage(BM_SETCHECK, BST_INDETERMINATE);
    EXPECT_TRUE(check.GetCheck());
    push.SendMessage(BM_SETCHECK, BST_CHECKED);
    // A push button keeps no check state: both ways of setting it leave BM_GETCHECK at 0.
    EXPECT_EQ(0, push.SendMessage(BM_GETCHECK));
    push.SetCheck(TRUE);
    EXPECT_FALSE(push.GetCheck());
    // The subclassed button keeps BS_OWNERDRAW whatever its button style is.
    EXPECT_TRUE(push.GetStyle() & BS_OWNERDRAW);
}

TEST_F(ButtonTest, EveryClickCountsAndADoubleClickIsASecondClick)
{
    COwnerDrawButton b;
    Make(b, 320, BS_PUSHBUTTON, CRect(10, 10, 110, 40), "twice");
    // g_bButtonClicked is a global flag; it is cleared before the clicks and again at the end so
    // that no other test sees it set.
    g_bButtonClicked = FALSE;
    LPARAM at = MAKELPARAM(20, 10);
    // Posting puts the four messages in the queue in order, so the double click arrives after the
    // first click has been handled.
    b.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    b.PostMessage(WM_LBUTTONUP, 0, at);
    b.PostMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    b.PostMessage(WM_LBUTTONUP, 0, at);
    // Posted: the second click is there once the double click is handled.
    EXPECT_TRUE(PumpUntil([&] { return Clicks(320) >= 2; }, 20000));
    EXPECT_EQ(2, Clicks(320));
    for (auto& c : host.commands)
        EXPECT_NE((UINT)BN_DOUBLECLICKED, c.second);
    EXPECT_TRUE(g_bButtonClicked);
    g_bButtonClicked = FALSE;
}

TEST_F(ButtonTest, DefaultButtonStateFollowsTheDialogManager)
{
    COwnerDrawButton def, other;
    Make(def, 330, BS_DEFPUSHBUTTON, CRect(10, 10, 110, 40), "default");
    Make(other, 331, BS_PUSHBUTTON, CRect(10, 50, 110, 80), "other");
    def.SetFlat(FALSE);
    EXPECT_EQ((LRESULT)DLGC_DEFPUSHBUTTON, def.SendMessage(WM_GETDLGCODE) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
    EXPECT_EQ((LRESULT)DLGC_UNDEFPUSHBUTTON,
              other.SendMessage(WM_GETDLGCODE) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
    Paint(def);
    EXPECT_EQ(RGB(0, 0, 0), Capture(def).At(50, 0));   // the default button's black frame
    // BM_SETSTYLE with a plain push style, as the dialog manager sends when the default moves,
    // must keep BS_OWNERDRAW and drop the default state.
    def.SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_TRUE(def.GetStyle() & BS_OWNERDRAW);
    EXPECT_EQ((LRESULT)DLGC_UNDEFPUSHBUTTON, def.SendMessage(WM_GETDLGCODE) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
    Paint(def);
    // Without the default frame, the top row is the highlight line of the raised border.
    EXPECT_EQ(GetSysColor(COLOR_3DHILIGHT), Capture(def).At(50, 0));
}

TEST_F(ButtonTest, DisabledCaptionIsEmbossedAndTheFocusMovesOn)
{
    COwnerDrawButton b, next;
    Make(b, 350, BS_PUSHBUTTON, CRect(10, 10, 130, 40), "Disabled");
    Make(next, 351, BS_PUSHBUTTON, CRect(10, 50, 130, 80), "Next");
    b.SetFocus();
    b.EnableWindow(FALSE);
    // Disabling the focused button moves the focus on to the next tab stop.
    EXPECT_EQ((HWND)next, GetFocus());
    Paint(b);
    Capture shot(b);
    shot.SavePng("button_disabled");
    const COLORREF hi = GetSysColor(COLOR_3DHILIGHT), sh = GetSysColor(COLOR_3DSHADOW);
    int shadow = 0, lit = 0;
    // Each shadow pixel at least 3 pixels inside the edges must have a highlight or shadow pixel
    // one step right and down, as the embossed caption is drawn twice with that offset.
    for (int y = 0; y + 1 < shot.Height(); ++y)
        for (int x = 0; x + 1 < shot.Width(); ++x)
            if (shot.At(x, y) == sh && x > 2 && y > 2 && x < shot.Width() - 3 && y < shot.Height() - 3) {
                ++shadow;
                lit += shot.At(x + 1, y + 1) == hi || shot.At(x + 1, y + 1) == sh;
            }
    EXPECT_GT(shadow, 20);
    EXPECT_EQ(shadow, lit);
}

// The tooltip window comes with the mouse, carrying the text given before.
TEST_F(ButtonTest, TooltipCarriesTheTextOverTheWholeButton)
{
    COwnerDrawButton b;
    Make(b, 360, BS_PUSHBUTTON, CRect(10, 10, 40, 40));
    // The search walks every top-level window of this thread and keeps the last one whose class is
    // the common-controls tooltip class.
    auto findTip = [] {
        HWND tip = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM p) -> BOOL {
            char cls[64] = "";
            GetClassNameA(w, cls, sizeof(cls));
            if (lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0) *(HWND*)p = w;
            return TRUE;
        }, (LPARAM)&tip);
        return tip;
    };
    EXPECT_EQ(0u, b.SetTooltipText("Radio on / off"));
    // No tooltip window exists until the first mouse move reaches the button.
    EXPECT_EQ(nullptr, findTip()) << "no tooltip window before the mouse comes";
    b.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    HWND tip = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (tip = findTip()) != nullptr; }, 20000)) << "no tooltip window";
    EXPECT_EQ(1, SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0));
    EXPECT_EQ(400, SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0)) << "long texts wrap at 400 pixels";
    char text[128] = "";
    TOOLINFOA ti = {sizeof(ti)};
    ti.hwnd = b;
    // Tool id 1 on the button's window is the tool that the lookups below query.
    ti.uId = 1;
    ti.lpszText = text;
    SendMessageA(tip, TTM_GETTEXTA, sizeof(text), (LPARAM)&ti);
    EXPECT_STREQ("Radio on / off", text);
    ASSERT_TRUE(SendMessageA(tip, TTM_GETTOOLINFOA, 0, (LPARAM)&ti));
    // The tool covers the whole 30 x 30 client area of the button.
    EXPECT_EQ(CRect(0, 0, 30, 30), CRect(ti.rect));
    b.SetTooltipText("About");
    SendMessageA(tip, TTM_GETTEXTA, sizeof(text), (LPARAM)&ti);
    EXPECT_STREQ("About", text);
    // Changing the text updates the existing tool; no second tool is added.
    EXPECT_EQ(1, SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0));
}

// Drives the popup menu of this process from another thread, as a user would.
struct MenuDriver {
    std::atomic<bool> shown{false};
    std::thread thread;
    explicit MenuDriver(std::vector<WPARAM> keys, const char* shotName)
    {
        thread = std::thread([this, keys, shotName] {
            HWND menu = nullptr;
            // The driver polls for up to 30 seconds for a visible window of the system popup-menu
            // class that belongs to this process.
            for (DWORD start = GetTickCount(); !menu && GetTickCount() - start < 30000;) {
                for (HWND w = FindWindowA("#32768", nullptr); w; w = FindWindowExA(nullptr, w, "#32768", nullptr)) {
                    DWORD pid = 0;
                    GetWindowThreadProcessId(w, &pid);
                    if (pid == GetCurrentProcessId() && IsWindowVisible(w)) menu = w;
                }
                if (!menu) Sleep(10);
            }
            // If no menu appears, shown stays false and the test's wait fails on it.
            if (!menu) return;
            shown = true;
            // Each key is followed until the highlight has moved, so that the
            // picture shows the item the keys chose however slow the machine.
            auto hilited = [menu] {
                // MN_GETHMENU returns the menu that the popup window shows; the highlighted item
                // is found from its item states.
                HMENU m = (HMENU)SendMessageA(menu, MN_GETHMENU, 0, 0);
                for (int i = 0, n = m ? GetMenuItemCount(m) : 0; i < n; ++i)
                    if (GetMenuState(m, (UINT)i, MF_BYPOSITION) & MF_HILITE) return i;
                return -1;
            };
            for (WPARAM k : keys) {
                const int before = hilited();
                PostMessageA(menu, WM_KEYDOWN, k, 0);
                // Each key waits up to 10 seconds for the highlight to move before the next key is
                // sent.
                for (DWORD start = GetTickCount(); hilited() == before && GetTickCount() - start < 10000;) Sleep(5);
                // The menu's loop answers this only once it is done with the
                // key, drawing the new highlight included.
                SendMessageTimeoutA(menu, WM_NULL, 0, 0, SMTO_NORMAL, 10000, nullptr);
            }
            if (shotName) Capture(menu).SavePng(shotName);
            // Enter chooses the highlighted item and ends the menu's loop.
            PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
        });
    }
    // The destructor waits for the thread, so leaving the driver's scope means that the thread has
    // finished with the menu.
    ~MenuDriver() { thread.join(); }
};

TEST_F(ButtonTest, DropDownMenuSendsTheChosenCommandToItsOwner)
{
    for (BOOL xp : {TRUE, FALSE}) {
        COwnerDrawButton b;
        Make(b, 340, BS_PUSHBUTTON, CRect(10, 10, 130, 40), "Method");
        // The menu is built once with each XP flag value, with a 16 x 16 toolbar image and the
        // colour passed last, so each of the two drawings gets its own capture.
        ASSERT_EQ(0u, b.SetMenu(IDM_TEST_DROPDOWN, host, xp, IDR_TOOLBAR_TTLS, 16, 16, RGB(255, 0, 255)));
        // The callback should reach the host as message WM_APP + 7, carrying 77.
        b.SetMenuCallback(host, WM_APP + 7, 77);
        host.commands.clear();
        host.appMessages.clear();
        // The chosen command is posted once the menu's loop has returned.
        auto chosen = [&] {
            for (auto& c : host.commands)
                if (c.first == ID_TTLS_MSCHAP && c.second == 0) return true;
            return false;
        };
        {
            MenuDriver driver({VK_DOWN, VK_DOWN}, xp ? "menu_dropdown_xp" : "menu_dropdown_classic");
            b.PostMessage(BM_CLICK);
            // Both conditions are needed: the menu was found and driven, and the chosen command
            // has reached the host.
            EXPECT_TRUE(PumpUntil([&] { return driver.shown && chosen(); }, 30000)) << (xp ? "xp" : "classic");
        }
        // The button click itself is reported once, apart from the menu command.
        EXPECT_EQ(1, Clicks(340));
        EXPECT_TRUE(chosen()) << (xp ? "xp" : "classic");
        ASSERT_EQ(1u, host.appMessages.size());
        EXPECT_EQ((UINT)(WM_APP + 7), host.appMessages[0].message);
        // The callback's wParam is the first submenu of the button's menu, and its lParam is the
        // value given to SetMenuCallback.
        EXPECT_EQ((WPARAM)GetSubMenu(b.GetMenu(), 0), host.appMessages[0].wParam);
        EXPECT_EQ(77, host.appMessages[0].lParam);
    }
}

} // namespace
