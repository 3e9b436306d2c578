// The gradient progress bar: its text, colours, snake, range rules and
// messages, on real controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Host.h"
#include "Pixels.h"
#include "widgets/GradientProgressCtrl.h"

namespace {

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGrey = RGB(192, 192, 192);

// Reads the text through WM_GETTEXT into a 256-byte buffer and checks that WM_GETTEXTLENGTH
// reports the same length, so every text check in this file also checks that the two messages
// agree.
std::string TextOf(HWND w)
{
    char buf[256] = "";
    SendMessageA(w, WM_GETTEXT, sizeof(buf), (LPARAM)buf);
    EXPECT_EQ((LRESULT)strlen(buf), SendMessageA(w, WM_GETTEXTLENGTH, 0, 0));
    return buf;
}

// One CGradientProgressCtrl member is reused: each test creates the window with Make and destroys
// it before the next Make, since a window cannot be created twice on the same object.
class ProgressBar : public ::testing::Test {
protected:
    // The host window is shared by all tests, and SetUp returns it to a known state through
    // ResetHost.
    CTestHost& host = SharedHost();
    CGradientProgressCtrl bar;
    CFont font;

    void SetUp() override { ResetHost(host); }
    // Creates the bar as child id 100 of the host, 200 by 30 pixels unless told otherwise, and
    // builds a 20-pixel bold non-antialiased font that tests may give it; without antialiasing the
    // glyph pixels keep exact colours, so counts of pure white or black mean something.
    void Make(DWORD style, CRect where = CRect(10, 10, 210, 40))
    {
        ASSERT_TRUE(bar.Create(WS_VISIBLE | style, where, &host, 100));
        font.CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Tahoma");
    }
    // Invalidates the whole bar without erasing it first, then captures its pixels, so each check
    // sees the bar as its current state paints it.
    Shot Show()
    {
        bar.Invalidate(FALSE);
        return CaptureNow(bar.m_hWnd);
    }
};

TEST_F(ProgressBar, TheTextShowsThePercentagePositionOrTheCallersFormat)
{
    // Worked values: 33 of 0..200 is 16.5 percent and shows as "16%", a fraction dropped; 150 in
    // 100..300 is (150-100)/(300-100) = 25%; the position style shows the raw 33. In the format
    // cases only %d is converted, a width such as %5d pads to "    5", %% gives one percent sign,
    // and a run of flags or width too long for the format is left as written.
    struct Case {
        const char* what;
        DWORD style;
        int lower, upper, pos;
        const char* setText;
        DWORD textStyle;
        const char* shown;
    } cases[] = {
        {"percent", PBS_GRAD_PERCENT, 0, 200, 33, nullptr, 0, "16%"},
        {"percent of an offset range", PBS_GRAD_PERCENT, 100, 300, 150, nullptr, 0, "25%"},
        {"position", PBS_GRAD_POSITION, 0, 200, 33, nullptr, 0, "33"},
        {"no text", 0, 0, 100, 50, nullptr, 0, ""},
        {"a page's percent format", 0, 0, 100, 70, "Signal %d%%", 0x100, "Signal 70%"},
        {"caller's text", 0, 0, 100, 70, "Scanning", 0x300, "Scanning"},
        {"an empty text clears the mode", PBS_GRAD_PERCENT, 0, 100, 70, "", 0x100, ""},
        {"a zero style clears the text", PBS_GRAD_PERCENT, 0, 100, 70, "x %d", 0, ""},
        {"only %d is a conversion", 0, 0, 100, 5, "%s %n %x %5d%%", 0x100, "%s %n %x     5%"},
        {"flags and width are bounded", 0, 0, 100, 5, "%--------------------d|%0000000000000000000009d", 0x100,
         "%--------------------d|%0000000000000000000009d"},
    };
    // Each case builds its own window, sets range before position so the position is clamped to
    // the case's range, and destroys the window at the end.
    for (const Case& c : cases) {
        Make(c.style);
        bar.SetRange(c.lower, c.upper);
        bar.SetPos(c.pos);
        // A null text leaves the text the style alone produces; a case with text passes its text
        // style word unchanged to SetText.
        if (c.setText) bar.SetText(c.setText, c.textStyle);
        EXPECT_EQ(c.shown, TextOf(bar.m_hWnd)) << c.what;
        // The tooltip string must match WM_GETTEXT exactly, so both are expected to come from the
        // same formatting.
        EXPECT_EQ(c.shown, std::string(bar.m_strToolTip)) << c.what << ": the tooltip follows";
        bar.DestroyWindow();
    }

    // WM_SETTEXT stores a format for the mode in force
    Make(PBS_GRAD_POSITION);
    bar.SetPos(42);
    // In position mode the string sent by WM_SETTEXT becomes the format for the position, so 42
    // shows as "Channel 42"; the message returns nonzero.
    EXPECT_TRUE(bar.SendMessage(WM_SETTEXT, 0, (LPARAM)"Channel %d"));
    EXPECT_EQ("Channel 42", TextOf(bar.m_hWnd));
    // A 5-byte buffer holds four characters and the terminator, so WM_GETTEXT must cut "Channel
    // 42" to "Chan" and not write past the buffer.
    char small[5] = "";
    bar.SendMessage(WM_GETTEXT, sizeof(small), (LPARAM)small);
    EXPECT_STREQ("Chan", small);
    bar.DestroyWindow();
}

TEST_F(ProgressBar, RangeAndPositionRulesAndTheMessagesResults)
{
    Make(0);
    // The ends are given high first; the checks below show they are kept ordered, low 0 and high
    // 100.
    bar.SetRange(100, 0);
    PBRANGE range = {};
    // With wParam TRUE the message returns the low end and fills the PBRANGE; with FALSE it
    // returns the high end.
    EXPECT_EQ(0, bar.SendMessage(PBM_GETRANGE, TRUE, (LPARAM)&range));
    EXPECT_EQ(100, bar.SendMessage(PBM_GETRANGE, FALSE, 0));
    EXPECT_EQ(0, range.iLow);
    EXPECT_EQ(100, range.iHigh);

    bar.SetPos(20);
    // SetPos returns the previous position (20), and 150 above the range is clamped to the high
    // end 100.
    EXPECT_EQ(20, bar.SetPos(150)) << "the old position";
    EXPECT_EQ(100, bar.SendMessage(PBM_GETPOS));
    // PBM_SETPOS returns the old 100, and -5 below the range is clamped to the low end 0.
    EXPECT_EQ(100, bar.SendMessage(PBM_SETPOS, (WPARAM)-5));
    EXPECT_EQ(0, bar.GetPos());

    // PBM_SETRANGE takes 16-bit ends packed in lParam and returns the old range packed as
    // MAKELONG(low, high); the position 0 lies below the new low end 10 and is moved up to it.
    EXPECT_EQ(MAKELONG(0, 100), bar.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(10, 60)));
    EXPECT_EQ(10, bar.GetPos()) << "re-applied within the new range";
    // PBM_SETRANGE32 takes the ends as two full-width values, so a negative low end of -50 is
    // kept; it returns the previous range 10..60 packed the same way.
    EXPECT_EQ(MAKELONG(10, 60), bar.SendMessage(PBM_SETRANGE32, (WPARAM)-50, 50));
    EXPECT_EQ(-50, bar.SendMessage(PBM_GETRANGE, TRUE, 0));

