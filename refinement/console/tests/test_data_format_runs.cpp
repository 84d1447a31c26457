// KestranoC on one constant-wavelength pattern written in every data
// format the program reads: the same counts (with a background, an
// excluded region and counting noise) in the layouts instruments write --
// headings, comment lines, CRLF line ends, tabs, exponents, a trailing
// blank line, a last line without its newline -- refined from the same
// moved starts.  Every format gives the refined values and agreement
// factors of the free format; formats that carry a deviation carry one of
// twice the counting variance, so that their chi-squared is half.  Bad
// files that users meet (a truncated last line, a heading that promises
// more points than follow, a step of zero or a negative one, text in a
// counts field) stop the run non-zero, naming the file and its line,
// without a profile file and with the control file untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "console/tests/support/data_file_text.h"
#include "text_math/format_io.h"

namespace {

constexpr int Points = 5001;
constexpr double First = 10.0, Step = 0.02, Last = 110.0;

using Console_Test::Rows;
using Console_Test::With_Crlf;
constexpr auto F = [](const char* format, auto... v) { return Console_Test::Written(format, v...); };

// The control file: NaCl on a Cu K-alpha doublet, data format `ins`; with
// `refine` the moved starts and the codes of scale, zero, cell, three
// background terms and U, V, W; without it the calculation at the
// generating values.
// With `wide` the peaks are four times wider (for a pattern of coarse
// steps).
std::string Control_File(int ins, bool refine, float rpolarz = 0, bool padded = false,
                         bool wide = false) {
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  const auto pick = [&](float truth, float start) { return refine ? start : truth; };
  std::string t = "COMM NaCl in one data format\n";
  t += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  t += f("(19i4)", refine ? 0 : 2, 7, 1, 0, refine ? (padded ? 2 : 1) : 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         0) + "\n!\n";
  t += "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  t += f("(17i4)", 0, 0, 1, 1, 1, 0, 0, 0, 0, 3, refine ? ins : 0, 0, 0, 0, 0, 0, 0) + "\n!\n";
  t += "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n";
  t += F("(a,f10.6,a)", " 1.540560 1.544390  0.50000   70.000 10.0000  0.8000  0.0000    0.00", rpolarz,
         "  0.0000") + "\n";
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n";
  t += " 30  0.10  1.00  1.00  1.00  1.00    10.0000   0.020000   110.0000   0.000   0.000\n";
  if (refine) t += "! Excluded regions (LowT  HighT) for Pattern#  1\n       50.00       52.00\n";
  if (refine && padded) t += "      110.01      115.00\n";
  t += "!\n" + f("(i8,a)", refine ? 9 : 0, "    !Number of refined parameters") + "\n";
  t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n";
  t += f("(f9.4,f7.2,a)", pick(-0.012f, 0.008f), refine ? 21.0f : 0.0f,
         "  0.00000   0.00  0.00000   0.00 0.000000    0.00   0") + "\n";
  t += "!   Background coefficients/codes\n";
  t += f("(6f12.4)", pick(420, 446), pick(-50, -47.5f), pick(100, 110), 0.0f, 0.0f, 0.0f) + "\n";
  t += f("(6f12.2)", refine ? 31.0f : 0, refine ? 41.0f : 0, refine ? 51.0f : 0, 0.0f, 0.0f, 0.0f) +
       "\n";
  t += "!-------------------------------------------------------------------------------\nNaCl\n!\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += "   2   0   0 0.0 0.0 1.0   0   0   0   0   0     233.771   0   7   0\n!\n";
  t += "F m -3 m                 <--Space group symbol\n";
  t += "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
  t += "Na1    NA    0.00000  0.00000  0.00000  0.64000  0.02083   0   0   0    0\n";
  t += "                   0.00     0.00     0.00     0.00     0.00\n";
  t += "Cl1    CL    0.50000  0.50000  0.50000  0.82000  0.02083   0   0   0    0\n";
  t += "                   0.00     0.00     0.00     0.00     0.00\n";
  t += "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n";
  t += f("(e14.6,a)", pick(0.0115f, 0.0127f),
         "   0.00000   0.00000   0.00000   0.00000   0.00000       0") + "\n";
  t += f("(f10.2,a)", refine ? 11.0f : 0, "      0.00  0.00  0.00  0.00  0.00") + "\n";
  t += "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n";
  const float w = wide ? 16.0f : 1.0f;
  t += f("(5f11.6,a)", w * pick(0.012f, 0.0132f), w * pick(-0.007f, -0.0077f),
         w * pick(0.006f, 0.0066f), 0.035f, 0.018f, "   0.000000   0.000000    0") + "\n";
  t += f("(5f11.2,a)", refine ? 71.0f : 0, refine ? 81.0f : 0, refine ? 91.0f : 0, 0.0f, 0.0f,
         "      0.000      0.000") + "\n";
  t += "!     a          b         c        alpha      beta       gamma\n";
  const float a = pick(5.6402f, 5.6447f), ca = refine ? 61.0f : 0;
  t += f("(3f11.6,a)", a, a, a, "  90.000000  90.000000  90.000000") + "\n";
  t += f("(3f11.2,a)", ca, ca, ca, "       0.00       0.00       0.00") + "\n";
  t += "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n";
  t += "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n";
  t += "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  t += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n     10.000    110.000       1\n";
  return t;
}

// The simulated pattern: counts and the x of every point.
struct Pattern {
  std::vector<long> counts;
  double first = First, step = Step;
  double x(std::size_t i) const { return first + step * static_cast<double>(i); }
  // The deviation the formats with one carry: that of twice the count.
  double sigma(std::size_t i) const { return std::sqrt(2.0 * static_cast<double>(counts[i])); }
};

// One format: its code, the data file's extension, the variance factor of
// the weights it gives (1: counting statistics, 2: the deviations carried)
// and its text.  The synchrotron format has its own polarisation (Rpolarz
// for the monochromator's factor): Rpolarz = 0.8/1.8 gives the factor of
// the others over 1.8, which the scale takes up.
struct Format_Case {
  const char* name;
  int ins;
  const char* extension;
  double variance_factor;
  std::function<std::string(const Pattern&)> text;
  float rpolarz = 0;
  double scale_ratio = 1;
  // The largest difference of a refined value from the free format's, in
  // its deviations (the synchrotron's polarisation matches to six digits).
  double tolerance = 0.02;
  // Formats whose point count is a multiple of ten end with points beyond
  // 110 degrees, which a second excluded region takes out.
  bool padded = false;
};

std::vector<Format_Case> Format_Cases() {
  const auto count = [](const Pattern& p, std::size_t i) { return p.counts[i]; };
  std::vector<Format_Case> c;
  c.push_back({"free", 0, ".dat", 1, [=](const Pattern& p) {
                 return "! NaCl, Cu K-alpha\n# second comment\nNaCl standard\n"
                        "10.0 0.02 110.0 TSAMP 295.0\n" +
                        Rows(Points, 10, [&](std::size_t i) { return " " + std::to_string(count(p, i)); }) +
                        "\n";
               }});
  // The same written on a Windows instrument: CRLF, tabs between the
  // counts, commas in the range line, exponents, no newline at the end.
  c.push_back({"free_crlf_tabs", 0, ".dat", 1, [=](const Pattern& p) {
                 std::string t = With_Crlf("NaCl standard\n10.0,0.02,110.0\n" +
                                           Rows(Points, 8, [&](std::size_t i) {
                                             return (i % 8 ? "\t" : "") +
                                                    (i % 3 ? std::to_string(count(p, i))
                                                           : F("(es12.5e2)", static_cast<double>(count(p, i))));
                                           }));
                 t.resize(t.size() - 2);
                 return t;
               }});
  // The ways Fortran and other writers put a number: a plus sign, a D
  // exponent, no digit before the point, a point with no digit after it;
  // and a BANK line in place of the range.
  c.push_back({"free_fortran_numbers", 0, ".dat", 1, [=](const Pattern& p) {
                 const auto written = [&](std::size_t i) {
                   const std::string n = std::to_string(count(p, i));
                   switch (i % 5) {
                     case 0: return "+" + n;
                     case 1: return F("(d12.5)", static_cast<double>(count(p, i)));
                     case 2: return "." + n + "E+" + std::to_string(n.size());
                     case 3: return n + ".";
                     default: return F("(es12.4e3)", static_cast<double>(count(p, i)));
                   }
                 };
                 // Columns 5-41: the data-set number and the points; 47-90:
                 // the first angle and the step.
                 std::string bank = "BANK 1 5001";
                 bank.resize(46, ' ');
                 return bank + "10.0 0.02\n" +
                        Rows(Points, 7, [&](std::size_t i) { return " " + written(i); });
               }});
  // Lines longer than the 132 characters of a line.
  c.push_back({"free_long_lines", 0, ".dat", 1, [=](const Pattern& p) {
                 return "NaCl, all counts on few lines\n10.0 0.02 110.0\n" +
                        Rows(Points, 40, [&](std::size_t i) { return F("(i8)", count(p, i)); });
               }});
  // Windows editors begin a file with a byte-order mark.
  c.push_back({"free_byte_order_mark", 0, ".dat", 1, [=](const Pattern& p) {
                 return "\xEF\xBB\xBF" "10.0 0.02 110.0\n" +
                        Rows(Points, 10, [&](std::size_t i) { return " " + std::to_string(count(p, i)); });
               }});
  c.push_back({"qa7_counters", 1, ".dat", 1, [=](const Pattern& p) {
                 return "   10.0   0.02  110.0\n" +
                        Rows(Points, 10, [&](std::size_t i) { return F("(i2,i6)", 1, count(p, i)); });
               }});
  // QB3/QN5 files: a heading of numor, temperature and angles, the points
  // (a multiple of ten) in pairs of counters and counts, the data-set
  // number after them.
  c.push_back({"psd_counters", 3, ".dat", 1, [=](const Pattern& p) {
                 std::string t = "    1\n QB3 position 18  detector  NaCl standard\n   7  4321\n";
                 const float values[12] = {1000, 20, 10.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f,
                                           0.02f, 2.5f, 3.5f, 295.0f};
                 t += F("(f13.0,f9.0,10(1x,f8.3))", values[0], values[1], values[2], values[3],
                        values[4], values[5], values[6], values[7], values[8], values[9],
                        values[10], values[11]) + "\n";
                 t += "5010 NaCl standard at 295 K\n";
                 t += Rows(5010, 10, [&](std::size_t i) {
                   return F("(i2,i8)", 1, i < Points ? count(p, i) : count(p, Points - 1));
                 });
                 return t + "         3\n";
               }, 0, 1, 0.02, true});
  // The QA7/QC9 files of the summing program: step, first angle and
  // monitors, then records of counters and counts up to an end mark.
  c.push_back({"summed_counters", 6, ".dat", 1, [=](const Pattern& p) {
                 return "QA7 sum of runs TSAMP 295.0\nstep of the scan   0.020\n  10.000\n"
                        "    1000    1000\n" +
                        Rows(5020, 10, [&](std::size_t i) {
                          return F("(i2,i6)", 1, i < Points ? count(p, i) : count(p, Points - 1));
                        }) +
                        " 0 -1000\n";
               }, 0, 1, 0.02, true});
  // Several scans with a monitor, corrected for the dead time: counts
  // written so that the correction gives the simulated ones.  A counting
  // divisor of 100 keeps the dead-time part of the variances below 0.1%.
  c.push_back({"synchrotron_scans", -4, ".dat", 1, [=](const Pattern& p) {
                 std::string t = "OCT85NaCl, one scan with its monitor\n       1  100000       0.0\n";
                 t += "   10.00    0.02  110.00  100.00    0.00    0.00\n";
                 constexpr double Tau = 2.4621e-6;
                 for (std::size_t i = 0; i < Points; ++i) {
                   const double y = static_cast<double>(count(p, i));
                   const double read = y / (1.0 + Tau * y / 100.0);
                   // As many decimals as seven columns hold.
                   const char* layout = read < 999.0 ? "(f7.3,1x,f7.0)"
                                        : read < 9999.0 ? "(f7.2,1x,f7.0)"
                                                        : "(f7.1,1x,f7.0)";
                   t += std::string(24, ' ') + F(layout, read, 1000.0) + "\n";
                 }
                 return t;
               }, 0, 1, 0.05});
  c.push_back({"synchrotron", 4, ".dat", 2, [=](const Pattern& p) {
                 std::string t = "! synchrotron scan of NaCl\n   ! ring current 200 mA\n10.0 0.02 110.0\n";
                 for (std::size_t l = 0; l <= Points / 10; ++l) {
                   std::string counts, sigmas;
                   for (std::size_t i = 10 * l; i < 10 * l + 10; ++i) {
                     counts += F("(i8)", i < Points ? count(p, i) : 0L);
                     sigmas += F("(f8.2)", i < Points ? p.sigma(i) : 0.0);
                   }
                   t += counts + "\n" + sigmas + "\n";
                 }
                 return t;
               }, 0.444444f, 1.0 / (1.0 - 0.444444), 0.05});
  c.push_back({"two_axis_sigmas", 5, ".dat", 2, [=](const Pattern& p) {
                 return "NaCl on the two-axis instrument\nsecond heading\nthird heading\n"
                        "!  Npoints TSample TSetting Variance Norm Mon\n" +
                        F("(i8,a)", Points, "   295.0   295.0   1   1000.0   1000.0") +
                        "\n  10.00000  0.02000  110.00000\n" +
                        Rows(Points, 10, [&](std::size_t i) { return " " + std::to_string(count(p, i)); }) +
                        Rows(Points, 10, [&](std::size_t i) { return F("(f10.4)", p.sigma(i)); });
               }});
  c.push_back({"two_axis_monitors", 5, ".dat", 2, [=](const Pattern& p) {
                 return "NaCl on the two-axis instrument\nsecond heading\nthird heading\n" +
                        F("(i8,a)", Points, " 295.0 295.0 0 2000.0 1000.0") +
                        "\n10.0 0.02 110.0\n" +
                        Rows(Points, 16, [&](std::size_t i) { return F("(f9.1)", static_cast<double>(count(p, i))); });
               }});
  c.push_back({"qf_triplets", 7, ".dat", 2, [=](const Pattern& p) {
                 // x with two implied decimals, y and the error with one;
                 // the variance is half the square of the error.
                 return F("(i5,a)", Points, " 295.0 QF4 NaCl") + "\n" +
                        Rows(Points, 5, [&](std::size_t i) {
                          return F("(i7,i8,i5)", std::lround(p.x(i) * 100), count(p, i) * 10,
                                   std::lround(20.0 * std::sqrt(static_cast<double>(count(p, i)))));
                        });
               }});
  c.push_back({"dmc", 8, ".dat", 2, [=](const Pattern& p) {
                 return "DMC NaCl TSAMP 1.8\nsecond heading\n 10.0 0.02 110.0\n" +
                        Rows(Points, 10, [&](std::size_t i) { return F("(i8)", count(p, i)); }) +
                        Rows(Points, 10, [&](std::size_t i) { return F("(f8.2)", p.sigma(i)); });
               }});
  c.push_back({"uxd_counts", 9, ".uxd", 1, [=](const Pattern& p) {
                 return With_Crlf("; NaCl\n_DRIVE='COUPLED'\n_WL1=1.54056\n_START = 10.0\n"
                                  "_STEPSIZE = 0.02\n_STEPCOUNT = 5001\n_COUNTS\n" +
                                  Rows(Points, 8, [&](std::size_t i) { return F("(i10)", count(p, i)); }));
               }});
  c.push_back({"uxd_theta_tabs", 9, ".uxd", 1, [=](const Pattern& p) {
                 return "; NaCl with a 2theta column\n_DRIVE='COUPLED'\n_2THETA=10.000\n"
                        "_STEPSIZE=0.020\n_STEPTIME=1.0\n_2THETACOUNTS\n" +
                        Rows(Points, 1, [&](std::size_t i) {
                          return F("(f7.3)", p.x(i)) + "\t" + std::to_string(count(p, i));
                        });
               }});
  c.push_back({"xys_heading", 10, ".xys", 2, [=](const Pattern& p) {
                 return With_Crlf("XYDATA\nTITLE NaCl\nINTER    1.0    1.0 0 0.0\nTEMP 295.0\n"
                                  "! x y sigma\n! fifth\n" +
                                  Rows(Points, 1, [&](std::size_t i) {
                                    return F("(f9.4,a,es14.6e2,a,f9.3)", p.x(i), "\t",
                                             static_cast<double>(count(p, i)), "\t", p.sigma(i));
                                  }) +
                                  "\n");
               }});
  c.push_back({"xys_fortran_numbers", 10, ".xys", 2, [=](const Pattern& p) {
                 return "XYDATA\nTITLE NaCl\none\ntwo\nthree\nfour\n" +
                        Rows(Points, 1, [&](std::size_t i) {
                          const double y = static_cast<double>(count(p, i));
                          switch (i % 4) {
                            case 0: {
                              std::string x = F("(f9.4)", p.x(i));
                              return "+" + x.substr(x.find_first_not_of(' ')) +
                                     F("(d14.6,f9.3)", y, p.sigma(i));
                            }
                            case 1: return F("(f9.4,a,i0,a,es12.5)", p.x(i), " ", count(p, i), ". ",
                                             p.sigma(i));
                            case 2: {
                              std::string sigma = F("(f9.4)", p.sigma(i));
                              return F("(f9.4,a)", p.x(i), "\t") + std::to_string(count(p, i)) +
                                     "\t+" + sigma.substr(sigma.find_first_not_of(' '));
                            }
                            default: return F("(es14.7,es14.6,a)", p.x(i), y, " ") +
                                            F("(d12.5)", p.sigma(i));
                          }
                        });
               }});
  c.push_back({"xys_byte_order_mark", 10, ".xys", 2, [=](const Pattern& p) {
                 return "\xEF\xBB\xBFXYDATA\nTITLE NaCl\nINTER    1.0    1.0 0 0.0\nfour\nfive\nsix\n" +
                        Rows(Points, 1, [&](std::size_t i) {
                          return F("(f9.4,f9.1,f9.3)", p.x(i), static_cast<double>(count(p, i)),
                                   p.sigma(i));
                        });
               }});
  c.push_back({"xy_plain", 10, ".xy", 1, [=](const Pattern& p) {
                 std::string t = "NaCl, no heading\nTSAMP 295.0\nthree\nfour\nfive\nsix\n" +
                                 Rows(Points, 1, [&](std::size_t i) {
                                   return F("(f8.3)", p.x(i)) + " " + std::to_string(count(p, i));
                                 });
                 t.pop_back();
                 return t;
               }});
  c.push_back({"variable_time", 11, ".dat", 1, [=](const Pattern& p) {
                 return "NaCl, variable counting time TSAMP 295.0\ntwo\nthree\nfour\n10.0 0.02 110.0\n" +
                        Rows(Points, 5, [&](std::size_t i) {
                          return F("(f6.1,i10)", 2.0, count(p, i));
                        });
               }});
  c.push_back({"variable_time_negative", -11, ".dat", 1, [=](const Pattern& p) {
                 return "NaCl, variable counting time\ntwo\nthree\nfour\n10.0 0.02 110.0\n" +
                        Rows(Points, 5, [&](std::size_t i) { return F("(i6,i10)", 3, count(p, i)); });
               }});
  c.push_back({"gsas_std", 12, ".gsa", 1, [=](const Pattern& p) {
                 return F("(a,a80)", "", "NaCl in GSAS counts") + "\n" +
                        F("(a,i5,i5,a)", "BANK 1", Points, (Points + 9) / 10,
                          " CONST 1000.0 2.0 0 0 STD") + "\n" +
                        Rows(Points, 10, [&](std::size_t i) { return F("(i2,i6)", 1, count(p, i)); });
               }});
  c.push_back({"gsas_esd", 12, ".gsa", 2, [=](const Pattern& p) {
                 return With_Crlf("NaCl in GSAS with deviations\n" +
                                  F("(a,i5,i5,a)", "BANK 1", Points, (Points + 4) / 5,
                                    " CONST 1000.0 2.0 0 0 ESD") + "\n" +
                                  Rows(Points, 5, [&](std::size_t i) {
                                    return F("(f8.1,f8.2)", static_cast<double>(count(p, i)), p.sigma(i));
                                  }));
               }});
  // A point a line: 2theta in centidegrees, count and deviation; the
  // binning spelt CONS.
  c.push_back({"gsas_fxye", 12, ".fxye", 2, [=](const Pattern& p) {
                 return F("(a,i5,i5,a)", "BANK 1", Points, Points, " CONS 1000.0 2.0 0 0 FXYE") +
                        "\n" + Rows(Points, 1, [&](std::size_t i) {
                          return F("(f10.2,f11.1,f10.4)", 100.0 * p.x(i),
                                   static_cast<double>(count(p, i)), p.sigma(i));
                        });
               }});
  c.push_back({"xcelerator_csv", 13, ".csv", 1, [=](const Pattern& p) {
                 return With_Crlf("[Measurement conditions:]\nFile name,nacl.csv\nTitle 1,NaCl\n"
                                  "K-Alpha1 wavelength,1.540598\nK-Alpha2 wavelength,1.544426\n"
                                  "Ratio K-Alpha2/K-Alpha1,0.5\nData angle range,10.0000,110.0000\n"
                                  "Scan step size,0.020\nNo. of points,5001\n[Scan points]\n"
                                  "Angle,Intensity\n" +
                                  Rows(Points, 1, [&](std::size_t i) {
                                    return F("(f8.4)", p.x(i)) + "," + std::to_string(count(p, i));
                                  }));
               }});
  c.push_back({"panalytical_udf", 13, ".udf", 1, [=](const Pattern& p) {
                 std::string t = "SampleIdent,NaCl ,/\nTitle1,NaCl standard ,/\nLabdaAlpha1,"
                                 "          1.54056,/\nLabdaAlpha2,          1.54439,/\n"
                                 "RatioAlpha21,0.50000,/\nDataAngleRange,10.0000,110.0000,/\n"
                                 "ScanStepSize,0.020,/\nScanType,CONTINUOUS,/\nRawScan\n";
                 for (std::size_t i = 0; i < Points; ++i) {
                   t += F("(i8)", count(p, i));
                   t += i + 1 == Points ? ",/\n" : i % 8 == 7 ? "\n" : ",";
                 }
                 return t;
               }});
  c.push_back({"panalytical_jcp", 13, ".jcp", 1, [=](const Pattern& p) {
                 std::string t = "## TITLE= NaCl JCAMP\n##JCAMP-DX= 4.24\n##$WAVELENGTH ALPHA1= 1.54056\n"
                                 "## FIRSTX= 10.0\n## LASTX= 110.0\n## DELTAX= 0.02\n"
                                 "## NPOINTS= 5001\n## XYDATA= X++<Y..Y>\n";
                 for (std::size_t i = 0; i < Points; i += 5) {
                   t += F("(f9.3)", p.x(i)) + " ";
                   for (std::size_t k = i; k < i + 5 && k < Points; ++k)
                     t += F("(f11.3)", static_cast<double>(count(p, k)));
                   t += "\n";
                 }
                 return With_Crlf(t + "## END=\n");
               }});
  c.push_back({"xrdml", 13, ".xrdml", 1, [=](const Pattern& p) {
                 std::string counts;
                 for (std::size_t i = 0; i < Points; ++i) counts += (i ? " " : "") + std::to_string(count(p, i));
                 return With_Crlf(
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<xrdMeasurements xmlns=\"http://www.xrdml.com/XRDMeasurement/1.5\">\n"
                     "  <xrdMeasurement measurementType=\"Scan\">\n    <scan mode=\"Continuous\">\n"
                     "      <dataPoints>\n        <positions axis=\"2Theta\" unit=\"deg\">\n"
                     "          <startPosition>10.0000</startPosition>\n"
                     "          <endPosition>110.0000</endPosition>\n        </positions>\n"
                     "        <intensities unit=\"counts\">" + counts + "</intensities>\n"
                     "      </dataPoints>\n    </scan>\n  </xrdMeasurement>\n</xrdMeasurements>\n");
               }});
  // The later versions of the format write the counts in a <counts>
  // element.
  c.push_back({"xrdml_counts_element", 13, ".xrdml", 1, [=](const Pattern& p) {
                 std::string counts;
                 for (std::size_t i = 0; i < Points; ++i) counts += (i ? " " : "") + std::to_string(count(p, i));
                 return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<xrdMeasurements xmlns=\"http://www.xrdml.com/XRDMeasurement/2.0\">\n"
                        "  <xrdMeasurement measurementType=\"Scan\">\n    <scan mode=\"Continuous\">\n"
                        "      <dataPoints>\n        <positions axis=\"2Theta\" unit=\"deg\">\n"
                        "          <startPosition>10.0000</startPosition>\n"
                        "          <endPosition>110.0000</endPosition>\n        </positions>\n"
                        "        <commonCountingTime unit=\"seconds\">1.00</commonCountingTime>\n"
                        "        <counts unit=\"counts\">" + counts + "</counts>\n"
                        "      </dataPoints>\n    </scan>\n  </xrdMeasurement>\n</xrdMeasurements>\n";
               }});
  return c;
}

struct Agreement {
  double rp = -1, rwp = -1, chi2 = -1;
};

// The conventional agreement factors of the summary with all non-excluded
// points.
Agreement Final_Agreement(const std::string& sum) {
  const auto lines = Engine_Test::Read_Lines(sum);
  Agreement a;
  bool all = false;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].find("==> RELIABILITY FACTORS") != std::string::npos)
      all = lines[i].find("ALL NON-EXCLUDED POINTS") != std::string::npos;
    if (!all || lines[i].find(" => Conventional Rietveld R-factors for Pattern:  1") != 0) continue;
    const std::string& l = lines[i + 1];
    const auto after = [&](const char* word) {
      const auto at = l.find(word);
      return at == std::string::npos ? -1.0 : std::stod(l.substr(at + std::string(word).size()));
    };
    a.rp = after("Rp:"), a.rwp = after("Rwp:"), a.chi2 = after("Chi2:");
  }
  return a;
}

