// The read path: the working group built by the computed path's rule, and
// the echo of the irreps block as it was read; and the store written back
// as a block that the reader takes.
#include <cmath>

#include "little_group.h"
#include "quendal_analysis_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Quendal {

bool List_Read_Irreps(int lun, const Real_Vector3& k, std::string_view label,
                      const Group_Source& source, bool full_group,
                      const std::vector<std::string>& lines, int first_line,
                      Little_Group_State& state, std::string& message) {
  if (!Space_Group_Generators(lun, source, state, message)) return false;
  const std::string rule = "  " + std::string(50, '-');
  File_Units::Write_Line(lun, "");
  File_Units::Write_Line(lun, rule);
  File_Units::Write_Line(lun, full_group ? "  LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"
                                         : "  LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS");
  File_Units::Write_Line(lun, rule);
  File_Units::Write_Line(lun, "");
  File_Units::Write(lun, "(a,3f9.5,a)", " => The conventional k-vector is: (", k[0], k[1], k[2],
                    " )  with label: " + Trimmed(label));
  File_Units::Write_Line(lun, "  ");
  if (first_line < 0 || first_line >= static_cast<int>(lines.size())) return true;
  // The echo looks for its block by the keyword in capitals: a block whose
  // keyword was written otherwise is read, but only the head is listed.
  const std::string& keyword_line = lines[static_cast<std::size_t>(first_line)];
  if (keyword_line.rfind("LITTLE_GROUP", 0) != 0 && keyword_line.rfind("FULL_GROUP_IR", 0) != 0)
    return true;
  // The block as the reader took it: the keyword line, then per operator
  // its line and one line per irrep, two for an irrep given with phases.
  const Little_Group_Store& st = state.Store;
  auto at = static_cast<std::size_t>(first_line);
  auto echo = [&]() {
    if (at < lines.size()) File_Units::Write_Line(lun, Right_Trimmed(lines[at]));
    ++at;
  };
  echo();
  for (int i = 0; i < st.Gk_Count; ++i) {
    echo();
    for (int j = 0; j < st.Irrep_Count; ++j) {
      echo();
      if (st.Irrep_Signed_Dimension[static_cast<std::size_t>(j)] < 0) echo();
    }
  }
  return true;
}

std::vector<std::string> Little_Group_Block(const Little_Group_Store& st) {
  std::vector<std::string> out;
  std::vector<int> sdims;
  std::vector<bool> complex(static_cast<std::size_t>(st.Irrep_Count), false);
  for (int j = 0; j < st.Irrep_Count; ++j) {
    const auto ju = static_cast<std::size_t>(j);
    for (int i = 0; i < st.Gk_Count && !complex[ju]; ++i) {
      const auto& mo = st.Irrep_Modulus[ju][static_cast<std::size_t>(i)];
      const auto& ph = st.Irrep_Phase[ju][static_cast<std::size_t>(i)];
      for (std::size_t a = 0; a < mo.size(); ++a)
        if (std::fabs(std::sin(2.0 * M_PI * ph[a]) * mo[a]) > 1e-6) complex[ju] = true;
    }
    sdims.push_back(complex[ju] ? -st.Irrep_Dimension[ju] : st.Irrep_Dimension[ju]);
  }
  std::string head = "LITTLE_GROUP " + Format_IO::Write("(2i4)", st.Gk_Count, st.Irrep_Count);
  for (int d : sdims) head += Format_IO::Write("(i4)", d);
  out.push_back(head);
  for (int i = 0; i < st.Gk_Count; ++i) {
    const auto iu = static_cast<std::size_t>(i);
    out.push_back("SG_SYMM: " + Trimmed(ORBX_Space_Groups::Operator_To_Text(st.Gk_Rotation[iu], st.Gk_Translation[iu])));
    for (int j = 0; j < st.Irrep_Count; ++j) {
      const auto ju = static_cast<std::size_t>(j);
      const auto& mo = st.Irrep_Modulus[ju][iu];
      const auto& ph = st.Irrep_Phase[ju][iu];
      std::string label = "IRREPR#" + std::to_string(j + 1);
      label.resize(9, ' ');
      std::string values = label, phases = label;
      for (std::size_t a = 0; a < mo.size(); ++a) {
        if (complex[ju]) {
          values += Format_IO::Write("(f13.8)", mo[a]);
          phases += Format_IO::Write("(f13.8)", ph[a]);
        } else {
          values += Format_IO::Write("(f13.8)", std::cos(2.0 * M_PI * ph[a]) * mo[a]);
        }
      }
      out.push_back(values);
      if (complex[ju]) out.push_back(phases);
    }
  }
  return out;
}

}  // namespace Quendal