    // Setting the step to 7 returns the old step, 10 on a fresh bar.
    EXPECT_EQ(10, bar.SendMessage(PBM_SETSTEP, 7));
    // PBM_STEPIT returns the old position 10 and moves it by 7 to 17.
    EXPECT_EQ(10, bar.SendMessage(PBM_STEPIT));
    EXPECT_EQ(17, bar.GetPos());
    // PBM_DELTAPOS returns the old 17; 17 - 200 = -183 lies below the range and is clamped to -50.
    EXPECT_EQ(17, bar.SendMessage(PBM_DELTAPOS, (WPARAM)-200));
    EXPECT_EQ(-50, bar.GetPos());
    bar.SendMessage(WM_TIMER, PBT_GRAD_STEP);
    EXPECT_EQ(-43, bar.GetPos()) << "timer 11 steps the bar";

    // Both colour setters return the colour they replace, CLR_DEFAULT on a bar that has not set
    // one yet.
    EXPECT_EQ((LRESULT)CLR_DEFAULT, bar.SendMessage(PBM_SETBARCOLOR, 0, kRed));
    EXPECT_EQ((LRESULT)CLR_DEFAULT, bar.SendMessage(PBM_SETBKCOLOR, 0, kGrey));
    // WM_GETFONT returns 0 until WM_SETFONT has given the bar a font, then returns that same
    // handle.
    EXPECT_EQ(0, bar.SendMessage(WM_GETFONT));
    bar.SendMessage(WM_SETFONT, (WPARAM)(HFONT)font, FALSE);
    EXPECT_EQ((LRESULT)(HFONT)font, bar.SendMessage(WM_GETFONT));
    // A nonzero return tells the system the background is dealt with, so the bar is left to cover
    // its whole area when it paints.
    EXPECT_TRUE(bar.SendMessage(WM_ERASEBKGND, (WPARAM)GetDC(nullptr))) << "no erase";

