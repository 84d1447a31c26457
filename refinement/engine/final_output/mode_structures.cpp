// The structures of a phase refined by symmetry-mode amplitudes (|Jbt| 6):
// in the listing, the structure each single mode (or each irreducible
// representation) gives on its own with the displacement of every atom,
// and the final structure of all modes with deviations propagated from the
// refined amplitudes; scene files of those structures (the distorted one,
// or the reference one with displacement arrows); the phase's CFL file with
// the final positions.  The final positions then replace the phase's atom
// coordinates, so that every output written afterwards shows them.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/final_output/final_output.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/run_files.h"
#include "final_output_internal.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"

namespace Final_Output {

using namespace Internal;

namespace {

using Vec3 = std::array<double, 3>;

// Renders a value with its deviation in at most 80 characters, without outer blanks. Atom_Line
// passes a deviation of 0 because the coordinates of a single-mode structure are listed without
// one.
std::string Vs(float value, float sigma) {
  std::string t;
  ORBX_Text::Value_Sigma_Text(value, sigma, t, 80);
  return Trim(t);
}
// Number 0 marks a value with no refined parameter behind it; it must not index SVALX, so its
// deviation is 0.
float Sigma_Of(int number) { return number != 0 ? Data_Model::Arrays().SVALX(number) : 0.0f; }
// `text` from column `column` (1-based) of `line`: what stood there goes.
void At_Column(std::string& line, std::size_t column, const std::string& text) {
  // For column 17 the line is padded and cut to 16 characters, then the text follows. Because
  // everything from the column onwards is discarded, calls that build one line have to go from
  // left to right.
  line = Pad(line, column - 1).substr(0, column - 1) + text;
}

// The rotation part of an operator's symbol, in the letters of a moment:
// "-x+1/2,y,-z+1/2" gives "-u,v,-w".
std::string Moment_Letters(const std::string& symbol) {
  // Each comma-separated part is split into signed terms, and a term survives only if it holds a
  // coordinate letter. In "-x+1/2" the plus sign flushes "-x", which is kept, and the closing
  // flush drops "+1/2"; the letter change then gives "-u".
  std::string out;
  std::size_t start = 0;
  const std::string s = symbol.substr(0, std::min<std::size_t>(symbol.size(), 40));
  while (start <= s.size()) {
    // Without a further comma, find returns npos; the minimum turns that into the end of the text,
    // so the last part is still processed before the loop breaks.
    const std::size_t comma = std::min(s.find(',', start), s.size());
    const std::string part = s.substr(start, comma - start);
    std::string kept, term;
    const auto flush = [&] {
      if (term.find_first_of("xyzXYZ") != std::string::npos) kept += term;
      term.clear();
    };
    for (char c : part) {
      if (c == ' ') continue;
      // A sign that opens a part meets an empty term and does not flush, so a leading minus stays
      // attached to its letter.
      if ((c == '+' || c == '-') && !term.empty()) flush();
      term += c;
    }
    flush();
    // "1/2+x" leaves "+x" once the translation is gone; the plus is removed to give "x".
    if (!kept.empty() && kept[0] == '+') kept.erase(0, 1);
    for (char& c : kept) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
    // Testing start as well as out puts the separator in even when the first part gave no text, so
    // the later components keep their places.
    if (!out.empty() || start > 0) out += ",";
    out += kept;
    if (comma >= s.size()) break;
    start = comma + 1;
  }
  return out;
}

// Data of one phase gathered once by Write_Mode_Structures and then only read by the drawing code.
// The three vectors have one entry per amplitude and are indexed with a mode vector's Nm minus 1.
// It points to the phase record without owning it.
struct Mode_Phase {
  // The atoms of the phase are numbered offset + 1 to offset + Nat in the run's atom list.
  int offset = 0;
  const Data_Model::Phase_Record* ph = nullptr;
  std::vector<float> amplitude;  // A(u), u = 1.. at [u - 1]
  std::vector<int> number;       // P(u)
  std::vector<int> flag;         // F(u)
  std::string spaceg, cell;
  std::vector<std::string> symmetry;  // SYMM and MSYM lines, alternating
};

// x of atom g displaced by the records that `take` accepts, each with its
// coefficient, vector and amplitude.
template <class Take>
Vec3 Displaced(const Mode_Phase& m, const Data_Model::Atom_Param_Record& a, Take take) {
  // Starts from the atom's stored coordinates, so the result is a displaced structure only as long
  // as those coordinates have not yet been replaced by the final ones.
  Vec3 r{a.Atom_Values[1], a.Atom_Values[2], a.Atom_Values[3]};
  for (const Data_Model::Mode_Vector_Record& mv : m.ph->Mode_Vectors) {
    // Padding before the cut makes short labels comparable whatever their trailing blanks. Only
    // the first six characters count, so atoms that agree in them receive the same displacement.
    if (Pad(mv.Atm, 6).substr(0, 6) != Pad(a.Atom_Label, 6).substr(0, 6)) continue;
    // The range test on Nm comes first because the next line uses it as an index; a record that
    // names no existing amplitude contributes nothing.
    if (mv.Nm < 1 || mv.Nm > static_cast<int>(m.amplitude.size()) || !take(mv)) continue;
    // A coefficient of 0.5, an amplitude of 0.02 and a Vx of 1 move x by 0.01, in fractions of the
    // cell.
    const double f = static_cast<double>(mv.Coeff) * m.amplitude[static_cast<std::size_t>(mv.Nm - 1)];
    r[0] += f * mv.Vx;
    r[1] += f * mv.Vy;
    r[2] += f * mv.Vz;
  }
  return r;
}

// Evaluates the quadratic form of the fractional displacement with the metric GD, so oblique axes
// are handled too. In a rectangular cell with a = 5, a shift of 0.01 along x gives sqrt(0.01 x 25
// x 0.01) = 0.05.
double Length(const Data_Model::Phase_Record& ph, const Vec3& d) {
  double s = 0.0;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) s += d[i] * ph.Phase_Cell.GD[i][j] * d[j];
  // Rounding may leave a tiny negative sum; the clamp keeps the root from becoming NaN.
  return std::sqrt(std::max(s, 0.0));
}

// Keyword, label and type fill exactly columns 1 to 16, and the coordinates start at 17, 29 and
// 41. The type is cut to four characters so that it cannot run into x.
std::string Atom_Line(const Data_Model::Atom_Param_Record& a, const Vec3& x) {
  std::string l = "Atom " + Pad(a.Atom_Label, 6).substr(0, 6) + " " + Pad(a.Typ, 4).substr(0, 4);
  At_Column(l, 17, Vs(static_cast<float>(x[0]), 0.0f));
  At_Column(l, 29, Vs(static_cast<float>(x[1]), 0.0f));
  At_Column(l, 41, Vs(static_cast<float>(x[2]), 0.0f));
  return l;
}

// The three fractional shifts and the resulting distance, 42 characters in all; the single-mode
// lines and the final-structure lines both end with this block.
std::string Displacement_Fields(const Data_Model::Phase_Record& ph, const Vec3& d) {
  return Format_IO::Write("(3f10.5,f12.5)", static_cast<float>(d[0]), static_cast<float>(d[1]),
                          static_cast<float>(d[2]), static_cast<float>(Length(ph, d)));
}

// One scene file: its title, then the shared lines, the atoms, the
// structure lines and, for the reference structure, the arrow block.
struct Scene_Builder {
  // Both are references, so the records and the Mode_Phase must outlive the builder.
  Data_Model::Engine_Records& R;
  const Mode_Phase& m;
  std::vector<std::string> lines;
  // Draw appends one vector per atom in atom order, and Finish reads them back by position; Draw
  // therefore has to run before Finish is called with arrows.
  std::vector<Vec3> w;  // display vector of each atom
  Scene_Builder(Data_Model::Engine_Records& records, const Mode_Phase& mp, const std::string& title)
      : R(records), m(mp) {
    // The shared lines are copied here, so spaceg and cell must be filled in before a builder is
    // constructed.
    lines = {title, m.spaceg, m.cell, "box -0.29 1.29  -0.31 1.31 -0.25 1.25"};
  }
  // Closes the scene after Draw has added the atoms: first the structure lines taken from the atom
  // comments, then, if asked for, the arrow block.
  void Finish(bool arrows) {
    for (int g = m.offset + 1; g <= m.offset + m.ph->Nat; ++g)
      for (const std::string& l : Scene_Structure_Lines(Data_Model::Atom(R, g).Atom_Comment))
        lines.push_back(l);
    if (!arrows) return;
    double largest = 0.0;
    for (const Vec3& v : w)
      for (double x : v) largest = std::max(largest, std::fabs(x));
    // The scale brings the largest component of all arrows to 1.2 whatever the size of the
    // distortion: a largest component of 0.05 gives a scale of 24. If nothing moves the scale is
    // 0, which avoids a division by zero.
    const float s = largest > 0.0 ? static_cast<float>(1.2 / largest) : 0.0f;
    const char lattice =
        m.ph->Phase_SpaceGroup.Lattice_Letter.empty() ? 'P' : m.ph->Phase_SpaceGroup.Lattice_Letter[0];
    lines.insert(lines.end(), {"arrow_disp", "{", std::string("LATTICE ") + lattice,
                               "K   0.0   0.0   0.0"});
    lines.insert(lines.end(), m.symmetry.begin(), m.symmetry.end());
    for (int g = m.offset + 1; g <= m.offset + m.ph->Nat; ++g) {
      const Vec3& v = w[static_cast<std::size_t>(g - m.offset - 1)];
      // Atoms that practically do not move get no arrow entry. The vectors already carry the
      // factor 10 from Draw, so the limit corresponds to 1e-6 in the units of the cell lengths.
      if (std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]) < 1e-5) continue;
      const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, g);
      std::string l = "MATOM " + Pad(a.Atom_Label, 6).substr(0, 6) + " " + Pad(a.Typ, 4).substr(0, 4);
      At_Column(l, 18, Format_IO::Write("(3f10.5)", a.Atom_Values[1], a.Atom_Values[2], a.Atom_Values[3]));
      lines.push_back(l + "   Scale " + Format_IO::Write("(f8.4)", s));
      lines.push_back("SKP    1   1  " +
                      Format_IO::Write("(3f10.5)", static_cast<float>(v[0]), static_cast<float>(v[1]),
                                       static_cast<float>(v[2])) +
                      "  0.00000  0.00000  0.00000    0.00000");
    }
    lines.emplace_back("}");
  }
};

