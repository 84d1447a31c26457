// The listing of the bond-valence sums and their summary file.
#include <cmath>
#include <string>

#include "orbx_bond_valence_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace ORBX_Bond_Valence::Internal {

namespace {

const std::string Hyphens67 = "    " + std::string(67, '-');

// Nearest integer, halves away from zero (2.5 gives 3). The negated test also catches NaN, which
// comes out as 2000000000, and the bound keeps the cast within a 32-bit int.
int Nint(float x) {
  if (!(std::fabs(x) < 2.0e9f)) return x < 0 ? -2000000000 : 2000000000;
  return static_cast<int>(std::lround(x));
}

// Padding comes before the cut, so a label of two characters still fills the four columns and the
// listing stays aligned.
std::string Label4(const ORBX_Atoms::Atom_Record& atom) {
  return Label_Field(atom.label).substr(0, 4);
}

// The four index lines of the listing and of the summary.
std::vector<std::string> Index_Lines(const Bvs_Results& r) {
  // The values arrive already scaled by the sums; the "/100" and "%" behind them are text only,
  // and nothing is multiplied here. One format for all four keeps the numbers the same width.
  const char* form = "(a,f7.2,a)";
  return {
      Format_IO::Write(
          form, " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =",
          r.gii, " /100"),
      Format_IO::Write(
          form, " =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =",
          r.gii_a, " /100"),
      Format_IO::Write(
          form, " =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =",
          r.gii_b, " %"),
      Format_IO::Write(
          form, " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=",
          r.gii_c, " /100")};
}

// The write status is dropped, so a listing line that cannot be written neither stops the routine
// nor reaches the caller. The summary below does track it.
void Line(int unit, std::string_view text) { File_Units::Write_Line(unit, text); }

}  // namespace

// The flag changes only the line that names the source of the parameters. It is taken from the
// caller and not checked against the tables.
void Write_Sums_Header(int unit, bool external_pairs) {
  const std::string hyphens = "  " + std::string(48, '-');
  Line(unit, "");
  Line(unit, hyphens);
  Line(unit, "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}");
  Line(unit, hyphens);
  Line(unit, "");
  Line(unit, " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}");
  Line(unit, external_pairs ? "   (read from external conditions)"
                            : "   (data read from internal table)");
  Line(unit, "");
}