    // an empty range draws nothing and shows 0 %
    bar.SetRange(5, 5);
    // Adding the percent style recomputes the text; with low equal to high the percentage comes
    // out as 0 instead of a division by zero.
    bar.ModifyStyle(0, PBS_GRAD_PERCENT);
    EXPECT_EQ("0%", TextOf(bar.m_hWnd));
    Shot s = Show();
    // The bar colour is still red from above, so no red in the row shows that an empty range draws
    // no fill.
    EXPECT_EQ(0, s.CountInRow(5, 0, s.w, kRed));
    bar.DestroyWindow();
}

TEST_F(ProgressBar, BarColoursGradientsAndDirections)
{
    Make(0);
    bar.SendMessage(PBM_SETBKCOLOR, 0, kGrey);
    bar.SendMessage(PBM_SETBARCOLOR, 0, kRed);
    bar.SetPos(50);
    Shot s = Show();
    // Position 50 of 0..100 fills exactly half the 200-pixel width, pixels 0 to 99, with no
    // blending at the edge.
    EXPECT_EQ(100, s.CountInRow(15, 0, 100, kRed)) << "one colour: a solid bar";
    EXPECT_EQ(100, s.CountInRow(15, 100, 200, kGrey));

    // red to blue squeezed into the filled part
    bar.SendMessage(PBM_SETBARCOLOR, kBlue, kRed);
    s = Show();
    EXPECT_EQ(kRed, s.At(0, 15));
    // The last filled pixel only comes close to pure blue, since the gradient steps across the
    // fill rather than reaching its end colour exactly.
    EXPECT_GT(GetBValue(s.At(99, 15)), 240);
    EXPECT_EQ(kGrey, s.At(100, 15));
    // laid over the whole control, the filled half ends in the middle colour
    bar.ModifyStyle(0, PBS_GRAD_FIXED);
    s = Show();
    EXPECT_EQ(kRed, s.At(0, 15));
    EXPECT_NEAR(128, GetBValue(s.At(99, 15)), 3);
    EXPECT_NEAR(128, GetRValue(s.At(99, 15)), 3);
    SaveShot(bar.m_hWnd, "progress_fixed_gradient_half");

    // the phase scrolls the fixed gradient along the bar, wrapping round
    bar.SetPos(100);
    // Each PBT_GRAD_ANIMATE tick adds m_nAnimStep to m_nPhase, so five ticks of 10 give 50.
    bar.m_nAnimStep = 10;
    for (int i = 0; i < 5; ++i) bar.SendMessage(WM_TIMER, PBT_GRAD_ANIMATE);
    EXPECT_EQ(50, bar.m_nPhase);
    s = Show();
    // A phase of 50 in a range of 100 is half of 200 pixels, so the red start of the gradient
    // moves to pixel 100 and the gradient's second half fills pixels 0 to 99.
    EXPECT_EQ(kRed, s.At(100, 15)) << "the gradient starts half a bar further on";
    EXPECT_NEAR(128, GetRValue(s.At(0, 15)), 3) << "its second half wraps to the start";
    for (int i = 0; i < 5; ++i) bar.SendMessage(WM_TIMER, PBT_GRAD_ANIMATE);
    // Five more ticks bring the phase to 100, which wraps to 0 because it is taken modulo the
    // range.
    EXPECT_EQ(0, bar.m_nPhase) << "modulo the range";

    // reversed: fills from the right
    bar.m_nPhase = 0;
    bar.ModifyStyle(PBS_GRAD_FIXED, PBS_GRAD_REVERSE);
    // Position 25 of 100 fills 50 pixels counted from the right edge: pixels 150 to 199, with 149
    // still background.
    bar.SetPos(25);
    s = Show();
    EXPECT_EQ(kRed, s.At(199, 15));
    EXPECT_EQ(kGrey, s.At(149, 15));
    // The pixel is only checked for not being background, since the gradient changes colour along
    // the fill.
    EXPECT_NE(kGrey, s.At(150, 15));
    bar.DestroyWindow();

    // vertical: from the bottom, or from the top when reversed
    for (bool reverse : {false, true}) {
        // A 30 by 100 bar: position 30 fills 30 rows, counted from the bottom, or from the top
        // with PBS_GRAD_REVERSE.
        Make(PBS_GRAD_VERTICAL | (reverse ? PBS_GRAD_REVERSE : 0), CRect(10, 10, 40, 110));
        bar.SendMessage(PBM_SETBKCOLOR, 0, kGrey);
        bar.SendMessage(PBM_SETBARCOLOR, 0, kBlue);
        bar.SetPos(30);
        s = Show();
        int filled = 0;
        // Counts blue pixels down column 15, the middle of the 30-pixel width.
        for (int y = 0; y < 100; ++y) filled += s.At(15, y) == kBlue;
        EXPECT_EQ(30, filled);
        EXPECT_EQ(kBlue, s.At(15, reverse ? 0 : 99));
        EXPECT_EQ(kGrey, s.At(15, reverse ? 99 : 0));
        bar.DestroyWindow();
    }
}