// The last lines of a run's log.
std::string Tail(const std::vector<std::string>& log) {
  std::string t;
  for (std::size_t i = log.size() > 6 ? log.size() - 6 : 0; i < log.size(); ++i) t += "\n" + log[i];
  return t;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

class Data_Format_Runs : public ::testing::Test {
 public:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};

  static int Run(const std::string& code, const std::string& data) {
    return OS::Run_Program({std::getenv("KESTRANOC"), code, data, code + "_run"}, true);
  }
  // The pattern calculated at the generating values, with Poisson noise.
  static Pattern Simulate(bool wide = false) {
    Pattern p;
    Engine_Test::Write_Text_File("gen.pcr", Control_File(0, false, 0, false, wide));
    std::string flat = "flat\n10.0000 0.0200 110.0000\n";
    for (int i = 0; i < Points; ++i) flat += i % 10 == 9 ? "1\n" : "1 ";
    Engine_Test::Write_Text_File("gen.dat", flat + "\n");
    EXPECT_EQ(Run("gen", "gen.dat"), 0) << Engine_Test::Log_Tail("gen_run.log");
    const auto lines = Engine_Test::Read_Lines("gen.prf");
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind(" 2Theta", 0) != 0) ++at;
    std::mt19937 random(20261228);
    for (std::size_t i = at + 1; i < lines.size() && p.counts.size() < Points; ++i) {
      std::istringstream in(lines[i]);
      double x = 0, yobs = 0, ycal = 0;
      in >> x >> yobs >> ycal;
      std::poisson_distribution<long> counts(ycal);
      p.counts.push_back(counts(random));
    }
    EXPECT_EQ(p.counts.size(), static_cast<std::size_t>(Points));
    return p;
  }
};

