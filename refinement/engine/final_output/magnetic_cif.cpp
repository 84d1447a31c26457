// The magnetic CIF of a magnetic phase in P1: every magnetic atom of the
// magnetic cell (the nuclear cell multiplied along each axis by the
// denominator of the propagation vector's component) with its moment.
//
// The moments of the cells after the first follow the sign (-1)^(2 T.k)
// of the translation T, which holds for components 0 and 1/2 (any sign);
// a phase with another component gets no file and a line in the listing
// that says why.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/basis_functions.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/results/vector_conversions.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/run_files.h"
#include "final_output_internal.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_files_dates.h"
#include "text_math/orbx_text.h"

namespace Final_Output {

namespace {

using Vec3 = std::array<float, 3>;

// Both loops of the file, positions and moments, cut and pad their labels to this one width, so a
// site reads the same in each. The a8 fields of their layouts have to change with it.
constexpr std::size_t Site_Label_Width = 8;

// One image of an atom. The position x starts in units of the nuclear cell and is later turned
// into a fraction of the magnetic cell. An image that falls on an earlier one is marked with keep
// = false rather than erased, so the order that the labelling relies on stays as generated.
struct Generated_Atom {
  Vec3 x{}, m{};
  std::string label, type;
  bool keep = true;
};

std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

std::string Value_Sigma(float value, float sigma) {
  std::string text;
  ORBX_Text::Value_Sigma_Text(value, sigma, text);
  return Trimmed(text);
}

// The moment of atom a under operator j (1-based) of phase p.
Vec3 Moment(Data_Model::Engine_Records& R, const Data_Model::Phase_Record& ph, int p,
            const Data_Model::Atom_Param_Record& a, int j, int basis_offset) {
  const auto& v = a.Atom_Values;
  Vec3 m{};
  // With basis functions the atom's values are mixing coefficients, not moment components: the
  // moment is the sum over the functions of coefficient times function, and operator j enters
  // through the tables, so no rotation is applied here.
  if (ph.Isy == Data_Model::Symmetry_Input::Basis_Functions) {
    // The atom's number counts within its own phase, while the tables run on through all phases.
    // If the phases before this one have |MagMat| of 2 and 1, the offset is 3 and Mag 1 becomes
    // rho 4.
    const int rho = a.Mag + basis_offset;
    // A number outside the tables gives a zero moment instead of an index past their end.
    if (rho < 1 || rho > Data_Model::NIREPS) return m;
    const Data_Model::Basis_Functions& B = Data_Model::Basis(R);
    // The nine coefficients are not contiguous in the atom's values: the seventh is read from slot
    // 13, as slot 12 is passed over. The clamp below keeps the index inside this table.
    const int slots[9] = {6, 7, 8, 9, 10, 11, 13, 14, 15};
    for (int b = 1; b <= std::clamp(ph.N_Bas, 0, 9); ++b) {
      const float c = v[slots[b - 1]];
      for (int q = 1; q <= 3; ++q) {
        // Re(c (Br + i Bi)), with c imaginary for an indicator 1.
        const float br = B.BASR(q, b, rho, j), bi = B.BASI(q, b, rho, j);
        // With c = 2, Br = 0.5 and Bi = 1, a real coefficient adds 1 to the component. An
        // imaginary one adds the real part of 2i(0.5 + i), which is -2.
        m[static_cast<std::size_t>(q - 1)] += ph.Coef_Imag_Flags[b] == 1 ? -c * bi : c * br;
      }
    }
    return m;
  }
  Vec3 M{v[6], v[7], v[8]};
  // For this job code slots 6 to 8 hold spherical components. They are brought to the crystal axes
  // first, because the rotations applied below act on crystal components.
  if (ph.JBT == -Data_Model::Phase_Job::Magnetic) {
    Results::Matrix3 orth{};
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c)
        orth[r][c] = static_cast<float>(ph.Phase_Cell.Orth_Cr_cel[r][c]);
    M = Results::Spherical_To_Crystal(v[6], v[7], v[8], orth,
                                      {ph.Phase_Cell.lengths[0], ph.Phase_Cell.lengths[1],
                                       ph.Phase_Cell.lengths[2]});
  }
  // An atom without a magnetic matrix keeps the same moment under every operator.
  if (a.Mag == 0) return M;
  // The code is a signed catalogue index: its magnitude picks the rotation and its sign multiplies
  // the result. Code -3 takes rotation 3 and reverses the moment, and code 0 gives no moment at
  // all.
  const int code = ph.MagOp_Index(std::clamp(a.Mag, 1, Data_Model::NMAGM), j);
  if (code == 0) return m;
  const auto rotation = ORBX_Space_Groups::Rotation_Catalogue_Entry(std::abs(code));
  const float sign = code < 0 ? -1.0f : 1.0f;
  for (std::size_t r = 0; r < 3; ++r)
    m[r] = sign * (rotation[r][0] * M[0] + rotation[r][1] * M[1] + rotation[r][2] * M[2]);
  (void)p;
  return m;
}

}  // namespace

