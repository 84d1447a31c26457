// The report of the cycle loop: every line it shows or lists, made from the
// results of the stages.
#include <string>
#include <vector>

#include "engine/data_model/dynamic_limits.h"
#include "engine/profiles/profiles.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "engine_least_squares_internal.h"
#include "text_math/format_io.h"

namespace Least_Squares::Internal {

namespace {

// The matrix and vector, each row through the run-time layout
// "(nnng10.3,g14.3)".
void List_Matrix(Run_Observer& o, const Matrix_Copy& m) {
  // The repeat count is written into the layout because n is known only at run time: for n = 12
  // the layout becomes "( 12g10.3,g14.3)", twelve matrix fields and a wider one for the vector
  // term.
  const std::string layout = Format_IO::Write("(a,i3,a)", "(", m.n, "g10.3,g14.3)");
  const std::size_t n = static_cast<std::size_t>(m.n);
  for (std::size_t j = 0; j < n; ++j) {
    std::vector<float> row;
    // The copy is column-major, so walking along row j steps n elements at a time: with n = 3, row
    // 1 and column 2 (from 0) is element 7. The vector term goes last, which gives the n + 1
    // values the layout expects.
    for (std::size_t l = 0; l < n; ++l) row.push_back(m.matrix[l * n + j]);
    row.push_back(m.vector[j]);
    for (const std::string& r : Format_IO::Write_Records(layout, row)) o.Listing(r);
  }
}

// The title goes to the listing in every case and to the terminal only with to_stdout; the rows
// that follow from List_Matrix go to the listing alone.
void Matrix_Title(Run_Observer& o, const char* title, int cycle, bool to_stdout) {
  const std::string line = Format_IO::Write("(a,i5)", title, cycle);
  o.Listing("");
  o.Listing(line);
  o.Listing("");
  if (to_stdout) {
    o.Terminal("");
    o.Terminal(line);
    o.Terminal("");
  }
}

}  // namespace

// R decides only which patterns are in use; the names come from the front-end state, whose
// data_name is indexed by pattern number from 1. A pattern not in use gets no line, so the numbers
// shown can have gaps.
std::vector<std::string> Cycle_File_Lines(Data_Model::Engine_Records& R) {
  const Run_Services::Front_End_State& fe = Run_Services::Front_End();
  std::vector<std::string> lines = {" Control file *.pcr: " + fe.pcr_code};
  for (int p = 1; p <= Data_Model::Limits().NPAT; ++p)
    if (Profiles::Pattern_In_Use(R, p))
      lines.push_back(Format_IO::Write("(a,i3,a)", " Pattern: ", p, "  ") + fe.data_name[p]);
  return lines;
}

void Report_Cycle_Start(Run_Observer& o, int cycle, const std::vector<std::string>& files) {
  o.Screen("   ");
  o.Screen_Values(" ===================>>> CYCLE:", cycle, 0.0f, 1);
  o.Screen("   ");
  for (const std::string& line : files) o.Screen(line);
}

void Report_Pattern_Start(Run_Observer& o, int pattern) {
  o.Screen_Values(" Calculation for pattern:", pattern, 0.0f, 1);
}

// The two flags are tested independently: a pattern with both widths negative gets both pairs of
// lines, and one with neither gets none.
void Report_Width_Warning(Run_Observer& o, const Pattern_Width_Warning& w) {
  if (w.negative_gauss) {
    o.Screen_Values(" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", w.pattern, 0.0f,
                    1);
    o.Screen(" The program continue ... but check FWHM parameters next run!");
  }
  if (w.negative_lorentz) {
    o.Screen_Values(" W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", w.pattern,
                    0.0f, 1);
    o.Screen(" The program continue ... but check FWHM parameters next run!");
  }
}

// The two chi-squared values go to the listing only, and the summary gets just the first line.
// Nothing here ends the run; the function returns to its caller.
void Report_Strong_Divergence(Run_Observer& o, int cycle, const Divergence_Result& d) {
  const std::string first =
      Format_IO::Write("(a,i3)", " ==> Strong DIVERGENCE!!, at cycle no.:", cycle);
  o.Listing(first);
  o.Summary(first);
  o.Listing("  -> Please, fix some parameters in order to determine the origin of divergence");
  o.Listing("  -> Check wrong box constraints, 0-initial values, etc");
  o.Listing(Format_IO::Write("(a,g14.3)", " => Chi2_Previous: ", d.previous));
  o.Listing(Format_IO::Write("(a,g14.3)", " => Chi2__Current: ", d.current));
  o.Screen_Values("==> Strong DIVERGENCE!!, at cycle no.:", cycle, 0.0f, 1);
  o.Screen("==> Please, fix some parameters in order to determine the origin of divergence");
  o.Screen("==> Check wrong box constraints, 0-initial values, etc");
  o.Warning_Box(" Unrecoverable divergence!! ");
  o.Screen(" WARNING: Abnormal end, final calculations and writing...");
}

// Each part is written only if the solution stage filled it in. The matrix copies precede the
// singular message, so a listing that ends in a singular matrix still shows the terms that led to
// it.
void Report_Solution(Run_Observer& o, int cycle, const Solution_Result& s) {
  if (s.before_linear_restraints) {
    Matrix_Title(o, " => LSQ matrix and vector before applying restraints and inversion at cycle:",
                 cycle, true);
    List_Matrix(o, *s.before_linear_restraints);
  }
  if (s.diagonal) {
    Matrix_Title(o, " => Diagonal of LSQ matrix before inversion at cycle:", cycle, false);
    const int n = static_cast<int>(s.diagonal->size());
    std::string line;
    // Eight terms go on a line, and j == n writes out a shorter last one: n = 10 gives lines of 8
    // and 2, n = 16 two full lines with no empty one after. j is the parameter number, from 1,
    // hence j - 1 into the vector.
    for (int j = 1; j <= n; ++j) {
      line +=
          Format_IO::Write("(i3,a,g9.2)", j, ":", (*s.diagonal)[static_cast<std::size_t>(j - 1)]);
      if (j % 8 == 0 || j == n) {
        o.Listing(line);
        line.clear();
      }
    }
  }
  if (s.before_inversion) {
    Matrix_Title(o, " => LSQ matrix and vector before inversion at cycle:", cycle, true);
    List_Matrix(o, *s.before_inversion);
  }
  // Parameters are numbered from 1, so 0 means that no diagonal term was zero.
  if (s.singular_parameter != 0) {
    const int j = s.singular_parameter;
    const std::string line =
        Format_IO::Write("(a,i5,a,a)", " ==> Singular matrix!!, problem with parameter no.:", j,
                         " ->", s.singular_name);
    o.Listing(line);
    o.Summary(line);
    o.Screen_Values(" ==> Singular matrix!!, problem with " + s.singular_name + " no.:", j, 0.0f,
                    1);
    o.Warning_Box(" Singular Matrix!! ");
  }
}

void Report_Not_Converged(Run_Observer& o, const Convergence_Result& c) {
  // Parameter 0 means the test named no shift, as when convergence is judged by chi-squared, so
  // there is no ratio to show.
  if (c.worst_parameter == 0) return;
  // The ratio is the shift over eps times sigma: a shift of 0.005 with eps 0.1 and sigma 0.02
  // shows 2.50, and above 1 it keeps the cycles going.
  o.Screen(" Conv. not yet reached -> [Max] Shift(" + c.worst_name +
           ")/(eps*Sigma)=" + Format_IO::Write("(f8.2)", c.worst_ratio) + " abs> 1");
}

// No observer is passed: the screen lines and box text travel inside the fault. The function is
// declared [[noreturn]], so Raise_Fault must not come back here.
void Stop_On_Divergence(int cycle) {
  Run_Services::Raise_Fault({.Screen_Lines = {Format_IO::Write("(a,i8)", " STOP at cycle", cycle),
                                              " because of divergence"},
                             .Box_Text = " STOP because of divergence"});
}

void Report_Cycles_End(Run_Observer& o, bool width_warning) {
  // The width advice only precedes the normal-end line, which is written in either case.
  if (width_warning) {
    o.Screen(" Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
    o.Screen(" Check the FWHM in the list of reflections given in the OUT file ...");
    o.Screen(" Restart, eventually, with new values of half-width parameters ...");
  }
  o.Screen(" Normal end, final calculations and writing...");
}

}  // namespace Least_Squares::Internal