// Every format refines to the values and agreement factors of the first,
// the free format; `parameters` are refined.
void Expect_Same_Refinements(const Pattern& pattern, const std::vector<Format_Case>& cases,
                             std::size_t parameters, bool wide = false) {
  std::map<std::string, std::pair<double, double>> reference;
  Agreement reference_agreement;
  for (const Format_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string code = c.name, data = code + c.extension;
    Engine_Test::Write_Text_File(data, c.text(pattern));
    Engine_Test::Write_Text_File(code + ".pcr",
                                 Control_File(c.ins, true, c.rpolarz, c.padded, wide));
    ASSERT_EQ(Data_Format_Runs::Run(code, data), 0) << Engine_Test::Log_Tail(code + "_run.log");
    EXPECT_TRUE(std::filesystem::exists(code + ".prf"));
    EXPECT_FALSE(Has(Engine_Test::Read_Lines(code + ".out"), "NaN"));
    std::map<std::string, std::pair<double, double>> refined;
    for (const auto& p : Engine_Test::Listed_Parameters(code + ".out")) {
      const double ratio = p.name.starts_with("Scale") ? c.scale_ratio : 1.0;
      refined[p.name] = {p.value / ratio, p.sigma / ratio};
    }
    const Agreement a = Final_Agreement(code + ".sum");
    if (reference.empty()) {
      ASSERT_EQ(refined.size(), parameters);
      EXPECT_GT(a.chi2, 0.8);
      EXPECT_LT(a.chi2, 1.25);
      reference = refined, reference_agreement = a;
      continue;
    }
    ASSERT_EQ(refined.size(), reference.size());
    // The largest difference of a value, in deviations of the reference,
    // and of a deviation, relative to it.
    double value_off = 0, sigma_off = 0;
    std::string worst_value, worst_sigma;
    for (const auto& [name, value] : reference) {
      ASSERT_EQ(refined.count(name), 1u) << name;
      const double dv = std::abs(refined[name].first - value.first) / value.second;
      const double ds = std::abs(refined[name].second / value.second - 1.0);
      if (dv > value_off) value_off = dv, worst_value = name;
      if (ds > sigma_off) sigma_off = ds, worst_sigma = name;
    }
    EXPECT_LT(value_off, c.tolerance) << worst_value;
    EXPECT_LT(sigma_off, 0.02) << worst_sigma;
    EXPECT_NEAR(a.rp, reference_agreement.rp, 0.015);
    EXPECT_NEAR(a.rwp, reference_agreement.rwp, 0.015);
    EXPECT_NEAR(a.chi2 * c.variance_factor, reference_agreement.chi2, 0.01 * reference_agreement.chi2);
  }
}

