#pragma once
// GoldButton: a push button with a gold skin. It is a BUTTON with BS_OWNERDRAW, so the system
// gives it focus, Space to click, BN_CLICKED and its accessible name (the caption); only the
// look is ours. Its parent hands WM_DRAWITEM on to DrawGoldButton.
#include <windows.h>

#include <string>

namespace ozm::win32 {

HWND CreateGoldButton(HWND parent, int id, const std::string& caption, const RECT& place, HFONT font);

// WM_DRAWITEM for a GoldButton.
void DrawGoldButton(const DRAWITEMSTRUCT& item);

// The skin itself, by state: ODS_SELECTED pressed, ODS_FOCUS focused, ODS_DISABLED disabled,
// ODS_NOFOCUSRECT keyboard cues hidden.
void PaintGoldButton(HDC dc, const RECT& rc, UINT state, const std::wstring& caption, HFONT font);

}  // namespace ozm::win32
