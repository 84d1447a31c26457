// A program's own small pictures (tool-bar buttons, icons), painted with
// the kit's drawing routines into bitmaps, so that no picture file has to
// be shipped or found.
#include "window_kit/window_kit.h"

namespace Window_Kit {

int Painted_Strip(int count, int side, Colour background, const std::function<void(int)>& paint) {
  if (count < 1 || side < 1) return 0;
  const int bitmap = Create_Bitmap(count * side, side);
  if (bitmap == 0) return 0;
  Select_Bitmap(bitmap);
  Set_Area(0.0, 0.0, 1.0, 1.0);
  Set_Units(0.0, 0.0, count, 1.0);
  Set_Background(background);
  Clear_Drawing();
  for (int k = 0; k < count; ++k) paint(k);
  Set_Text_Alignment(Text_Across::Left);
  return bitmap;
}

int Lettered_Strip(const std::vector<Lettered_Square>& squares, int side, Colour background) {
  return Painted_Strip(static_cast<int>(squares.size()), side, background, [&squares](int k) {
    const Lettered_Square& q = squares[static_cast<std::size_t>(k)];
    Set_Colour(q.colour);
    Set_Fill(Fill_Style::Solid);
    Draw_Rectangle(k + 0.08, 0.08, k + 0.92, 0.92);
    Set_Fill(Fill_Style::Outline);
    Set_Colour(White);
    // Three letters or more in a smaller font, so that they fit the square.
    Set_Text_Font(Font_Family::Sans, q.letters.size() > 2 ? 0.36 : 0.5, true);
    Set_Text_Alignment(Text_Across::Centre);
    Draw_Text(k + 0.5, q.letters.size() > 2 ? 0.36 : 0.3, q.letters);
  });
}

bool Set_Lettered_Pictures(Tool_Bar& bar, const std::vector<Lettered_Square>& squares) {
  const int strip = Lettered_Strip(squares, bar.image_size, Colour{239, 239, 239});
  if (strip == 0) return false;
  bar.strip_picture.clear();
  bar.strip_bitmap = strip;
  int image = 0;
  for (Tool_Button& b : bar.buttons)
    if (b.command != 0 && image < static_cast<int>(squares.size())) b.image = ++image;
  return true;
}

}  // namespace Window_Kit