// Reads the module's tables as well as its arguments, so Table_d0, Table_B0 and Table_Ref must
// have been set for the species of this same list. Entry a of r.atoms belongs to A.Atom[a]; the
// atom list must not be reordered or shortened between the sums and the listing.
void Write_Sums_Listing(const Bvs_Atom_List& A, const Bvs_Results& r, int unit) {
  // The pair parameters of every cation with every anion.
  for (int j = 1; j <= A.N_Cations; ++j)
    for (int k = 1; k <= A.N_Anions; ++k) {
      // Anions follow the cations in the species numbering: with 2 cations, the first anion is
      // species 3 and sits in column index 2 of the tables.
      const int i = A.N_Cations + k;
      // The tables outlive the list they were made for and may be smaller than this one. Such a
      // pair is left out instead of being read beyond the end; the tables are square, so testing
      // the rows covers the columns too.
      if (i > Table_d0.Rows || i > static_cast<int>(A.Species.size())) continue;
      const std::string cation = Species_Field(A.Species[static_cast<std::size_t>(j - 1)]);
      const std::string anion = Species_Field(A.Species[static_cast<std::size_t>(i - 1)]);
      // Entries set from pair lines carry reference 0, whose text is "Unknown"; a number outside
      // the reference list reads the same.
      const int ref = Table_Ref(j - 1, i - 1);
      const std::string_view text = ref >= 0 && ref < Bvs_Reference_Count
                                        ? Bvs_References[static_cast<std::size_t>(ref)]
                                        : std::string_view("Unknown");
      Line(unit, Format_IO::Write("(a,i3,a,a4,a,i3,a,a4,a,f6.3,a,f6.3,a,a)", "   Type", j, ": ",
                                  cation, " with type", i, ": ", anion,
                                  " d0=", Table_d0(j - 1, i - 1), "    B0=", Table_B0(j - 1, i - 1),
                                  "   => Reference: ", std::string(ORBX_Kit::Trim_Right(text))));
      Line(unit, Format_IO::Write("(a,a,a,f6.3,a,a,a,a,f6.3,a)", "   Cation (Eff. radius): ",
                                  cation, "(", A.Radius[static_cast<std::size_t>(j - 1)], ")   ",
                                  "   Anion  (Eff. radius): ", anion, "(",
                                  A.Radius[static_cast<std::size_t>(i - 1)], ")"));
      Line(unit, "");
    }
  // Every atom: its bonds and results.
  for (std::size_t a = 0; a < r.atoms.size(); ++a) {
    const auto& atom = A.Atom[a];
    const auto& res = r.atoms[a];
    Line(unit, "");
    Line(unit, "");
    Line(unit, Hyphens67);
    // The bracketed deviation counts units of the last printed decimal: 0.0123 becomes 12.3, plus
    // 0.5 is 12.8, and the cast cuts it to 12.
    Line(unit, Format_IO::Write("(a,a4,a,f6.3,a,i3,a)",
                                " => Bond-valence and coordination of atom: ", Label4(atom),
                                " occupancy: ", atom.vars[0], "(",
                                static_cast<int>(1000.0f * atom.vars[1] + 0.5f), ")"));
    Line(unit, Hyphens67);
    Line(unit, "");
    // Bond deviations are scaled here to the last decimal of the value before them: a distance
    // deviation of 0.0021 prints as 21 after four decimals, a valence deviation of 0.013 as 13
    // after three. The neighbour number counts from 1, hence the subtraction.
    for (const auto& b : res.bonds)
      Line(unit, Format_IO::Write("(a,a4,a,a4,a,f8.4,a,i4,a,f6.3,a,i3,a)", " (", Label4(atom),
                                  ")-(", Label4(A.Atom[static_cast<std::size_t>(b.neighbour - 1)]),
                                  ") :", b.d, "(", Nint(1.0e4f * b.sigma_d), ")  ", b.v, "(",
                                  Nint(1.0e3f * b.sigma_v), ")"));
    // With no counted neighbour there is nothing to average, so the atom gets its heading and this
    // warning, and the loop moves on before the result lines.
    if (res.n == 0) {
      Line(unit, "  => Warning!! atom: " + Label_Field(atom.label) + " is non-coordinated");
      Line(unit, "     Increase the tolerance factor for ionic radii");
      continue;
    }
    Line(unit, "");
    Line(unit,
         Format_IO::Write("(a,i5,a,f5.2,a,a4)", " Coordination number: ", res.n,
                          "      Eff.Coor. number: ", res.n_eff, "  for atom: ", Label4(atom)));
    // Unlike the bond deviations, sigma_mean_d and sigma_sum are already integers in units of 1e-4
    // and 1e-3. Scaling them again would print them too large.
    Line(unit, Format_IO::Write("(a,f8.4,a,i4,a,f8.3,a)", " Average distance  :", res.mean_d, "(",
                                res.sigma_mean_d, ")  Distortion:  ", res.distortion, " xE-04"));
    Line(unit, Format_IO::Write("(a,f8.4,a,f6.3)", " Predicted distance:", res.predicted_d,
                                "        Single bond-valence S=", res.single_s));
    // The charge keeps its sign here, so an atom of charge -2 shows -2.000.
    Line(unit, Format_IO::Write("(a,f8.3)",
                                "                                      Valence: ", atom.charge));
    Line(unit, Format_IO::Write("(a,f8.3,a,i3,a)",
                                "                                         Sums: ", res.valence_sum,
                                "(", res.sigma_sum, ")"));
    Line(unit, Format_IO::Write("(a,2f8.3)", " Deviation from the Valence Sum Rule (r1,%dev):",
                                res.r1, res.percent));
    Line(unit, " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ");
    Line(unit,
         Format_IO::Write("(a,f8.3)", " Deviation from the Equal Valence Rule    (r2):", res.r2));
    Line(unit, " {r2=<sij-<sij>>rms}");
  }
  // Notes and indices.
  for (const char* text :
       {"", " => Lines concerning predicted average distances and single",
        "    bond-valence values, as well as the deviations from the",
        "    Equal Valence Rule,  apply only to those central atoms",
        "    having N coordination-atoms of the same chemical species. ",
        "    (The term 'single bond-valence' refers to the valence value",
        "    of a single bond for a regular polyhedron, so S=Valence/N)", "", "",
        " => The Old Global Instability Index (GII) is calculated with the atoms of the asymetric "
        "unit (Num_Atoms).",
        "    The normalized GII(a,b,c) below are calculated using the sum over asymmetric unit "
        "but multiplying ",
        "    differences by the multiplicity of the site. N_Atoms_UCell is the total number of "
        "atoms in the ",
        "    conventional unit cell. In all cases the result of the different expressions is "
        "multiplied by 100.0",
        ""})
    Line(unit, text);
  // The summary takes its index lines from the same helper, so both outputs show identical
  // figures.
  for (const auto& l : Index_Lines(r)) Line(unit, l);
}

// The lambda writes the whole text to the unit it is handed and reports whether every line went
// through. The result is true only when the finished file has taken the place of the old one.
bool Write_Sums_Summary(const Bvs_Atom_List& A, const Bvs_Results& r, const std::string& file,
                        const std::optional<std::string>& code) {
  const auto write = [&](int unit) {
    bool ok = true;
    const auto out = [&](std::string_view line) {
      // Write_Line is evaluated first, so the remaining lines are still tried after a failure, and
      // ok, once false, cannot become true again.
      ok = File_Units::Write_Line(unit, line) == 0 && ok;
    };
    out("  Subroutine Calc_BVS (Orbelix, version: March-2005)");
    // The code serves only the title here; the name of the file written comes from the separate
    // file argument.
    if (code)
      out("  Title: Summary of Bond-Valence calculations for file: " +
          std::string(ORBX_Kit::Trim_Right(*code)) + ".cfl");
    else
      out("  Title: Summary of Bond-Valence calculations ");
    out("   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");
    for (std::size_t a = 0; a < r.atoms.size(); ++a) {
      const auto& res = r.atoms[a];
      // Atoms without neighbours get no row. The index still advances over them, which keeps
      // results and atoms paired.
      if (res.n == 0) continue;
      // The Coord column holds the effective coordination number, a real value with two decimals,
      // not the neighbour count n that the listing shows beside it. The brackets after D_aver and
      // BVSum again hold units of 1e-4 and 1e-3.
      out(Format_IO::Write("(4x,a4,4x,f6.2,f8.4,a,i4,a,f14.3,f12.3,f12.3,a,i3,a)",
                           Label4(A.Atom[a]), res.n_eff, res.mean_d, "(", res.sigma_mean_d, ")",
                           res.distortion, A.Atom[a].charge, res.valence_sum, "(", res.sigma_sum,
                           ")"));
    }
    for (const auto& l : Index_Lines(r)) out(l);
    return ok;
  };
  return File_Units::Write_Replacing(file, write) == File_Units::Replace_Status::Replaced;
}

}  // namespace ORBX_Bond_Valence::Internal
