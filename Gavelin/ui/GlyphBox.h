#pragma once
#include <windows.h>

// A small flat button drawn by hand (a bar's close box, a dialog's minimize button): a one-pixel edge, raised while
// the cursor is over it and sunken while it is pressed, none at rest, around a symbol of the Marlett font ("r" close,
// "0" minimize) in the button text colour. The background is the caller's.
enum class GlyphBoxState { Flat, Hot, Pressed };
void DrawGlyphBox(HDC dc, const RECT& box, wchar_t glyph, GlyphBoxState state);
