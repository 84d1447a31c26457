// Detector frame images: one column of a single-crystal numor's counts laid
// out as the current instrument's detector, in one of four orientations.
#include "orbx_raw_data_internal.h"

namespace ORBX_Raw_Data {

void Numor_Frame_Image(int frame, int orientation, const SXTAL_Numor_Record& num,
                       Real_Table& image, std::optional<bool> efficiency) {
  const int H = Current_Instrm.horiz_pixels;
  const int V = Current_Instrm.vert_pixels;
  const auto& c = num.counts;
  // A frame the record does not hold, a column shorter than the detector or
  // an image smaller than it: the image is left as it is.
  const bool fits = H > 0 && V > 0 && frame >= 1 && frame <= c.cols() &&
                    static_cast<long long>(H) * V <= c.rows() && image.rows() >= H &&
                    image.cols() >= V;
  if (!fits) return;
  const int f = frame - 1;
  for (int v = 0; v < V; ++v)
    for (int h = 0; h < H; ++h) {
      switch (orientation) {
        case 1:
        case 2:
          image(h, v) = c(v * H + h, f);
          break;
        case 3:
          image(H - 1 - h, v) = c(h * V + v, f);
          break;
        case 4:
          image(H - 1 - h, V - 1 - v) = c(v * H + h, f);
          break;
        default:
          break;
      }
    }
  if (!efficiency.value_or(false)) return;
  // Over the image's whole extent, as far as the efficiency table reaches.
  const auto& alphas = Current_Instrm.det_alphas;
  for (int v = 0; v < std::min(image.cols(), alphas.cols()); ++v)
    for (int h = 0; h < std::min(image.rows(), alphas.rows()); ++h) image(h, v) *= alphas(h, v);
}

}  // namespace ORBX_Raw_Data