TEST_F(Data_Format_Runs, EveryFormatRefinesToTheSameValues) {
  const Pattern pattern = Simulate();
  ASSERT_EQ(pattern.counts.size(), static_cast<std::size_t>(Points));
  Expect_Same_Refinements(pattern, Format_Cases(), 9);
}

// The QB3 counter file holds 400 cells 0.2 degrees apart, the two end
// cells taking their neighbours' counts: every tenth point of a pattern of
// wide peaks from 10 degrees, in the free format and in the counter file.
TEST_F(Data_Format_Runs, TheFourHundredCellsOfTheCounterFileReadAsTheFreeFormat) {
  const Pattern full = Simulate(true);
  ASSERT_EQ(full.counts.size(), static_cast<std::size_t>(Points));
  Pattern cells;
  cells.step = 0.2;
  for (std::size_t i = 0; i < 400; ++i) cells.counts.push_back(full.counts[10 * i]);
  cells.counts.front() = cells.counts[1];
  cells.counts.back() = cells.counts[398];
  const std::vector<Format_Case> cases = {
      {"cells_free", 0, ".dat", 1,
       [](const Pattern& p) {
         return "NaCl on 400 cells\n10.0 0.2 89.8\n" +
                Rows(400, 10, [&](std::size_t i) { return " " + std::to_string(p.counts[i]); });
       }},
      {"cells_qb3", 2, ".dat", 1, [](const Pattern& p) {
         // Theta of the first cell, then the counts: the first of each
         // line after the sixth in a field of three implied decimals,
         // written with its point.
         std::string t = "12-MAR-1994 10:31\nNaCl on the QB3 cells\n  17   12345\n"
                         "monochromator Ge(311)\nsample in a vanadium can\n  5.000";
         for (std::size_t i = 0; i < 400; ++i) {
           if (i >= 10 && i % 10 == 0) t += "\n" + F("(f7.1)", static_cast<double>(p.counts[i]));
           else t += F("(i6)", p.counts[i]);
         }
         return t + "\n";
       }}};
  Expect_Same_Refinements(cells, cases, 9, true);
}

