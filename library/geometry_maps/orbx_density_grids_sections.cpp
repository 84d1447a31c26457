// Boxes of a map resampled on a grid that closes its faces, and sections of
// a map at one layer.
#include <algorithm>
#include <cmath>

#include "orbx_density_grids.h"
#include "orbx_density_grids_internal.h"

namespace ORBX_Density_Grids {

using namespace Internal;

namespace {

bool holds(const Map_Values& rho, const Int3& n) {
  for (int a = 0; a < 3; ++a)
    if (n[a] < 1 || rho.extents()[a] < n[a]) return false;
  return true;
}

// The grid cell of x along an axis of n divisions: the first l with x at its
// lower point (within tol) or inside (l-1)/n < x <= l/n; the fraction from
// its lower point.
void cell_of(float x, int n, float tol, int& l, float& t) {
  const float nf = static_cast<float>(n);
  l = n;
  for (int c = 1; c <= n; ++c) {
    const float a = static_cast<float>(c - 1) / nf, b = static_cast<float>(c) / nf;
    if (std::fabs(a - x) <= tol || (a < x && x <= b)) {
      l = c;
      break;
    }
  }
  t = (x - static_cast<float>(l - 1) / nf) * nf;
}

int upper(int l, int n) { return l + 1 > n ? 1 : l + 1; }

}  // namespace

void Resample_Map_Box(const Map_Values& Rho, const Int3& ngrid, const std::array<float, 6>& limits,
                      Map_Values& RhoNew) {
  Reset_Error_MapCal();
  if (!holds(Rho, ngrid)) {
    Set_Error(" => Resample_Map_Box: the map holds fewer points than its grid");
    return;
  }
  const int nx = ngrid[0], ny = ngrid[1], nz = ngrid[2];
  RhoNew = Map_Values(nx + 1, ny + 1, nz + 1);
  bool whole = true;
  for (int a = 0; a < 3; ++a)
    if (std::fabs(limits[2 * a]) > 1.0e-5f || std::fabs(limits[2 * a + 1] - 1.0f) > 1.0e-5f)
      whole = false;
  if (whole) {
    for (int k = 1; k <= nz + 1; ++k)
      for (int j = 1; j <= ny + 1; ++j)
        for (int i = 1; i <= nx + 1; ++i)
          RhoNew(i, j, k) = Rho(Wrap(i, nx), Wrap(j, ny), Wrap(k, nz));
    return;
  }
  // Point p along an axis: start + |end - start| (p - 1) / n, brought into
  // [0, 1] (one period at most), then its cell and fraction.
  auto locate = [&](int axis, int p, int& l, float& t) {
    const int n = ngrid[static_cast<std::size_t>(axis)];
    const float s = limits[static_cast<std::size_t>(2 * axis)],
                e = limits[static_cast<std::size_t>(2 * axis + 1)];
    float x = s + std::fabs(e - s) * static_cast<float>(p - 1) / static_cast<float>(n);
    if (std::fabs(x) <= 1.0e-5f) {
      x = 0.0f;
    } else if (std::fabs(x - 1.0f) <= 1.0e-5f) {
      x = 1.0f;
    } else {
      if (x < 0.0f) x += 1.0f;
      if (x > 1.0f) x -= 1.0f;
    }
    cell_of(x, n, 1.0e-5f, l, t);
    if (std::fabs(t) <= 1.0e-5f) t = 0.0f;
  };
  for (int i = 1; i <= nx + 1; ++i) {
    int l;
    float tx;
    locate(0, i, l, tx);
    const int l1 = upper(l, nx);
    for (int j = 1; j <= ny + 1; ++j) {
      int m;
      float ty;
      locate(1, j, m, ty);
      const int m1 = upper(m, ny);
      for (int k = 1; k <= nz + 1; ++k) {
        int q;
        float tz;
        locate(2, k, q, tz);
        const int q1 = upper(q, nz);
        auto bracket = [&](int a) {
          return (1.0f - ty) * ((1.0f - tz) * Rho(a, m, q) + tz * Rho(a, m, q1)) +
                 ty * ((1.0f - tz) * Rho(a, m1, q) + tz * Rho(a, m1, q1));
        };
        RhoNew(i, j, k) = (1.0f - tx) * bracket(l) + tx * bracket(l1);
      }
    }
  }
}

void Map_Section(const Map_Values& Rho, const Int3& ngrid, int axis, int layer,
                 const std::array<float, 4>& limits, const std::array<int, 2>& npts,
                 std::vector<std::vector<float>>& Sect) {
  Reset_Error_MapCal();
  Sect.assign(static_cast<std::size_t>(std::max(npts[0], 0)),
              std::vector<float>(static_cast<std::size_t>(std::max(npts[1], 0)), 0.0f));
  if (axis < 1 || axis > 3) {
    Set_Error(" => Map_Section: the section code must be 1, 2 or 3");
    return;
  }
  if (npts[0] < 2 || npts[1] < 2) {
    Set_Error(" => Map_Section: a section needs at least 2 points along each axis");
    return;
  }
  if (!holds(Rho, ngrid)) {
    Set_Error(" => Map_Section: the map holds fewer points than its grid");
    return;
  }
  // Grid axes of u, v and the layer for each code.
  constexpr std::array<Int3, 3> axes = {{{0, 1, 2}, {1, 2, 0}, {2, 0, 1}}};
  const Int3& ax = axes[static_cast<std::size_t>(axis - 1)];
  const int nu = ngrid[static_cast<std::size_t>(ax[0])],
            nv = ngrid[static_cast<std::size_t>(ax[1])],
            nw = ngrid[static_cast<std::size_t>(ax[2])];
  int w = layer % (nw + 1);
  if (w <= 0) w = w == 0 ? 1 : Wrap(w, nw);
  auto value = [&](int a, int b) {
    Int3 g{};
    g[static_cast<std::size_t>(ax[0])] = a;
    g[static_cast<std::size_t>(ax[1])] = b;
    g[static_cast<std::size_t>(ax[2])] = w;
    return Rho(g[0], g[1], g[2]);
  };
  // Point p of the section along axis a (0 u, 1 v): its grid cell, the
  // cell's upper index and the fraction.
  struct Place {
    int lower, upper;
    float t;
  };
  auto place = [&](int a, int p) {
    const auto sa = static_cast<std::size_t>(a);
    float x = limits[sa] + (limits[sa + 2] - limits[sa]) * static_cast<float>(p - 1) /
                               static_cast<float>(npts[sa] - 1);
    x = (x + 10.0f) - std::floor(x + 10.0f);
    const int n = a == 0 ? nu : nv;
    Place r{};
    cell_of(x, n, 1.0e-4f, r.lower, r.t);
    r.upper = upper(r.lower, n);
    return r;
  };
  for (int i = 1; i <= npts[0]; ++i) {
    const Place pu = place(0, i);
    const int k = pu.lower, k1 = pu.upper;
    const float tu = pu.t;
    for (int j = 1; j <= npts[1]; ++j) {
      const Place pv = place(1, j);
      const int l = pv.lower, l1 = pv.upper;
      const float tv = pv.t;
      const float f00 = value(k, l), f10 = value(k1, l), f01 = value(k, l1), f11 = value(k1, l1);
      Sect[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] =
          f00 + tv * (f01 - f00) + tu * ((f10 - f00) + (f11 - f01 - f10 + f00) * tv);
    }
  }
}

}  // namespace ORBX_Density_Grids