// One drawn structure (a single mode or a representation): the scene
// atoms, the listing lines, the display vectors.
template <class Take>
void Draw(Data_Model::Engine_Records& R, const Mode_Phase& m, Scene_Builder* scene, bool reference,
          Take take, std::vector<std::string>& listing) {
  // Adds every atom of the phase to the listing and, when scene is not null, to the scene. A null
  // scene gives a listing without a file.
  const Data_Model::Phase_Record& ph = *m.ph;
  for (int g = m.offset + 1; g <= m.offset + ph.Nat; ++g) {
    const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, g);
    const Vec3 r = Displaced(m, a, take);
    const Vec3 x0{a.Atom_Values[1], a.Atom_Values[2], a.Atom_Values[3]};
    // With `reference` the undisplaced coordinates are shown, while the displacement columns still
    // hold the shift caused by the accepted modes.
    std::string line = Atom_Line(a, reference ? x0 : r);
    // This has to happen before the displacement fields are put into the line, since they belong
    // to the listing only.
    if (scene != nullptr)
      scene->lines.push_back(Trim(line) + "  " + Trim(Scene_Display_Text(a.Atom_Comment)));
    const Vec3 d{r[0] - x0[0], r[1] - x0[1], r[2] - x0[2]};
    At_Column(line, 52, Displacement_Fields(ph, d));
    listing.push_back("     " + Trim(line));
    if (scene != nullptr) {
      const auto& c = ph.Phase_Cell.lengths;
      // Fractional shifts times the cell lengths are comparable between axes of different length.
      // The common factor 10 cancels in the drawn arrows, because Finish scales by the largest
      // component.
      scene->w.push_back({10.0 * c[0] * d[0], 10.0 * c[1] * d[1], 10.0 * c[2] * d[2]});
    }
  }
}