TEST_F(ProgressBar, TheTextChangesColourWhereItCrossesTheBarsEnd)
{
    Make(PBS_GRAD_PERCENT);
    bar.SendMessage(WM_SETFONT, (WPARAM)(HFONT)font, FALSE);
    bar.SendMessage(PBM_SETBKCOLOR, 0, kGrey);
    // Navy bar with white text over it and black over the grey background; at 50 the bar ends at x
    // = 100, so the left half may hold only white text pixels and the right half only black.
    bar.SendMessage(PBM_SETBARCOLOR, 0, RGB(0, 0, 128));
    bar.m_crTextOverBar = RGB(255, 255, 255);
    bar.m_crTextOverBackground = RGB(0, 0, 0);
    bar.SetPos(50);
    Shot s = Show();
    // Rectangles covering the bar's two halves over its full 30-pixel height.
    CRect left(0, 0, 100, 30), right(100, 0, 200, 30);
    EXPECT_GT(s.CountInRect(left, RGB(255, 255, 255)), 10);
    EXPECT_EQ(0, s.CountInRect(left, RGB(0, 0, 0)));
    EXPECT_GT(s.CountInRect(right, RGB(0, 0, 0)), 10);
    EXPECT_EQ(0, s.CountInRect(right, RGB(255, 255, 255)));
    SaveShot(bar.m_hWnd, "progress_text_crossing");

    // aligned to the bar's end: the text ends where the bar does
    bar.ModifyStyle(PBS_GRAD_TEXT_ALIGN, PBS_GRAD_TEXT_AT_END | PBS_GRAD_TEXT_RIGHT);
    s = Show();
    EXPECT_GT(s.CountInRect(CRect(60, 0, 100, 30), RGB(255, 255, 255)), 10);
    EXPECT_EQ(0, s.CountInRect(right, RGB(0, 0, 0)));
    bar.DestroyWindow();
}

