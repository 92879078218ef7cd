#include "ui/win32/gold_button.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/win32/designed_controls.h"

namespace ozm::win32 {
namespace {

// The button drawn into a 32-bit bitmap of its own size (81 x 25, as Command1).
std::vector<COLORREF> Render(UINT state) {
    constexpr int w = 81, h = 25;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bmp = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    PaintGoldButton(dc, RECT{0, 0, w, h}, state, L"Почистить", static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    ::GdiFlush();
    std::vector<COLORREF> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(::GetPixel(dc, x, y));
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    return pixels;
}

int Count(const std::vector<COLORREF>& pixels, COLORREF c) {
    int n = 0;
    for (COLORREF p : pixels) n += p == c;
    return n;
}

TEST(GoldButton, PressedAndFocusedLookDifferentFromAtRest) {
    const auto rest = Render(0), pressed = Render(ODS_SELECTED), focused = Render(ODS_FOCUS);
    EXPECT_NE(rest, pressed);
    EXPECT_NE(rest, focused);
    EXPECT_NE(pressed, focused);
    // Keyboard cues hidden: no focus rectangle.
    EXPECT_EQ(Render(ODS_FOCUS | ODS_NOFOCUSRECT), rest);
}

TEST(GoldButton, GoldFaceWithTheCaptionInButtonText) {
    const auto rest = Render(0);
    // The middle of the face, left of the caption: gold, red well above blue.
    const COLORREF face = rest[12 * 81 + 4];
    EXPECT_GT(GetRValue(face), GetBValue(face) + 60);
    EXPECT_GT(Count(rest, ::GetSysColor(COLOR_BTNTEXT)), 20);
    // Disabled, the caption takes the shadow colour instead.
    const auto disabled = Render(ODS_DISABLED);
    EXPECT_GT(Count(disabled, ::GetSysColor(COLOR_BTNSHADOW)), 20);
}

// The gold both programs share: its edge as designed all round; the face's last row the deep
// gold at rest, the light one while pressed.
TEST(GoldButton, SkinIsTheDesignsGold) {
    constexpr int w = 81, h = 25;
    for (UINT state : {0u, static_cast<UINT>(ODS_SELECTED)}) {
        SCOPED_TRACE(state ? "pressed" : "at rest");
        const auto drawn = Render(state);
        for (int at : {0, w - 1, (h - 1) * w, h / 2 * w}) EXPECT_EQ(drawn[at], ToColorRef(design::kGoldEdge)) << at;
        EXPECT_EQ(drawn[(h - 2) * w + 4], ToColorRef(state ? design::kGoldLight : design::kGoldDeep));
    }
}

}  // namespace
}  // namespace ozm::win32