constexpr const char* Column_Header =
    "                         X           Y           Z           dx         dy        dz       Dist(A)";

}  // namespace

// Single-mode or representation structures come first because they need the undisplaced
// coordinates; the last atom loop then overwrites these. The amplitudes read from Phase_Values are
// not cleared, so a second call for the same phase would displace its atoms again.
void Write_Mode_Structures(Data_Model::Engine_Records& R, int phase,
                           int /*nat: the atoms are the phase's own*/) {
  Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  // The amplitudes and their parameter numbers are read from the phase's entry for pattern 1,
  // whatever other patterns the phase contributes to.
  const Data_Model::Phase_Pattern_Record& first = Data_Model::Phase_Pattern(R, phase, 1);
  Mode_Phase m;
  m.offset = Data_Model::Phase_Atom_Offset(R, phase);
  m.ph = &ph;
  // The clamp keeps a negative or too large Furth from driving the loop outside the slots. The
  // sources count from 1, the vectors filled here from 0.
  const int n_amp = std::clamp(ph.Furth, 0, Data_Model::MPAR - 97);
  for (int u = 1; u <= n_amp; ++u) {
    m.amplitude.push_back(first.Phase_Values[Data_Model::Phase_Slot::Further(u)]);
    m.number.push_back(first.Phase_Numbers[Data_Model::Phase_Slot::Further(u)]);
    m.flag.push_back(ph.Amplitude_Flags[u]);
  }
  // Common stem of the output files: with the code "run" and phase 2, mode 1 goes to
  // "run_2_mode_1.vtl" and the CFL file is "run_2.cfl".
  const std::string code = Trim(Run_Services::Front_End().pcr_code) + "_" + std::to_string(phase);
  const int lst = Run_Services::Run_File_Unit(2), sum = Run_Services::Summary_Unit();
  // Both texts are collected in memory and written at the very end, so each reaches its unit as
  // one uninterrupted block.
  std::vector<std::string> listing, summary;
  const std::string rule = "   " + std::string(71, '=');
  const std::string head = Format_IO::Write(
      "(a,i3)", "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", phase);
  listing = {"", rule, head, "   ===    Preceded by the structures corresponding to single modes     ===",
             rule, ""};
  summary = {"", rule, head, rule, ""};

  // The CFL head.
  const auto& cell = ph.Phase_Cell;
  std::vector<std::string> cfl{"!", "Title " + Trim(" CFL-file generated from Kestrano for phase: " +
                                                    ph.Phase_Title)};
  std::string cl = "CELL";
  for (std::size_t k = 0; k < 3; ++k)
    cl += " " + Vs(static_cast<float>(cell.lengths[k]), static_cast<float>(cell.length_sigmas[k]));
  for (std::size_t k = 0; k < 3; ++k)
    cl += " " + Vs(static_cast<float>(cell.angles[k]), static_cast<float>(cell.angle_sigmas[k]));
  cfl.push_back(cl.substr(0, std::min<std::size_t>(cl.size(), 80)));
  cfl.emplace_back("!");
  cfl.push_back("SpGR  " + Trim(ph.Phase_SpaceGroup.HM_Symbol));
  cfl.emplace_back("!");

  // The lines every scene file of the phase shares.
  const auto& g = ph.Phase_SpaceGroup;
  m.spaceg = "SPACEG " + Pad(g.HM_Symbol, 20).substr(0, 20);
  m.cell = Format_IO::Write("(a,3f11.5,3f11.4)", "CELL ", cell.lengths[0], cell.lengths[1],
                            cell.lengths[2], cell.angles[0], cell.angles[1], cell.angles[2]);
  int nops = g.Reduced_Count * g.Centrosymmetry_Code;
  // A centrosymmetry code of 0 makes the product vanish and is counted as a doubling: 4 reduced
  // operators with code 0 give 8. The next line limits the count to the operator texts that exist.
  if (nops == 0) nops = 2 * g.Reduced_Count;
  nops = std::min<int>(nops, static_cast<int>(g.Operator_Texts.size()));
  for (int i = 0; i < nops; ++i) {
    const std::string& symbol = g.Operator_Texts[static_cast<std::size_t>(i)];
    m.symmetry.push_back(Trim("SYMM " + Pad(symbol, 50).substr(0, 50)));
    m.symmetry.push_back("MSYM " + Moment_Letters(symbol) + ", 0.0");
  }

  // The flag of the first amplitude decides for the whole phase: below 2 in size each mode is
  // drawn alone, exactly 2 groups the modes by representation, and a larger one leaves only the
  // final structure.
  const int f1 = m.flag.empty() ? 0 : m.flag[0];
  const auto write_scene = [&](const std::string& name, Scene_Builder& s, bool arrows) {
    s.Finish(arrows);
    Write_Whole_File(name, s.lines);
  };
  if (ph.Nat > 0 && std::abs(f1) < 2) {
    for (int u = 1; u <= n_amp; ++u) {
      // The mode's own flag selects its output: negative lists it without a scene file, 1 draws
      // the reference structure with arrows, and other non-negative values draw the distorted
      // structure.
      const int f = m.flag[static_cast<std::size_t>(u - 1)];
      const std::string title = Format_IO::Write(
          "(a,i3,a,a,a,f10.5)", "!Title: Structure corresponding to the single mode #", u,
          " with amplitude ", Trim(ph.Amplitude_Name[u]), " :", m.amplitude[static_cast<std::size_t>(u - 1)]);
      Scene_Builder scene(R, m, title);
      listing.emplace_back("");
      // Skips the eight characters of "!Title: ", which only the scene file needs.
      listing.push_back(" => " + title.substr(8));
      listing.emplace_back(Column_Header);
      Draw(
          R, m, f >= 0 ? &scene : nullptr, f == 1, [u](const auto& mv) { return mv.Nm == u; },
          listing);
      if (f >= 0) write_scene(code + "_mode_" + std::to_string(u) + ".vtl", scene, f == 1);
      listing.emplace_back("");
    }
  } else if (ph.Nat > 0 && std::abs(f1) == 2) {
    std::vector<std::string> irreps;
    // Collects the representations in order of first appearance; the 12-character form used here
    // must match the one used in the comparisons below.
    for (const auto& mv : ph.Mode_Vectors) {
      const std::string label = Pad(mv.Irrep, 12).substr(0, 12);
      if (std::find(irreps.begin(), irreps.end(), label) == irreps.end()) irreps.push_back(label);
    }
    // Several mode vectors, for different atoms, can share one amplitude. The marks let each
    // amplitude enter the sums once only, over all representations; element 0 stays unused because
    // Nm starts at 1.
    std::vector<bool> taken(static_cast<std::size_t>(n_amp) + 1, false);
    for (const std::string& irrep : irreps) {
      double S = 0.0, T = 0.0;
      for (const auto& mv : ph.Mode_Vectors) {
        if (Pad(mv.Irrep, 12).substr(0, 12) != irrep || mv.Nm < 1 || mv.Nm > n_amp) continue;
        if (taken[static_cast<std::size_t>(mv.Nm)]) continue;
        taken[static_cast<std::size_t>(mv.Nm)] = true;
        const int q = m.number[static_cast<std::size_t>(mv.Nm - 1)];
        // A refined amplitude is read from the parameter list together with its deviation. An
        // unrefined one comes from the phase, has deviation 0, and so adds to S but not to T.
        const double v = q != 0 ? Data_Model::Arrays().VALX(q) : m.amplitude[static_cast<std::size_t>(mv.Nm - 1)];
        const double s = Sigma_Of(q);
        S += v * v;
        T += (v * s) * (v * s);
      }
      // Propagates the deviations to the root of the sum of squares, taking the amplitudes as
      // uncorrelated. Amplitudes 0.3 and 0.4, both with deviation 0.01, give G = 0.5 and sqrt(T) /
      // G = 0.005 / 0.5 = 0.01.
      const double G = std::sqrt(S), sg = G > 1e-6 ? std::sqrt(T) / G : T;
      const std::string title =
          "!Title: Structure corresponding to the single Irreducible representation:" + Trim(irrep);
      Scene_Builder scene(R, m, title);
      listing.emplace_back("");
      listing.push_back(" => Structure corresponding to the single Irreducible representation:" +
                        Trim(irrep));
      listing.emplace_back(Column_Header);
      // Here a scene is made for every representation; flag 2 shows the reference structure with
      // arrows, flag -2 the distorted one.
      Draw(
          R, m, &scene, f1 == 2,
          [&irrep](const auto& mv) { return Pad(mv.Irrep, 12).substr(0, 12) == irrep; }, listing);
      const std::string global = "   => Global Amplitude of Representation " + irrep + " : " +
                                 Vs(static_cast<float>(G), static_cast<float>(sg));
      listing.emplace_back("");
      listing.push_back(global);
      summary.push_back(global);
      write_scene(code + "_Irrep_" + Trim(irrep) + ".vtl", scene, f1 == 2);
      listing.emplace_back("");
    }
    summary.emplace_back(" ");
  }

  // The final structure of all modes.
  listing.emplace_back("");
  listing.emplace_back(" => Final Complete Structure with contribution of all modes ");
  listing.emplace_back(
      "                           X             Y             Z           Biso           Occ     "
      "        dx        dy        dz       Dist(A)");
  summary.emplace_back("");
  summary.emplace_back(
      "                           X             Y             Z           Biso           Occ     ");
  cfl.emplace_back("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
  for (int a = m.offset + 1; a <= m.offset + ph.Nat; ++a) {
    Data_Model::Atom_Param_Record& at = Data_Model::Atom(R, a);
    const Vec3 r = Displaced(m, at, [](const auto&) { return true; });
    // These deviations stem from the refined amplitudes alone; Biso and occupancy take theirs from
    // their own parameter numbers.
    const std::array<double, 3> sd = Mode_Position_Deviations(ph, at.Atom_Label, m.number);
    const std::array<float, 5> values{static_cast<float>(r[0]), static_cast<float>(r[1]),
                                      static_cast<float>(r[2]), at.Atom_Values[4], at.Atom_Values[5]};
    const std::array<float, 5> sigmas{static_cast<float>(sd[0]), static_cast<float>(sd[1]),
                                      static_cast<float>(sd[2]),
                                      Sigma_Of(at.Atom_Numbers[4]), Sigma_Of(at.Atom_Numbers[5])};
    std::string line = Cfl_Atom_Line(ph, at, values, sigmas);
    // The CFL file and the summary take the line before the displacement columns are added below,
    // so only the listing shows them.
    cfl.push_back(Trim(line));
    summary.push_back("     " + Trim(line));
    const Vec3 d{r[0] - at.Atom_Values[1], r[1] - at.Atom_Values[2], r[2] - at.Atom_Values[3]};
    At_Column(line, 88, Displacement_Fields(ph, d));
    listing.push_back("     " + line);
    // The replacement must stay last in the loop body: the displacement above is the difference
    // from the old coordinates and would come out as zero afterwards.
    for (int k = 1; k <= 3; ++k) at.Atom_Values[k] = static_cast<float>(r[static_cast<std::size_t>(k - 1)]);
  }
  // The positions now carry the modes: a structure factor worked out later
  // takes them without displacing them again.
  for (Data_Model::Mode_Amplitude_Record& a : ph.Mode_Amplitudes) a.Amplitude = 0.0f;
  cfl.emplace_back("!");
  summary.emplace_back("");
  listing.emplace_back("");
  cfl.emplace_back("!   Valtren instructions ");
  // The two instructions are left out for the bond-valence choice; the distance limits and the
  // tolerance are written in either case.
  if (ph.Jdi != Data_Model::Coordinate_Output::Bond_Valence) {
    cfl.emplace_back("DISTANCE ");
    cfl.emplace_back("RESTRAINTS ");
  }
  cfl.push_back(Format_IO::Write("(a,2f8.4)", "DMAX ", ph.Max_dst, ph.Max_Angle));
  cfl.push_back(Format_IO::Write("(a,f8.4)", "TOL  ", ph.Tolerance));
  Write_Whole_File(code + ".cfl", cfl);
  for (const std::string& l : listing) Detail::Put(lst, l);
  for (const std::string& l : summary) Detail::Put(sum, l);
}

namespace Internal {

// Each coordinate is linear in the amplitudes, so its variance is the double sum of the single
// contributions times their correlations. Labels and mode numbers are filtered as in Displaced, so
// that positions and deviations rest on the same records.
std::array<double, 3> Mode_Position_Deviations(const Data_Model::Phase_Record& ph,
                                               const std::string& label,
                                               const std::vector<int>& numbers) {
  struct Term {
    int q;
    Vec3 a;  // coefficient x vector x deviation of the amplitude
  };
  std::vector<Term> terms;
  const int n_amp = static_cast<int>(numbers.size());
  for (const auto& mv : ph.Mode_Vectors) {
    if (Pad(mv.Atm, 6).substr(0, 6) != Pad(label, 6).substr(0, 6)) continue;
    if (mv.Nm < 1 || mv.Nm > n_amp) continue;
    const int q = numbers[static_cast<std::size_t>(mv.Nm - 1)];
    // An unrefined amplitude has no deviation, and 0 is no valid index into RJAC.
    if (q == 0) continue;
    const double s = Sigma_Of(q);
    terms.push_back({q, {mv.Coeff * mv.Vx * s, mv.Coeff * mv.Vy * s, mv.Coeff * mv.Vz * s}});
  }
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  // Normalises an element of RJAC by its two diagonal elements. Equal numbers give exactly 1, so
  // several vectors driven by one parameter add linearly; a diagonal product that is not positive
  // counts as no correlation.
  const auto correlation = [&A](int i, int j) {
    if (i == j) return 1.0;
    const double p = static_cast<double>(A.RJAC(i, i)) * A.RJAC(j, j);
    return p > 0.0 ? A.RJAC(i, j) / std::sqrt(p) : 0.0;
  };
  std::array<double, 3> var{};
  // Contributions of 0.003 and 0.004 give a deviation of 0.005 when uncorrelated and 0.007 when
  // fully correlated; opposite signs reduce it.
  for (const Term& t : terms)
    for (const Term& u : terms) {
      const double r = correlation(t.q, u.q);
      for (std::size_t k = 0; k < 3; ++k) var[k] += t.a[k] * u.a[k] * r;
    }
  // Negative correlations can cancel the sum to slightly below zero through rounding, hence the
  // clamp before the root.
  for (double& v : var) v = std::sqrt(std::max(v, 0.0));
  return var;
}

}  // namespace Internal

}  // namespace Final_Output