// The text stands where its alignment bits put it: the same ink, moved by
// what is left of the bar beside and below the text.
TEST_F(ProgressBar, TheTextStandsWhereItsAlignmentBitsPutIt)
{
    // A 200 by 60 bar, leaving room for the text to move both across and down.
    Make(PBS_GRAD_PERCENT, CRect(10, 10, 210, 70));
    bar.SendMessage(WM_SETFONT, (WPARAM)(HFONT)font, FALSE);
    bar.SendMessage(PBM_SETBKCOLOR, 0, kGrey);
    bar.m_crTextOverBackground = RGB(0, 0, 0);
    // At position 0 nothing is filled, so all text is black on grey and its ink can be found by
    // colour alone.
    bar.SetPos(0);
    SIZE text = {};
    HDC dc = GetDC(bar.m_hWnd);
    HGDIOBJ old = SelectObject(dc, (HFONT)font);
    // Measures "0%" in the bar's own font on the bar's own DC, so the spare room is what the bar
    // itself has to share out.
    GetTextExtentPoint32A(dc, "0%", 2, &text);
    SelectObject(dc, old);
    ReleaseDC(bar.m_hWnd, dc);
    // The rectangle of the text's ink: left, top, right, bottom.
    auto ink = [&](DWORD align) {
        bar.ModifyStyle(PBS_GRAD_TEXT_ALIGN, align);
        Shot s = Show();
        std::vector<int> box = { s.w, s.h, -1, -1 };
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                if (s.At(x, y) == RGB(0, 0, 0))
                    box = { std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y) };
        return box;
    };
    // 200 and 60 are the client width and height; for a text 40 by 24, say, spareX is 160 and
    // spareY 36, and centring moves the ink 80 right and 18 down.
    const int spareX = 200 - text.cx, spareY = 60 - text.cy;
    const std::vector<int> topLeft = ink(PBS_GRAD_TEXT_LEFT | PBS_GRAD_TEXT_TOP);
    // Checks that the top-left ink was found before other boxes are compared against it.
    ASSERT_GT(topLeft[2], topLeft[0]);
    // Centring needs no bits at all, and setting both opposite bits through PBS_GRAD_TEXT_ALIGN is
    // expected to give the same centred place.
    const struct {
        const char* what;
        DWORD align;
        int dx, dy;
    } cases[] = {
        {"right and bottom", PBS_GRAD_TEXT_RIGHT | PBS_GRAD_TEXT_BOTTOM, spareX, spareY},
        {"left and bottom", PBS_GRAD_TEXT_LEFT | PBS_GRAD_TEXT_BOTTOM, 0, spareY},
        {"right and top", PBS_GRAD_TEXT_RIGHT | PBS_GRAD_TEXT_TOP, spareX, 0},
        {"centred", 0, spareX / 2, spareY / 2},
        {"opposite bits cancel", PBS_GRAD_TEXT_ALIGN, spareX / 2, spareY / 2},
    };
    for (const auto& c : cases) {
        // The glyphs stay the same, so each box must be the top-left box shifted by the case's
        // offsets, with no change in size.
        const std::vector<int> want = { topLeft[0] + c.dx, topLeft[1] + c.dy, topLeft[2] + c.dx, topLeft[3] + c.dy };
        EXPECT_EQ(want, ink(c.align)) << c.what;
    }
    SaveShot(bar.m_hWnd, "progress_text_bottom_right");
    bar.DestroyWindow();
}

TEST_F(ProgressBar, TheSnakeMovesAlongAndComesBackReversed)
{
    Make(PBS_GRAD_SNAKE);
    bar.SendMessage(PBM_SETBKCOLOR, 0, kGrey);
    bar.SendMessage(PBM_SETBARCOLOR, 0, kBlue);
    // Positions are in the default 0..100 range, so a 200-pixel bar draws 2 pixels per unit; the
    // tail trails the position by m_nSnakeLength, 50 - 40 = 10, so the snake covers pixels 20 to
    // 100.
    EXPECT_EQ(40, bar.m_nSnakeLength);
    // (position, tail, first and last blue pixel of the 200-pixel bar) after each step of 10
    struct Step { int pos, tail, from, to; bool reversed; } steps[] = {
        {10, 0, 0, 20, false},    {20, 0, 0, 40, false},    {50, 10, 20, 100, false},
        {100, 60, 120, 200, false}, {110, 70, 140, 200, false}, {140, 100, -1, -1, false},
        {10, 0, 180, 200, true},  {20, 0, 160, 200, true},
    };
    // Stepping goes past the upper end: at 110 the tail 70 starts at pixel 140 and the head is
    // clipped at 200; at 140 the tail reaches 100 and nothing is blue; the next run starts at the
    // low end with PBS_GRAD_REVERSE turned on, and 10 then fills pixels 180 to 200.
    int done = 0;
    for (const Step& st : steps) {
        // The shared count caps the whole run at 100 steps, so a bar that never reaches a position
        // fails its checks rather than stepping forever.
        while (bar.GetPos() != st.pos && done < 100) {
            bar.StepIt();
            ++done;
            if (bar.GetPos() == st.pos) break;
        }
        EXPECT_EQ(st.pos, bar.GetPos());
        EXPECT_EQ(st.tail, bar.m_nTail) << "position " << st.pos;
        EXPECT_EQ(st.reversed, (bar.GetStyle() & PBS_GRAD_REVERSE) != 0) << "position " << st.pos;
        Shot s = Show();
        int first = -1, last = -1;
        for (int x = 0; x < 200; ++x)
            if (s.At(x, 15) == kBlue) { if (first < 0) first = x; last = x + 1; }
        EXPECT_EQ(st.from, first) << "position " << st.pos;
        EXPECT_EQ(st.to, last) << "position " << st.pos;
        if (st.pos == 50 && !st.reversed) SaveShot(bar.m_hWnd, "progress_snake");
    }
    bar.DestroyWindow();
}

