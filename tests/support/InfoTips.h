// The information popups of the filtered edits (each its own top-level
// window beside its edit): whether one of this process shows, and hiding
// them all between the cases of a test.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mainwnd/WindowProbe.h"
#include "widgets/InfoWnd.h"

namespace kqtest {

inline bool TipShowing()
{
    for (HWND w = FindWindowA(CInfoWnd::kClassName, nullptr); w;
         w = FindWindowExA(nullptr, w, CInfoWnd::kClassName, nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId() && IsWindowVisible(w)) return true;
    }
    return false;
}

// The screen rectangle of the popups of this process that show, joined to `r`.
inline RECT WithTips(RECT r)
{
    for (HWND w = FindWindowA(CInfoWnd::kClassName, nullptr); w;
         w = FindWindowExA(nullptr, w, CInfoWnd::kClassName, nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        RECT tip;
        if (pid == GetCurrentProcessId() && IsWindowVisible(w) && GetWindowRect(w, &tip)) UnionRect(&r, &r, &tip);
    }
    return r;
}

inline void HideTips()
{
    for (HWND w = FindWindowA(CInfoWnd::kClassName, nullptr); w;
         w = FindWindowExA(nullptr, w, CInfoWnd::kClassName, nullptr))
        ShowWindow(w, SW_HIDE);
}


// The refusal a person sees: exactly one popup of this process shows, beside
// `anchor` as a placement of the popup puts it, as large as " text " in the
// font of the anchor's dialog, and its pixels are that text on the popup's
// background (drawn here again the same way and compared pixel by pixel).
inline ::testing::AssertionResult TipShows(const std::string& text, HWND anchor)
{
    HWND tip = nullptr;
    int shown = 0;
    for (HWND w = FindWindowA(CInfoWnd::kClassName, nullptr); w;
         w = FindWindowExA(nullptr, w, CInfoWnd::kClassName, nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId() && IsWindowVisible(w)) {
            tip = w;
            ++shown;
        }
    }
    if (shown != 1) return ::testing::AssertionFailure() << shown << " popups show, not one";
    if (!anchor || !IsWindow(anchor)) return ::testing::AssertionFailure() << "no anchor";
    UpdateWindow(tip);

    const std::string shownText = " " + text + " ";
    HFONT font = (HFONT)SendMessageA(GetParent(anchor), WM_GETFONT, 0, 0);
    HDC dc = GetDC(tip);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SIZE extent = {};
    GetTextExtentPoint32A(dc, shownText.c_str(), (int)shownText.size(), &extent);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    if (oldFont) SelectObject(dc, oldFont);
    const int w = extent.cx + tm.tmOverhang + 2, h = extent.cy + tm.tmDescent + 2;

    RECT wr, a;
    GetWindowRect(tip, &wr);
    GetWindowRect(anchor, &a);
    if (wr.right - wr.left != w + 3 || wr.bottom - wr.top != h) {
        ReleaseDC(tip, dc);
        return ::testing::AssertionFailure() << "the popup is " << wr.right - wr.left << " x " << wr.bottom - wr.top
                                             << ", \"" << shownText << "\" needs " << w + 3 << " x " << h;
    }
    // Its text rectangle (x, y) stands above, below, left or right of the anchor.
    const POINT at = {wr.left + 3, wr.top + 1};
    const POINT places[] = {{a.left, a.top - 2 - h}, {a.left, a.bottom + 2}, {a.left - 2 - w, a.top}, {a.right + 2, a.top}};
    bool beside = false;
    for (const POINT& p : places) beside |= p.x == at.x && p.y == at.y;
    if (!beside) {
        ReleaseDC(tip, dc);
        return ::testing::AssertionFailure() << "the popup at (" << wr.left << ", " << wr.top
                                             << ") stands beside no side of its anchor";
    }

    // The client area as shown, and the same text drawn again on the class's
    // background in a picture of its size.
    RECT client;
    GetClientRect(tip, &client);
    const int cw = client.right, ch = client.bottom;
    const std::vector<DWORD> seen = CaptureDc(dc, 0, 0, cw, ch).px;
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP pic = CreateCompatibleBitmap(dc, cw, ch);
    HGDIOBJ oldPic = SelectObject(mem, pic);
    FillRect(mem, &client, (HBRUSH)GetClassLongPtrA(tip, GCLP_HBRBACKGROUND));
    oldFont = font ? SelectObject(mem, font) : nullptr;
    SetBkMode(mem, TRANSPARENT);
    POINT origin = {0, 0};
    ClientToScreen(tip, &origin);
    RECT r = {at.x - origin.x, at.y - origin.y, at.x - origin.x + w, at.y - origin.y + h};
    DrawTextA(mem, shownText.c_str(), (int)shownText.size(), &r, DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    if (oldFont) SelectObject(mem, oldFont);
    const std::vector<DWORD> drawn = CaptureDc(mem, 0, 0, cw, ch).px;
    SelectObject(mem, oldPic);
    DeleteObject(pic);
    DeleteDC(mem);
    ReleaseDC(tip, dc);
    if (seen.empty() || seen.size() != drawn.size()) return ::testing::AssertionFailure() << "no picture of the popup";
    int differ = 0, ink = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        differ += seen[i] != drawn[i];
        ink += drawn[i] != drawn[0];
    }
    if (ink == 0 && !text.empty()) return ::testing::AssertionFailure() << "the text draws nothing";
    if (differ) return ::testing::AssertionFailure() << differ << " of " << seen.size() << " pixels differ from \""
                                                     << shownText << "\"";
    return ::testing::AssertionSuccess();
}

}  // namespace kqtest
