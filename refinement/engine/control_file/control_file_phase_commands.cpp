// The COMMANDS block of a phase: its lines kept as written, and the
// commands that act on the reading (CONTENT, layered structures, magnetic
// merging and moments, magnetic domains).
#include <algorithm>
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/reading_errors.h"
#include "scattering_tables/orbx_element_data.h"
#include "symmetry/orbx_space_groups.h"

namespace Control_File {

using namespace Data_Model;

namespace {

std::string Upper(std::string_view s) { return ORBX_Text::Upper_Case_Copy(s); }

// The domain set a phase's MAGDOM lines fill: one more than that of the
// last phase before it that has one; beyond the three sets of the run the
// lines are ignored.
int Domain_Set_Number(Data_Model::Engine_Records& R, int phase) {
  for (int j = phase - 1; j >= 1; --j)
    if (Phase(R, j).MagDom_Index > 0) return Phase(R, j).MagDom_Index + 1;
  return 1;
}

// CONTENT: pairs of an element and a count after the keyword.  A text that
// does not read is no fault of the run; the line reader's entry stays in
// the list, shown only if the reading fails later.
void Read_Content(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase,
                  std::string_view text) {
  std::string symbol[Max_Content_Species];
  int count[Max_Content_Species] = {};
  const int saved_code = Run_Services::Error_Code();
  const bool read = lines.Numbers_Of(
      text, "2i2i2i2i2i2i2i2i2i2i2i2i2i2i2i2i", symbol[0], count[0], symbol[1], count[1], symbol[2],
      count[2], symbol[3], count[3], symbol[4], count[4], symbol[5], count[5], symbol[6], count[6],
      symbol[7], count[7], symbol[8], count[8], symbol[9], count[9], symbol[10], count[10],
      symbol[11], count[11], symbol[12], count[12], symbol[13], count[13], symbol[14], count[14],
      symbol[15], count[15]);
  if (!read) {
    Run_Services::Error_Code() = saved_code;
    return;
  }
  Global_Control& g = Global(R);
  g.N_Content = 0;
  for (Content_Species& s : g.Content) s = Content_Species{};
  while (g.N_Content < Max_Content_Species && count[g.N_Content] != 0) {
    Content_Species& s = g.Content[g.N_Content + 1];
    ORBX_Element_Data::Element_From_Label(symbol[g.N_Content], s.Symbol, s.Element_Index);
    s.Symbol = Trim_Right(s.Symbol);
    s.Count = count[g.N_Content];
    ++g.N_Content;
  }
  Phase(R, phase).Content_Flag = true;
}

bool Read_Magnetic_Domain(Data_Model::Engine_Records& R, int phase, int set,
                          const std::string& copy) {
  MagDom_Record& m = MagDom_Records(R)[set];
  // The reset before a reading leaves the sets alone: the phase's first
  // MAGDOM line of the reading starts its set afresh, so that a second
  // reading of the same file counts its domains once.
  if (Phase(R, phase).MagDom_Index != set) m = MagDom_Record{};
  Phase(R, phase).MagDom_Index = set;
  // A set holds up to 24 domains; the 20 command lines of a phase keep it
  // below.
  static_assert(Max_Phase_Commands <= Max_Domains);
  const int n = ++m.Domain_Count;
  if (copy.find("TWIN") != std::string::npos) m.Twin = true;
  const std::size_t p = copy.find("MAGDOM");
  const std::size_t q = copy.find(':');
  if (q == std::string::npos || q < p)
    return Fault({With_Number(" Error reading population of magnetic domains. Phase: ", phase)});
  ORBX_Space_Groups::Int_Matrix3 rotation{};
  const bool with_translation = copy.compare(p, 7, "MAGDOMT") == 0;
  const std::size_t from = p + (with_translation ? 7 : 6);
  const std::string_view op = std::string_view(copy).substr(from, q - std::min(q, from));
  if (with_translation) {
    ORBX_Space_Groups::Real_Vector3 translation{};
    ORBX_Space_Groups::Parse_Operator_Text(op, rotation, translation, true);
    for (int j = 1; j <= 3; ++j) m.Translation[n][j] = translation[static_cast<std::size_t>(j - 1)];
    m.Time_Reversal = true;
  } else {
    float chirality = 0.0f;
    ORBX_Space_Groups::Read_SymOp_Text(op, rotation, chirality);
    if (chirality > 0.001f) m.Chirality = true;
  }
  if (ORBX_Space_Groups::Symmetry_Error)
    return Fault({With_Number(" Error reading the operator of a magnetic domain. Phase: ", phase),
                  " " + ORBX_Space_Groups::Symmetry_Error_Message});
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      m.Rotation[n](i, j) =
          rotation[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  const std::string_view populations = std::string_view(copy).substr(q + 1);
  const int ios =
      m.Chirality ? Format_IO::Read_List(populations, m.Population(n, 1), m.Population(n, 2),
                                         m.Population_Code(n, 1), m.Population_Code(n, 2))
                  : Format_IO::Read_List(populations, m.Population(n, 1), m.Population_Code(n, 1));
  if (ios != 0 || Take_Non_Finite(m.Population(n, 1), m.Population(n, 2)) != 0)
    return Fault({With_Number(" Error reading population of magnetic domains. Phase: ", phase)});
  return true;
}

bool Apply_Command(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int set,
                   const std::string& line, const std::string& copy) {
  Phase_Record& ph = Phase(R, phase);
  if (const std::size_t at = copy.find("CONTENT"); at != std::string::npos) {
    // The species follow the keyword wherever the line has it.
    const std::size_t lead = line.find_first_not_of(' ');
    Read_Content(R, lines, phase, std::string_view(line).substr(lead + at + 7));
  }
  static constexpr std::string_view Layers[] = {"LAYER_A", "LAYER_B", "LAYER_C"};
  for (int k = 0; k < 3; ++k) {
    const std::size_t at = copy.find(Layers[k]);
    if (at == std::string::npos) continue;
    ph.Layer_Axis = k + 1;
    if (Format_IO::Read_List(std::string_view(copy).substr(at + 7), ph.Supercell_Order) != 0)
      return Fault({With_Number(
          " Error reading the order of the supercell in layered structure. Phase: ", phase)});
    return true;
  }
  if (copy.find("MAG_MERGE") != std::string::npos) {
    ph.MAG_MERGE = true;
  } else if (copy.find("EFF_MOMENT") != std::string::npos) {
    ph.EFF_MOMENT = true;
  } else if (copy.find("SAVE_MAG_STRF") != std::string::npos) {
    ph.SAVE_MAG_STRF = true;
  } else if (copy.find("MAGDOM") != std::string::npos && set <= Max_MagDom_Records) {
    return Read_Magnetic_Domain(R, phase, set, copy);
  }
  return true;
}

}  // namespace

bool Read_Phase_Commands(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  Phase_Record& ph = Phase(R, phase);
  const std::string read_fault = With_Number(" Error reading the command lines of Phase: ", phase);
  std::string line, copy;
  // The first line that is not a comment opens the block, or is put back.
  do {
    if (!lines.Line(line, Phase_Record::Command_Width)) return Fault({read_fault});
    copy = Upper(Adjusted(line));
  } while (!copy.empty() && (copy[0] == '!' || copy[0] == '#'));
  if (copy.compare(0, 8, "COMMANDS") != 0) {
    lines.Put_Back();
    return true;
  }
  const int set = Domain_Set_Number(R, phase);
  int h = 0;
  for (;;) {
    if (!lines.Line(line, Phase_Record::Command_Width)) return Fault({read_fault});
    copy = Upper(Adjusted(line));
    if (!copy.empty() && (copy[0] == '!' || copy[0] == '#')) continue;
    if (copy.compare(0, 3, "END") == 0) break;
    if (++h > Max_Phase_Commands)
      return Fault({" Too many command lines for Phase: " +
                    Format_IO::Write("(i3,a,i3)", phase, " # limited to: ", Max_Phase_Commands)});
    ph.Phase_Commands[h] = Trim_Right(line);
    if (!Apply_Command(R, lines, phase, set, line, copy)) return false;
  }
  ph.Phase_Command_Count = h;
  return true;
}

}  // namespace Control_File