// Every channel of a gradient band steps on its own, rising, falling or
// staying: over 255 pixels a change of 255 is one step a pixel.
TEST(GradientFill, EachColourChannelFollowsItsOwnRamp)
{
    struct Case {
        const char* what;
        COLORREF from, to;
        int dr, dg, db;        // the step of each channel per pixel: +1, -1 or 0
    } cases[] = {
        {"red rises, green falls, blue stays", RGB(0, 255, 100), RGB(255, 0, 100), 1, -1, 0},
        {"green rises, blue falls, red stays", RGB(100, 0, 255), RGB(100, 255, 0), 0, 1, -1},
        {"blue rises, red falls, green stays", RGB(255, 100, 0), RGB(0, 100, 255), -1, 0, 1},
        {"only red changes", RGB(255, 30, 60), RGB(0, 30, 60), -1, 0, 0},
        {"only green changes", RGB(30, 0, 60), RGB(30, 255, 60), 0, 1, 0},
        {"only blue changes", RGB(30, 60, 0), RGB(30, 60, 255), 0, 0, 1},
    };
    HDC screen = GetDC(nullptr);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = 255;
    // A negative height makes the DIB top-down, so bits[y * 255 + x] is pixel (x, y), and a 32-bit
    // pixel needs no row padding.
    bi.bmiHeader.biHeight = -4;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    DWORD* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, (void**)&bits, nullptr, 0);
    ASSERT_NE(nullptr, dib);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(dib);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGradientFill fill;
        fill.SetGradientColors(2, c.from, c.to);
        // The band is as wide as a full channel change, so each channel must equal its start plus
        // its step times x: red rising from 0 is 100 at pixel 100.
        fill.FillGradient(&dc, CRect(0, 0, 255, 4), 0, 255);
        // Pending GDI drawing is flushed before the DIB memory is read, so the loop sees the
        // finished fill.
        GdiFlush();
        for (int x = 0; x < 255; ++x) {
            DWORD px = bits[2 * 255 + x];   // 0x00RRGGBB
            int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            ASSERT_EQ(GetRValue(c.from) + c.dr * x, r) << "red at " << x;
            ASSERT_EQ(GetGValue(c.from) + c.dg * x, g) << "green at " << x;
            ASSERT_EQ(GetBValue(c.from) + c.db * x, b) << "blue at " << x;
        }
    }
    // Puts back the DC's old bitmap before the DIB is deleted, and releases the screen DC.
    dc.SelectObject(old);
    DeleteObject(dib);
    ReleaseDC(nullptr, screen);
}

TEST_F(ProgressBar, MarginsKeepTheBarInside)
{
    Make(0);
    // Margins of 5 across and 4 down: a full bar fills pixels 5 to 194 across and starts on row 4,
    // and the margins stay background grey.
    bar.m_rcMargins = CRect(5, 4, 5, 4);
    bar.SendMessage(PBM_SETBKCOLOR, 0, kGrey);
    bar.SendMessage(PBM_SETBARCOLOR, 0, kBlue);
    bar.SetPos(100);
    Shot s = Show();
    EXPECT_EQ(kGrey, s.At(4, 15));
    EXPECT_EQ(kBlue, s.At(5, 15));
    EXPECT_EQ(kBlue, s.At(194, 15));
    EXPECT_EQ(kGrey, s.At(195, 15));
    EXPECT_EQ(kGrey, s.At(100, 3));
    EXPECT_EQ(kBlue, s.At(100, 4));
    bar.DestroyWindow();
}