// ---- bad files ------------------------------------------------------------

std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

// The file cut short as a transfer cut short ends it: its last line of
// numbers lost and the one before cut after half of its numbers (none of a
// line of one, the x alone of an x-y line), with no newline after it.
std::string Truncated(const std::string& text) {
  std::vector<std::string> lines = Lines_Of(text);
  const auto numbers = [](const std::string& l) { return l.find_first_of("0123456789") != std::string::npos; };
  while (!lines.empty() && !numbers(lines.back())) lines.pop_back();
  lines.pop_back();
  std::string& last = lines.back();
  if (!last.empty() && last.back() == '\r') last.pop_back();
  // The ends of the words that hold a digit.
  std::vector<std::size_t> ends;
  for (std::size_t i = 0, start = 0; i < last.size(); ++i) {
    if (std::strchr(" \t,", last[i])) {
      start = i + 1;
      continue;
    }
    if ((i + 1 == last.size() || std::strchr(" \t,", last[i + 1])) &&
        numbers(last.substr(start, i + 1 - start)))
      ends.push_back(i + 1);
  }
  last.resize(ends.size() < 2 ? 0 : ends[ends.size() / 2 - 1]);
  std::string t = Joined(lines);
  t.pop_back();
  return t;
}

// Line `line` (1-based) with the last digit of its first number written as
// the letter O, a typing slip that keeps the columns.
std::string Letter_In(const std::string& text, std::size_t line) {
  std::vector<std::string> lines = Lines_Of(text);
  std::string& l = lines.at(line - 1);
  std::size_t at = l.find_first_of("0123456789");
  while (at + 1 < l.size() && std::isdigit(static_cast<unsigned char>(l[at + 1]))) ++at;
  l[at] = 'O';
  return Joined(lines);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct Bad_Case {
  const char* name;
  const char* format;  // the good case it is made from
  std::function<std::string(const std::string&)> spoil;
  std::string says;  // a line of the run's log
};

// A bad file stops the run non-zero, saying why and naming the file and its
// line, before any refinement: no profile file, the control file as it
// was.
TEST_F(Data_Format_Runs, BadFilesStopTheRunNamingTheFileAndLine) {
  const Pattern pattern = Simulate();
  ASSERT_EQ(pattern.counts.size(), static_cast<std::size_t>(Points));
  const auto truncated = [](const std::string& t) { return Truncated(t); };
  const auto letter = [](std::size_t line) {
    return [line](const std::string& t) { return Letter_In(t, line); };
  };
  const auto replaced = [](std::string from, std::string to) {
    return [from, to](const std::string& t) { return Replaced(t, from, to); };
  };
  const Bad_Case cases[] = {
      {"free_truncated", "free", truncated, ""},
      {"free_more_points", "free", replaced("10.0 0.02 110.0", "10.0 0.02 120.0"), ""},
      {"free_zero_step", "free", replaced("10.0 0.02 110.0", "10.0 0.0 110.0"), ""},
      {"free_negative_step", "free", replaced("10.0 0.02 110.0", "10.0 -0.02 110.0"), ""},
      {"free_letter", "free", letter(200), ""},
      {"qa7_truncated", "qa7_counters", truncated, ""},
      {"qa7_letter", "qa7_counters", letter(200), ""},
      {"psd_truncated", "psd_counters", truncated, ""},
      {"psd_letter", "psd_counters", letter(200), ""},
      {"summed_truncated", "summed_counters", truncated, ""},
      {"summed_letter", "summed_counters", letter(200), ""},
      {"scans_truncated", "synchrotron_scans", truncated, ""},
      {"scans_letter", "synchrotron_scans", letter(200), ""},
      {"synchrotron_truncated", "synchrotron", truncated, ""},
      {"synchrotron_letter", "synchrotron", letter(200), ""},
      {"two_axis_truncated", "two_axis_sigmas", truncated, ""},
      {"two_axis_more_points", "two_axis_sigmas", replaced("    5001   295.0", "    6001   295.0"), ""},
      {"two_axis_letter", "two_axis_sigmas", letter(200), ""},
      {"qf_truncated", "qf_triplets", truncated, ""},
      {"qf_more_points", "qf_triplets", replaced(" 5001 295.0", " 6001 295.0"), ""},
      {"qf_letter", "qf_triplets", letter(200), ""},
      {"dmc_truncated", "dmc", truncated, ""},
      {"dmc_more_points", "dmc", replaced(" 10.0 0.02 110.0", " 10.0 0.02 120.0"), ""},
      {"dmc_zero_step", "dmc", replaced(" 10.0 0.02 110.0", " 10.0 0.0 110.0"), ""},
      {"dmc_letter", "dmc", letter(200), ""},
      {"uxd_truncated", "uxd_counts", truncated, ""},
      {"uxd_more_points", "uxd_counts", replaced("_STEPCOUNT = 5001", "_STEPCOUNT = 6001"), ""},
      {"uxd_zero_step", "uxd_counts", replaced("_STEPSIZE = 0.02", "_STEPSIZE = 0"), ""},
      {"uxd_negative_step", "uxd_counts", replaced("_STEPSIZE = 0.02", "_STEPSIZE = -0.02"), ""},
      {"uxd_letter", "uxd_counts", letter(200), ""},
      {"uxd_theta_truncated", "uxd_theta_tabs", truncated, ""},
      {"uxd_theta_letter", "uxd_theta_tabs", letter(200), ""},
      {"xys_truncated", "xys_heading", truncated, ""},
      {"xys_letter", "xys_heading", letter(200), ""},
      // The X-Y-sigma reader takes blanks and tabs between its numbers,
      // not commas.
      {"xys_commas", "xys_heading",
       [](std::string t) {
         std::replace(t.begin(), t.end(), '\t', ',');
         return t;
       },
       " =>  FindFMT: invalid character in a numeric field !"},
      {"xy_truncated", "xy_plain", truncated, ""},
      // More lines than the program holds points: the pattern would end
      // at the limit.
      {"xy_too_many_points", "xy_plain",
       [](const std::string& t) {
         std::string more = t + "\n";
         for (int i = 0; i < 70000; ++i) more += F("(f10.4)", 110.02 + 0.001 * i) + " 500\n";
         return more;
       },
       " =>  Too many points"},
      {"xy_letter", "xy_plain", letter(200), ""},
      {"variable_time_truncated", "variable_time", truncated, ""},
      {"variable_time_zero_step", "variable_time", replaced("10.0 0.02 110.0", "10.0 0 110.0"), ""},
      {"variable_time_letter", "variable_time", letter(200), ""},
      {"gsas_truncated", "gsas_std", truncated, ""},
      {"gsas_more_points", "gsas_std", replaced("BANK 1 5001", "BANK 1 6001"), ""},
      {"gsas_zero_step", "gsas_std", replaced("1000.0 2.0", "1000.0 0.0"), ""},
      {"gsas_letter", "gsas_std", letter(200), ""},
      {"gsas_esd_truncated", "gsas_esd", truncated, ""},
      {"gsas_esd_more_points", "gsas_esd", replaced("BANK 1 5001", "BANK 1 6001"), ""},
      {"gsas_esd_letter", "gsas_esd", letter(200), ""},
      {"csv_truncated", "xcelerator_csv", truncated, ""},
      {"csv_more_points", "xcelerator_csv", replaced("No. of points,5001", "No. of points,6001"), ""},
      {"csv_letter", "xcelerator_csv", letter(200), ""},
      {"udf_truncated", "panalytical_udf", truncated, ""},
      {"udf_more_points", "panalytical_udf", replaced("10.0000,110.0000", "10.0000,120.0000"), ""},
      {"udf_zero_step", "panalytical_udf", replaced("ScanStepSize,0.020", "ScanStepSize,0.0"), ""},
      {"udf_letter", "panalytical_udf", letter(200), ""},
      {"jcp_truncated", "panalytical_jcp", truncated, ""},
      {"jcp_more_points", "panalytical_jcp", replaced("## NPOINTS= 5001", "## NPOINTS= 6001"), ""},
      {"jcp_letter", "panalytical_jcp", letter(200), ""},
      {"xrdml_truncated", "xrdml", truncated, ""},
      {"xrdml_zero_step", "xrdml", replaced("<endPosition>110.0000", "<endPosition>10.0000"), ""},
      {"xrdml_letter", "xrdml", letter(10), ""},
  };
  std::map<std::string, Format_Case> formats;
  for (const Format_Case& f : Format_Cases()) formats.emplace(f.name, f);
  for (const Bad_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Format_Case& f = formats.at(c.format);
    const std::string code = c.name, data = code + f.extension;
    Engine_Test::Write_Text_File(data, c.spoil(f.text(pattern)));
    const std::string control = Control_File(f.ins, true, f.rpolarz, f.padded);
    Engine_Test::Write_Text_File(code + ".pcr", control);
    const int status = Run(code, data);
    const auto log = Engine_Test::Read_Lines(code + "_run.log");
    const bool named = Has(log, " => Data file: " + data);
    EXPECT_TRUE(status != 0 && named && (c.says.empty() || Has(log, c.says)))
        << "status " << status << Tail(log);
    EXPECT_FALSE(Has(log, "Normal end"));
    EXPECT_FALSE(std::filesystem::exists(code + ".prf"));
    EXPECT_EQ(Engine_Test::Read_Lines(code + ".pcr"), Lines_Of(control));
  }
}

}  // namespace
