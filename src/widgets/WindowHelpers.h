#pragma once
#include <string>

class wxBitmap;
class wxWindow;

namespace tarvik {

// The path of an image file ("VCRPlay.gif", "nodlet128.png") in the
// resources folder's "images" folder; path is left unchanged when there is
// no such file. GUI thread (any thread would do; it only looks at files).
void getImagePath(const std::string& name, std::string& path);

// A GIF of the images folder read through a buffered file stream; when it
// is missing or cannot be decoded, one error line ("loading through stream
// failed! for: " and the path) and an empty 20 x 20 image. GUI thread.
wxBitmap imagesFolderBitmap(const std::string& name);

// Gives the window the skin's window background (colour 22) when the loaded
// skin sets one; a skin without it (colour 22 equal to the fallback white)
// leaves the toolkit's colour. Builds the skin when it does not exist yet.
// GUI thread.
void applySkinBackground(wxWindow* window);

// The top of a window of the given height centred at `top` on a work area
// (its top and height; a height of 0 or less: none known): moved down to
// kMinCentredTop at least, but only as far as its bottom stays on the work
// area, and never above the work area's top.
constexpr int kMinCentredTop = 50;
int centredTop(int top, int height, int areaTop, int areaHeight);

// Makes the window and everything inside it measure their best sizes again
// (some controls measure larger once they are on screen). GUI thread.
void forgetBestSizes(wxWindow* window);

// Lays out the window and, after it, every window inside it that has a
// sizer: one whose size does not change is not laid out by its parent's
// layout, and would keep the places of sizes measured before. GUI thread.
void layOutAgain(wxWindow* window);

} // namespace tarvik