// The tooltip window is made when the mouse first moves over the bar (the
// message reaches it through the program's message filter); it shows the
// bar's text and follows it.
TEST_F(ProgressBar, ItsTooltipAppearsWithTheMouseAndFollowsTheText)
{
    Make(PBS_GRAD_PERCENT);
    bar.SetPos(50);
    // The tooltip window does not exist until the mouse first moves over the bar.
    EXPECT_EQ(nullptr, bar.m_toolTip.GetSafeHwnd()) << "no mouse yet";
    // Posted and not sent, so the move goes through the message loop and reaches the program's
    // message filter; PumpUntil runs the loop until the tooltip exists or its time limit passes.
    bar.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 10));
    ASSERT_TRUE(widgettest::PumpUntil([&] { return bar.m_toolTip.GetSafeHwnd() != nullptr; }, 20000));
    // The one tool is identified by the bar's window handle, the id passed to GetText.
    EXPECT_EQ(1, bar.m_toolTip.GetToolCount());
    EXPECT_STREQ("50%", bar.m_toolTip.GetText(&bar, (UINT_PTR)bar.m_hWnd).GetString());
    // A new position updates the tool text without another mouse move.
    bar.SetPos(70);
    EXPECT_STREQ("70%", bar.m_toolTip.GetText(&bar, (UINT_PTR)bar.m_hWnd).GetString());
    HWND tip = bar.m_toolTip.m_hWnd;
    // A second move must reuse the tooltip window already made rather than create another.
    bar.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(30, 10));
    Pump();   // this thread's own posted move, handled with all before it
    EXPECT_EQ(tip, bar.m_toolTip.m_hWnd) << "one tooltip window";
    bar.DestroyWindow();
    // Destroying the bar must take its tooltip window with it.
    EXPECT_FALSE(IsWindow(tip));
}

// The bar paints through a picture of its own size, kept between paints: a
// bar that grows or shrinks paints its new size whole.
TEST_F(ProgressBar, ABarThatChangesSizePaintsItsNewSizeWhole)
{
    Make(0, CRect(10, 10, 110, 40));
    bar.SendMessage(PBM_SETBKCOLOR, 0, kGrey);
    bar.SendMessage(PBM_SETBARCOLOR, 0, kRed);
    bar.SetPos(100);
    Shot s = Show();
    // Full at 100 wide: every pixel of the middle row is red.
    EXPECT_EQ(100, s.CountInRow(15, 0, 100, kRed));
    for (int width : { 240, 60 }) {
        // Growing to 240, then shrinking to 60: checking the last row as well as the middle
        // catches a picture still kept at an old size.
        bar.MoveWindow(10, 10, width, 30, TRUE);
        s = Show();
        ASSERT_EQ(width, s.w);
        EXPECT_EQ(width, s.CountInRow(15, 0, width, kRed)) << width;
        EXPECT_EQ(width, s.CountInRow(29, 0, width, kRed)) << width << ": the last row";
    }
    // Half of 60 pixels: 30 red, then 30 grey.
    bar.SetPos(50);
    s = Show();
    EXPECT_EQ(30, s.CountInRow(15, 0, 60, kRed));
    EXPECT_EQ(30, s.CountInRow(15, 0, 60, kGrey));
    // A height of its own: taller, then as short as one row.
    for (int height : { 70, 1 }) {
        // Height 70, then 1; with one row, the first and last rows are the same row 0.
        bar.MoveWindow(10, 10, 60, height, TRUE);
        s = Show();
        ASSERT_EQ(height, s.h);
        for (int y : { 0, height - 1 }) {
            EXPECT_EQ(30, s.CountInRow(y, 0, 60, kRed)) << height << ": row " << y;
            EXPECT_EQ(30, s.CountInRow(y, 0, 60, kGrey)) << height << ": row " << y;
        }
    }
    // A gradient is laid over the new length: its first colour at the left
    // end, its last at the right end of the fill.
    bar.SendMessage(PBM_SETBARCOLOR, kBlue, kRed);
    // At full position the red-to-blue gradient spans the whole new width; the looser bound in the
    // middle leaves room for the coarse steps of the 40-pixel bar.
    bar.SetPos(100);
    for (int width : { 300, 40 }) {
        bar.MoveWindow(10, 10, width, 20, TRUE);
        s = Show();
        ASSERT_EQ(width, s.w);
        EXPECT_EQ(kRed, s.At(0, 10)) << width;
        EXPECT_GT(GetBValue(s.At(width - 1, 10)), 240) << width;
        EXPECT_LT(GetRValue(s.At(width - 1, 10)), 15) << width;
        EXPECT_NEAR(128, GetBValue(s.At(width / 2, 10)), 8) << width << ": the middle colour in the middle";
    }
    bar.DestroyWindow();
}