// Builds all the text in memory before touching the file. The atoms of the phase follow `offset`
// in the run's atom list. It returns true when the file has been written, and false when the
// propagation vector does not suit or the writing fails; neither case stops the run, unlike the
// checked writers of the shared header.
bool Write_Magnetic_Cif(Data_Model::Engine_Records& R, int p, int offset) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, p);
  // A unit of zero or less means there is no listing, and the messages below are then left out.
  const int listing = Run_Services::Run_File_Unit(2);
  // Propagation vectors and the magnetic cell.
  int K = ph.Nvk;
  std::vector<std::string> labels;
  std::array<int, 3> n{1, 1, 1};
  // A phase without propagation vectors still gets one entry in the vector loop, under the label
  // GM, and its magnetic cell stays equal to the nuclear one.
  if (K == 0) {
    labels.push_back("GM");
    K = 1;
  } else {
    // When the vectors are flagged as pairs, half of the count is used: 4 stored vectors give K =
    // 2.
    if (ORBX_Kit::Trim(ph.Nvk_Pair_Flag) == "Y") K /= 2;
    for (int v = 1; v <= K; ++v) {
      labels.push_back(Trimmed(ORBX_Text::Squeeze_Blanks("Kv_" + Format_IO::Write("(i2)", v))));
      for (int c = 1; c <= 3; ++c) {
        const float k = std::abs(ph.Kvec_Values(v, c));
        // The sign is dropped and the whole part removed, so -0.5 and 1.5 both give 0.5. A value
        // just below a whole number gives f close to 1, which is why that end is accepted as zero
        // too. A component of 0.3333 fails all three tests.
        const float f = k - std::floor(k);
        // The moments of the magnetic cell change sign from cell to cell:
        // only components 0 and 1/2 (modulo 1) can be written so.
        if (std::abs(f) > 1e-5f && std::abs(f - 1.0f) > 1e-5f && std::abs(f - 0.5f) > 1e-5f) {
          if (listing > 0)
            File_Units::Write_Line(
                listing, Format_IO::Write("(a,i2,a,i2,a,f10.5,a)", " => No magnetic CIF for phase ", p,
                                          ": component", c, " of the propagation vector (",
                                          ph.Kvec_Values(v, c),
                                          ") is neither 0 nor 1/2 (the file holds only such cells)"));
          // Nothing has been opened yet, so an older file of this name stays as it was.
          return false;
        }
        // One vector with a half along an axis is enough to double the cell there; a later vector
        // with 0 on that axis does not undo it.
        if (std::abs(f - 0.5f) <= 1e-5f) n[static_cast<std::size_t>(c - 1)] = 2;
      }
    }
  }

  // Translations of the magnetic cell.
  const std::vector<Vec3> centring = Internal::Symbol_Centring(ph.SG_Symbol);
  // The null translation is always the first entry, and the loop over the images counts on that.
  // With k = (0, 0, 1/2) and a C lattice the list holds 2 x (1 + 1) = 4 translations.
  std::vector<Vec3> T;
  for (int i = 0; i < n[0]; ++i)
    for (int j = 0; j < n[1]; ++j)
      for (int l = 0; l < n[2]; ++l) {
        const Vec3 t{static_cast<float>(i), static_cast<float>(j), static_cast<float>(l)};
        T.push_back(t);
        for (const Vec3& c : centring) T.push_back({t[0] + c[0], t[1] + c[1], t[2] + c[2]});
      }

  // The atoms.
  int basis_offset = 0;
  for (int q = 1; q < p; ++q) basis_offset += std::abs(Data_Model::Phase(R, q).MagMat);
  const Vec3 k1{ph.Kvec_Values(1, 1), ph.Kvec_Values(1, 2), ph.Kvec_Values(1, 3)};
  const auto& ops = ph.Phase_SpaceGroup.Operators;
  // The operator count is held to the length of the stored list, so the index below stays inside
  // it.
  const int nsym = std::min(ph.Nsym, static_cast<int>(ops.size()));
  std::vector<Generated_Atom> atoms;
  for (int a = 1; a <= ph.Nat; ++a) {
    const Data_Model::Atom_Param_Record& atom = Data_Model::Atom(R, offset + a);
    // In this mode Moment reads the value slots as coefficients of basis functions, so atoms of
    // the two plain kinds are left out before it is called.
    if (ph.Isy == Data_Model::Symmetry_Input::Basis_Functions &&
        (atom.N_t == Data_Model::Atom_Kind::Isotropic ||
         atom.N_t == Data_Model::Atom_Kind::Anisotropic))
      continue;
    const Vec3 r{atom.Atom_Values[1], atom.Atom_Values[2], atom.Atom_Values[3]};
    const std::string label(Data_Model::Cut_Field(atom.Atom_Label, Data_Model::Atom_Param_Record::Label_Width));
    const std::string type(Data_Model::Cut_Field(atom.Typ, Data_Model::Atom_Param_Record::Typ_Width));
    for (int j = 1; j <= nsym; ++j) {
      const auto& op = ops[static_cast<std::size_t>(j - 1)];
      Vec3 x{};
      for (std::size_t i = 0; i < 3; ++i)
        x[i] = op.Rotation[i][0] * r[0] + op.Rotation[i][1] * r[1] + op.Rotation[i][2] * r[2] +
               op.Translation[i];
      // The moment is worked out once for each operator. The inverted and translated images below
      // reuse it with a factor of 1 or -1.
      const Vec3 m = Moment(R, ph, p, atom, j, basis_offset);
      const auto add = [&](const Vec3& y, float s) {
        atoms.push_back({y, {s * m[0], s * m[1], s * m[2]}, label, type});
      };
      add(x, 1.0f);
      // A moment is an axial vector, so inversion moves the atom and leaves the moment unchanged.
      if (ph.Cen == Data_Model::Centrosymmetry::Centric) add({-x[0], -x[1], -x[2]}, 1.0f);
      // Starts at 1 because the null translation was covered by the two calls above.
      for (std::size_t t = 1; t < T.size(); ++t) {
        const float tk = T[t][0] * k1[0] + T[t][1] * k1[1] + T[t][2] * k1[2];
        // Rounding, not truncation, absorbs the float error in the product. For T = (0, 0, 1) and
        // k = (0, 0, 1/2), 2 T.k is 1 and the moment is reversed. Centring translations count as
        // well: T = (1/2, 1/2, 0) with k = (1, 0, 0) also gives 1. Testing the remainder against 0
        // handles negative odd values, whose remainder is -1.
        const long e = std::lround(2.0f * tk);
        const float s = e % 2 == 0 ? 1.0f : -1.0f;
        add({x[0] + T[t][0], x[1] + T[t][1], x[2] + T[t][2]}, s);
        if (ph.Cen == Data_Model::Centrosymmetry::Centric)
          add({T[t][0] - x[0], T[t][1] - x[1], T[t][2] - x[2]}, s);
      }
    }
  }
  for (Generated_Atom& g : atoms)
    for (std::size_t i = 0; i < 3; ++i) {
      // Dividing by n turns nuclear cell units into fractions of the magnetic cell, and the added
      // 10 makes moderately negative values positive, so that dropping the whole part leaves a
      // fraction from 0 to below 1. For x = -0.25 on a doubled axis, -0.125 + 10 = 9.875 gives
      // 0.875.
      const float y = g.x[i] / static_cast<float>(n[i]) + 10.0f;
      g.x[i] = y - std::trunc(y);
    }
  // Special positions and centring produce the same site more than once. The first image stays and
  // its moment is the one written. Positions count as equal when their three differences add up to
  // at most 0.001. This has to follow the reduction to one cell, or images a whole cell apart
  // would not be recognised.
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (!atoms[i].keep) continue;
    for (std::size_t j = i + 1; j < atoms.size(); ++j)
      if (atoms[j].keep &&
          std::abs(atoms[i].x[0] - atoms[j].x[0]) + std::abs(atoms[i].x[1] - atoms[j].x[1]) +
                  std::abs(atoms[i].x[2] - atoms[j].x[2]) <=
              0.001f)
        atoms[j].keep = false;
  }
  // The labels of the kept atoms: each atom's own, numbered through the
  // images of that atom (Fe1_1, Fe1_2, ...), so that the moments' loop
  // names one site each.
  {
    // The images of an atom stand next to each other, so a change of label marks the next atom and
    // restarts the count. The comparison uses the original label, which is overwritten only
    // afterwards.
    std::string previous = atoms.empty() ? std::string() : atoms.front().label;
    int count = 0;
    for (Generated_Atom& g : atoms) {
      if (!g.keep) continue;
      if (g.label != previous) {
        previous = g.label;
        count = 0;
      }
      g.label = (g.label + "_" + std::to_string(++count)).substr(0, Site_Label_Width);
    }
  }

  // The lines.
  std::vector<std::string> L = {
      "#  ---------------------------------------------",
      "#  Magnetic CIF file generated by Kestrano in P1",
      "#  ---------------------------------------------",
      "# This is a simple mCIF in P1 in the magnetic unit cell",
      "# This is valid only for simple commensurate structures",
      "# (waiting for a more appropriate tool in the future...)",
      "# nCIF file for: " + Trimmed(ph.Phase_Title)};
  std::string stamp;
  ORBX_Files_Dates::Write_Date_Time(stamp);
  L.push_back(Trimmed(stamp));
  // A data block is named (CIF has no nameless block).
  L.push_back(" ");
  L.push_back("data_" + Internal::Cif_Block_Name(R, p));
  for (const char* s : {"_citation_journal_abbrev ?",
                        "_citation_journal_volume ?",
                        "_citation_page_first     ?",
                        "_citation_page_last      ?",
                        "_citation_article_id     ?",
                        "_citation_year           ?",
                        "loop_",
                        "_citation_author_name",
                        "?",
                        "",
                        "_atomic_positions_source_database_code_ICSD  ?",
                        "_atomic_positions_source_other    .  ",
                        "",
                        "_Neel_temperature  ?",
                        "_magn_diffrn_temperature  ?",
                        "_exptl_crystal_magnetic_properties_details",
                        ";",
                        ";",
                        "_active_magnetic_irreps_details",
                        ";",
                        ";",
                        " ",
                        "_magnetic_space_group_standard_setting  'no'"})
    L.push_back(s);
  // The symbol may contain blanks, and a CIF value with blanks has to be quoted.
  L.push_back("_parent_space_group.name_H-M  \"" + Trimmed(ph.SG_Symbol) + "\"");
  for (const char* s : {"", "_magnetic_space_group_BNS_number  ?", "_magnetic_space_group_BNS_name    ?",
                        "_magnetic_space_group_OG_number   ?", "_magnetic_space_group_OG_name     ?",
                        "", "loop_", "_irrep_id", "_irrep_dimension", "_small_irrep_dimension",
                        "_irrep_direction_type", "_irrep_action", "_irrep_modes_number",
                        " ?  ?  ?  ?  ?  ?", ""})
    L.push_back(s);
  const auto& cell = ph.Phase_Cell;
  const char* length_names[3] = {"_magnetic_cell_length_a    ", "_magnetic_cell_length_b    ",
                                 "_magnetic_cell_length_c    "};
  const char* angle_names[3] = {"_magnetic_cell_angle_alpha ", "_magnetic_cell_angle_beta  ",
                                "_magnetic_cell_angle_gamma "};
  // The deviations are multiplied along with the lengths: 5.000 with a deviation of 0.002 on a
  // doubled axis becomes 10.000 with 0.004. The angles below need no factor, since repeating a
  // cell along its axes keeps their directions.
  for (std::size_t i = 0; i < 3; ++i)
    L.push_back(length_names[i] + Value_Sigma(static_cast<float>(n[i]) * cell.lengths[i],
                                              static_cast<float>(n[i]) * cell.length_sigmas[i]));
  for (std::size_t i = 0; i < 3; ++i)
    L.push_back(angle_names[i] + Value_Sigma(cell.angles[i], cell.angle_sigmas[i]));
  L.push_back("");
  L.insert(L.end(), {"loop_", "_magnetic_propagation_vector_seq_id",
                     "_magnetic_propagation_vector_kxkykz"});
  for (int v = 1; v <= K; ++v) {
    const std::array<float, 3> k{ph.Kvec_Values(v, 1), ph.Kvec_Values(v, 2), ph.Kvec_Values(v, 3)};
    std::string text;
    ORBX_Text::Vector_Fraction_Text(k, text);
    text = Trimmed(text);
    // Drops the first and last characters of the text, so that (0 0 1/2) would become 0 0 1/2
    // between the quotes. The size test matters: for a shorter text the unsigned subtraction would
    // wrap round.
    if (text.size() >= 2) text = Trimmed(text.substr(1, text.size() - 2));
    L.push_back(labels[static_cast<std::size_t>(v - 1)] + "  '" + text + "'");
  }
  // The identity is the one operator listed, because every atom of the magnetic cell is written
  // out explicitly.
  for (const char* s : {"", "loop_", "_magnetic_space_group_symop_id",
                        "_magnetic_space_group_symop_operation_xyz",
                        "_magnetic_space_group_symop_operation_mxmymz",
                        "_magnetic_space_group_symop_operation_timereversal",
                        "1   x,y,z  mx,my,mz  +1", "", "loop_", "_magnetic_atom_site_label",
                        "_magnetic_atom_site_type_symbol", "_magnetic_atom_site_fract_x",
                        "_magnetic_atom_site_fract_y", "_magnetic_atom_site_fract_z",
                        "_magnetic_atom_site_occupancy"})
    L.push_back(s);
  for (const Generated_Atom& g : atoms)
    if (g.keep)
      L.push_back(Format_IO::Write(
          "(a8,a6,3f14.5,f8.4)", ORBX_Kit::Padded_To_Width(g.label, Site_Label_Width),
          ORBX_Kit::Padded_To_Width(g.type, 4), g.x[0], g.x[1], g.x[2], 1.0f));
  L.insert(L.end(), {"", "loop_", "_magnetic_atom_site_moment_label",
                     "_magnetic_atom_site_moment_crystalaxis_mx",
                     "_magnetic_atom_site_moment_crystalaxis_my",
                     "_magnetic_atom_site_moment_crystalaxis_mz"});
  // Goes through the same kept atoms in the same order as the position loop. The label ties a
  // moment to its site, and atoms with a zero moment are written too.
  for (const Generated_Atom& g : atoms)
    if (g.keep)
      L.push_back(Format_IO::Write("(a8,3f14.5)",
                                   ORBX_Kit::Padded_To_Width(g.label, Site_Label_Width), g.m[0],
                                   g.m[1], g.m[2]));
  L.push_back("");

  // The i2 field pads a one-digit phase number with a blank, which is squeezed out: code "abc" and
  // phase 3 give "abc3.mcif".
  const std::string name = Trimmed(ORBX_Text::Squeeze_Blanks(
      Trimmed(Run_Services::Front_End().pcr_code) + Format_IO::Write("(i2)", p) + ".mcif"));
  if (!File_Units::Write_Replacing(name, L)) {
    if (listing > 0)
      File_Units::Write_Line(listing, " => The magnetic CIF file " + name + " could not be written");
    return false;
  }
  return true;
}

}  // namespace Final_Output