TEST_F(ProgressBar, PicturesOfItsStates)
{
    const COLORREF green = RGB(0, 160, 0), lightBlue = RGB(120, 200, 255);
    // Along the bar's top row, away from the text: where the fill lies and
    // which colours it has at its start, middle and end.
    struct Look {
        // Worked bounds: 70% of 250 is 175; 35 of 0..100 gives 87.5, shown as 87 filled pixels;
        // 40% reversed fills 100 pixels from the right, 150 to 250.
        const char* name;
        DWORD style;
        int pos;
        int colours;
        const char* text;
        int from, to;                   // filled pixels [from, to) of 250
        COLORREF atStart, atMiddle;     // the colour where the fill starts; CLR_INVALID: not checked
    } looks[] = {
        {"progress_percent_three_colours", PBS_GRAD_PERCENT, 70, 3, "70%", 0, 175, green, lightBlue},
        {"progress_position_text", PBS_GRAD_POSITION, 35, 2, "35", 0, 87, green, CLR_INVALID},
        {"progress_fixed_full", PBS_GRAD_PERCENT | PBS_GRAD_FIXED, 100, 3, "100%", 0, 250, green, lightBlue},
        {"progress_reverse", PBS_GRAD_PERCENT | PBS_GRAD_REVERSE, 40, 3, "40%", 150, 250, green, lightBlue},
        {"progress_empty", PBS_GRAD_PERCENT, 0, 3, "0%", 0, 0, CLR_INVALID, CLR_INVALID},
    };
    // PBM_SETBKCOLOR is never sent in these looks, so unfilled pixels are expected in the system
    // 3D face colour.
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    for (const Look& l : looks) {
        SCOPED_TRACE(l.name);
        Make(l.style, CRect(10, 10, 260, 34));
        CFont normal;
        normal.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma");
        bar.SendMessage(WM_SETFONT, (WPARAM)(HFONT)normal, FALSE);
        // Three colours run green, light blue, green, so the middle of the fill is light blue; two
        // colours end in light blue.
        if (l.colours == 3) bar.SetGradientColors(3, green, lightBlue, green);
        else bar.SetGradientColors(2, green, lightBlue);
        bar.SetPos(l.pos);
        Shot s = Show();
        EXPECT_TRUE(SaveShot(bar.m_hWnd, l.name));
        EXPECT_EQ(l.text, TextOf(bar.m_hWnd));
        for (int x = 0; x < 250; ++x) {
            bool filled = x >= l.from && x < l.to;
            // Row 1 lies above the text, so only the fill decides whether a pixel differs from the
            // face colour.
            ASSERT_EQ(filled, s.At(x, 1) != face) << "x " << x;
        }
        if (l.atStart != CLR_INVALID) {
            // The fill starts at the left end, or at the right end reversed.
            EXPECT_EQ(l.atStart, s.At(l.style & PBS_GRAD_REVERSE ? l.to - 1 : l.from, 1));
        }
        if (l.atMiddle != CLR_INVALID) {
            // Blue above 240 marks light blue, whose blue channel is 255, at the midpoint of the
            // fill.
            EXPECT_GT(GetBValue(s.At((l.from + l.to) / 2, 1)), 240) << "the middle colour, light blue";
        }
        // The text in the middle, over the fill or the background.
        int ink = 0;
        for (int y = 4; y < 20; ++y)
            for (int x = 105; x < 145; ++x) ink += s.At(x, y) != s.At(x, 1);
        EXPECT_GT(ink, 10) << "the text is drawn";
        bar.DestroyWindow();
    }
    // a vertical bar with its text turned to run upward
    Make(PBS_GRAD_VERTICAL | PBS_GRAD_PERCENT, CRect(10, 10, 40, 160));
    CFont upward;
    // Escapement and orientation are in tenths of a degree, so 900 turns the text 90 degrees to
    // run upward.
    upward.CreateFont(-13, 0, 900, 900, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Tahoma");
    bar.SendMessage(WM_SETFONT, (WPARAM)(HFONT)upward, FALSE);
    bar.m_crTextOverBar = RGB(255, 255, 255);
    bar.SetGradientColors(3, RGB(0, 160, 0), RGB(120, 200, 255), RGB(0, 160, 0));
    bar.SetPos(60);
    Shot s = Show();
    // White text pixels are counted anywhere in the 30 by 150 bar.
    int white = s.CountInRect(CRect(0, 0, 30, 150), RGB(255, 255, 255));
    EXPECT_GT(white, 20) << "the text, centred on the bar";
    EXPECT_TRUE(SaveShot(bar.m_hWnd, "progress_vertical_rotated_text"));
    bar.DestroyWindow();
}

} // namespace
