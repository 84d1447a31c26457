// The symmetry lines of a phase after its space-group line: the operators
// of the phase (from its symbol, as integer matrices, in Shubnikov form or
// as text lines), their magnetic and displacement matrices or the basis
// functions of the phase's representations, and the time-reversal symbols
// of a magnetic phase given by its symbol.  The operators become the
// phase's table of rotation indices and translations; text lines are kept
// for the writer.
#include <array>
#include <cmath>
#include <vector>

#include "control_file_internal.h"
#include "engine/data_model/basis_functions.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/reading_errors.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/orbx_vector_algebra.h"

namespace Control_File {

using namespace Data_Model;

namespace {

namespace sg = ORBX_Space_Groups;

using Matrix = sg::Int_Matrix3;

constexpr int Values_Per_Time_Reversal_Line = 25;

// The work of one call: the operator texts, the range of the rotation
// table searched, the kept list and the Shubnikov form's switch to
// magnetic parts given as numbers.
struct Symmetry_Work {
  int phase = 0;
  int first_entry = 1, last_entry = 24;
  bool basis_mode = false;
  bool numeric_magnetic = false;
  bool generators = false;
  std::vector<std::string> texts;
  std::vector<int> kept_index;
  std::vector<sg::Real_Vector3> kept_translation;
};

// One operator as read: its rotation and translation and the matrices that
// belong to it.
struct Operator_Lines {
  Matrix rotation{};
  sg::Real_Vector3 translation{};
  std::array<Matrix, NMAGM> magnetic{};
  std::array<Matrix, NMAGM> displacement{};
  int magnetic_count = 0;
  int displacement_count = 0;
};

bool Is_Magnetic(const Phase_Record& ph) {
  const int jbt = std::abs(ph.JBT);
  return jbt == Phase_Job::Magnetic || jbt == Phase_Job::Magnetic_Spherical ||
         jbt == Phase_Job::Nuclear_Magnetic || jbt == Phase_Job::Displacement_Modes;
}

std::string Phase_Number(int phase) { return Format_IO::Write("(i2)", phase); }

bool Keep_Line(Data_Model::Engine_Records& R, int phase, const std::string& line) {
  Phase_Record& ph = Phase(R, phase);
  if (static_cast<int>(ph.Sym_Lines.size()) >= Max_Sym_Lines)
    return Fault_At_Line(" More than " + std::to_string(Max_Sym_Lines) +
                         " symmetry lines in phase " + Phase_Number(phase));
  ph.Sym_Lines.push_back(std::string(Cut_Field(line, Phase_Record::Sym_Line_Width)));
  return true;
}

bool Is_Comment(std::string_view line) {
  const std::string_view t = Trim_Left(line);
  return t.empty() || t[0] == '!';
}

// The next line that is no comment, counted; kept for the writer when
// `kept`.
bool Next_Symmetry_Line(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase,
                        std::string& line, bool kept = true) {
  do {
    if (!lines.Line(line)) return End_Of_File_Fault(lines);
  } while (Is_Comment(line));
  return !kept || Keep_Line(R, phase, line);
}

bool Operator_Fault(int phase, std::string_view text) {
  return Fault_At_Line(" Error in a symmetry operator of phase " + Phase_Number(phase) + ": " +
                       std::string(Adjusted(text)) + " (" +
                       std::string(Adjusted(sg::Symmetry_Error_Message)) + ")");
}

Matrix Rows_Of(const int (&m)[9]) {
  Matrix r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m[3 * i + j];
  return r;
}

// A line of nine integers (a matrix row by row) and its phase.
bool Read_Matrix_Line(Pcr_Lines& lines, Matrix& matrix, float& phase_value) {
  int m[9] = {};
  if (!lines.Numbers("iiiiiiiiif", m, phase_value)) return false;
  matrix = Rows_Of(m);
  return true;
}

bool Read_Integer_Operator(Data_Model::Engine_Records& R, Pcr_Lines& lines, int z,
                           Operator_Lines& op, Symmetry_Work& w) {
  Phase_Record& ph = Phase(R, w.phase);
  int r[3][3] = {};
  float t[3] = {};
  if (!lines.Numbers("iiifiiifiiif", r[0][0], r[0][1], r[0][2], t[0], r[1][0], r[1][1], r[1][2],
                     t[1], r[2][0], r[2][1], r[2][2], t[2]))
    return false;
  for (int i = 0; i < 3; ++i) {
    op.translation[static_cast<std::size_t>(i)] = t[i];
    for (int j = 0; j < 3; ++j)
      op.rotation[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = r[i][j];
  }
  w.texts[static_cast<std::size_t>(z - 1)] = sg::Operator_To_Text(op.rotation, op.translation);
  for (int d = 1; d <= op.displacement_count; ++d)
    if (!Read_Matrix_Line(lines, op.displacement[static_cast<std::size_t>(d - 1)], ph.DPhas(d, z)))
      return false;
  for (int m = 1; m <= op.magnetic_count; ++m)
    if (!Read_Matrix_Line(lines, op.magnetic[static_cast<std::size_t>(m - 1)], ph.MPhas(m, z)))
      return false;
  return true;
}

// The magnetic part of a Shubnikov operator: letters u, v, w ("u,-v,w"),
// the m-letters ("mx,-my,mz"), or, from the first one that is neither, a
// number n for the whole phase, the matrix being n det(R) R.
bool Read_Shubnikov_Magnetic(Data_Model::Engine_Records& R, std::string word, int z,
                             Operator_Lines& op, Symmetry_Work& w, std::string_view line) {
  Matrix& m = op.magnetic[0];
  float unused = 0.0f;
  const bool letters_u = word.find_first_of("uU") != std::string::npos;
  const bool letters_m =
      word.find("mx") != std::string::npos || word.find("MX") != std::string::npos;
  if (!w.numeric_magnetic && letters_u) {
    sg::Read_SymOp_Text(word + ",0.0", m, unused);
  } else if (!w.numeric_magnetic && letters_m) {
    for (char& c : word) {
      switch (c) {
        case 'm':
        case 'M':
          c = ' ';
          break;
        case 'x':
        case 'X':
          c = 'u';
          break;
        case 'y':
        case 'Y':
          c = 'v';
          break;
        case 'z':
        case 'Z':
          c = 'w';
          break;
        default:
          break;
      }
    }
    sg::Read_SymOp_Text(ORBX_Text::Squeeze_Blanks(word) + ",0.0", m, unused);
  } else {
    w.numeric_magnetic = true;
    int n = 0;
    // Letters after the switch went on cannot be read as the number.
    if (Format_IO::Read_List(word, n) != 0)
      return Fault_At_Line(" Error in Shubnikov operator: " + std::string(Adjusted(line)) +
                           ", for phase: " + Phase_Number(w.phase) +
                           " (magnetic parts of this phase are numbers)");
    const int det = ORBX_Vector_Algebra::Determinant_Int3(op.rotation);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) m[i][j] = n * det * op.rotation[i][j];
  }
  Phase(R, w.phase).MPhas(1, z) = 0.0f;
  return true;
}

bool Read_Shubnikov_Operator(Data_Model::Engine_Records& R, const std::string& line, int z,
                             Operator_Lines& op, Symmetry_Work& w) {
  const std::string text = line.substr(0, line.find('!'));
  std::array<std::string, 10> words;
  int n = 0;
  ORBX_Text::Split_Words_Quoted(text, words, n);
  if (n != 3 && n != 4)
    return Fault({" Error in Shubnikov operator: " + std::string(Adjusted(line)) +
                  ", for phase: " + Phase_Number(w.phase)});
  const std::string op_text(ORBX_Kit::Cut_To_Width(words[1], 40));
  w.texts[static_cast<std::size_t>(z - 1)] = op_text;
  sg::Parse_Operator_Text(op_text, 1, op.rotation, op.translation);
  if (sg::Symmetry_Error) return Operator_Fault(w.phase, line);
  return Read_Shubnikov_Magnetic(R, std::string(ORBX_Kit::Cut_To_Width(words[2], 40)), z, op, w,
                                 line);
}

// N_Bas triples of a BASR (or BASI) line from its column 5 into the
// representation `irrep` of operator z.
bool Read_Basis_Line(Data_Model::Engine_Records& R, Pcr_Lines& lines, int z, int irrep,
                     bool imaginary, Symmetry_Work& w) {
  Phase_Record& ph = Phase(R, w.phase);
  std::string line;
  if (!Next_Symmetry_Line(R, lines, w.phase, line)) return false;
  std::vector<float> values(static_cast<std::size_t>(3 * std::max(ph.N_Bas, 0)));
  const std::string_view rest = line.size() > 4 ? std::string_view(line).substr(4) : "";
  if (Format_IO::Read_List(rest, std::span<float>(values)) != 0)
    return Fault({std::string(imaginary ? " Error Reading BASI!" : " Error Reading BASR!") +
                  " ...less Basis Functions than asked. Phase: " + Phase_Number(w.phase)});
  if (const int field = First_Non_Finite(values); field != 0)
    return lines.Non_Finite_Field(field + 1);
  auto& table = imaginary ? Basis(R).BASI : Basis(R).BASR;
  for (int k = 1; k <= ph.N_Bas; ++k)
    for (int c = 1; c <= 3; ++c)
      table(c, k, irrep, z) = values[static_cast<std::size_t>(3 * (k - 1) + (c - 1))];
  return true;
}

// Magnetic or displacement matrices in letters (u, v, w) with their phase,
// each on a line of its own; `keep_comments` keeps the comment lines among
// them for the writer too.
bool Read_Letter_Matrices(Data_Model::Engine_Records& R, Pcr_Lines& lines, int count,
                          std::array<Matrix, NMAGM>& matrices, Table<float, NMAGM, N_EQ>& phases,
                          int z, bool keep_comments, Symmetry_Work& w) {
  for (int m = 1; m <= count; ++m) {
    std::string line;
    if (keep_comments) {
      do {
        if (!lines.Line(line)) return End_Of_File_Fault(lines);
        if (!Keep_Line(R, w.phase, line)) return false;
      } while (Is_Comment(line));
    } else if (!Next_Symmetry_Line(R, lines, w.phase, line)) {
      return false;
    }
    // An unreadable matrix leaves the library's message, shown when the
    // matrix is indexed.
    sg::Read_SymOp_Text(Trim_Left(line), matrices[static_cast<std::size_t>(m - 1)], phases(m, z));
  }
  return true;
}

bool Read_Text_Operator(Data_Model::Engine_Records& R, Pcr_Lines& lines, int z, Operator_Lines& op,
                        Symmetry_Work& w) {
  Phase_Record& ph = Phase(R, w.phase);
  std::string line;
  if (!Next_Symmetry_Line(R, lines, w.phase, line)) return false;
  if (z == 1) {
    const std::string head(ORBX_Kit::Cut_To_Width(line, 3));
    w.generators = head == "gen" || head == "GEN";
  }
  if (ph.Isy == Symmetry_Input::Shubnikov) return Read_Shubnikov_Operator(R, line, z, op, w);
  // Columns 1-5 hold a keyword ("SYMM ", "GENR ").
  w.texts[static_cast<std::size_t>(z - 1)] =
      Trim_Right(line.size() > 5 ? std::string_view(line).substr(5, 80) : "");
  sg::Parse_Operator_Text(line, 6, op.rotation, op.translation);
  if (sg::Symmetry_Error) return Operator_Fault(w.phase, line);
  if (w.basis_mode) {
    const int offset = Basis(R).Irreps_Total - std::abs(ph.MagMat);
    for (int j = 1; j <= std::abs(ph.MagMat); ++j) {
      if (!Read_Basis_Line(R, lines, z, offset + j, false, w)) return false;
      if (ph.MagMat < 0 && !Read_Basis_Line(R, lines, z, offset + j, true, w)) return false;
    }
    return true;
  }
  return Read_Letter_Matrices(R, lines, op.displacement_count, op.displacement, ph.DPhas, z, true,
                              w) &&
         Read_Letter_Matrices(R, lines, op.magnetic_count, op.magnetic, ph.MPhas, z, false, w);
}

// An operator equal to a kept one with the same rotation but for a
// centring translation (components of the kept translation plus the
// centring reduced below 1 where they reach it).
bool Centring_Equivalent(int index, const sg::Real_Vector3& t, const Symmetry_Work& w) {
  const sg::Lattice_Centring_State& c = sg::Current_Lattice_Centring;
  for (std::size_t k = w.kept_index.size(); k-- > 0;) {
    if (w.kept_index[k] != index) continue;
    for (int v = 1; v < c.Count; ++v) {
      float sum = 0.0f;
      for (std::size_t i = 0; i < 3; ++i) {
        float x = w.kept_translation[k][i] + c.Vectors[static_cast<std::size_t>(v)][i];
        if (x >= 1.0f) x -= 1.0f;
        sum += std::fabs(x - t[i]);
      }
      if (sum < 1e-4f) return true;
    }
  }
  return false;
}

int Matrix_Index(const Matrix& m) {
  int index = 0;
  sg::Rotation_Symbol_Index(m, 1, 36, index);
  return index;
}

bool Index_Operator(Data_Model::Engine_Records& R, int z, const Operator_Lines& op,
                    Symmetry_Work& w) {
  Phase_Record& ph = Phase(R, w.phase);
  int index = 0;
  sg::Rotation_Symbol_Index(op.rotation, w.first_entry, w.last_entry, index);
  // An operator outside the rotation table of the phase's Laue class would
  // give the structure factors no rotation.
  if (index == 0)
    return Fault({" Symmetry operator " + std::to_string(z) + " of phase " + Phase_Number(w.phase) +
                      " is not a rotation of its Laue class: " +
                      sg::Operator_To_Text(op.rotation, op.translation),
                  " " + std::string(Adjusted(sg::Symmetry_Error_Message))});
  // Every operator read, centring equivalent or not, by its place.
  ph.Nsym_Read = z;
  ph.Read_Op_Index[z] = index;
  for (int i = 1; i <= 3; ++i)
    ph.Read_Op_Trans[z][i] = op.translation[static_cast<std::size_t>(i - 1)];
  const bool equivalent = z > 1 && sg::Current_Lattice_Centring.Count > 1 &&
                          Centring_Equivalent(index, op.translation, w);
  if (!equivalent || ph.Isy == Symmetry_Input::Shubnikov) {
    if (static_cast<int>(w.kept_index.size()) >= N_EQ) {
      Run_Services::Observer().Screen(" Warning!!, symmetry op. are possibly wrong!");
      Run_Services::Observer().Screen(" Please, supply your own symmetry operators");
      return true;
    }
    w.kept_index.push_back(index);
    w.kept_translation.push_back(op.translation);
  }
  for (int d = 1; d <= op.displacement_count; ++d) {
    ph.DispOp_Index(d, z) = Matrix_Index(op.displacement[static_cast<std::size_t>(d - 1)]);
    sg::Reset_Symmetry_Error();
  }
  if (!w.basis_mode)
    for (int m = 1; m <= op.magnetic_count; ++m) {
      ph.MagOp_Index(m, z) = Matrix_Index(op.magnetic[static_cast<std::size_t>(m - 1)]);
      if (sg::Symmetry_Error) {
        Run_Services::Observer().Screen(sg::Symmetry_Error_Message);
        sg::Reset_Symmetry_Error();
      }
    }
  return true;
}

bool Read_Header(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  Phase_Record& ph = Phase(R, phase);
  if (std::abs(ph.JBT) == Phase_Job::Displacement_Modes)
    return lines.Numbers("iiiii", ph.Nsym, ph.Cen, ph.Laue, ph.DepMat, ph.MagMat);
  if (ph.Isy == Symmetry_Input::Basis_Functions) {
    if (!lines.Numbers("iiiii", ph.Nsym, ph.Cen, ph.Laue, ph.MagMat, ph.N_Bas)) return false;
    // An atom line carries nine coefficients (C1 to C6 and, in the places
    // of beta11 to beta33, C7 to C9): more functions would take values that
    // the file cannot give.
    if (ph.N_Bas > Atom_Basis_Coefficients)
      return Fault_At_Line(" More than " + std::to_string(Atom_Basis_Coefficients) +
                           " basis functions (N_Bas) in phase " + Phase_Number(phase) +
                           ": an atom carries nine coefficients");
    int flags[NBASIS] = {};
    if (!lines.Numbers(std::string(NBASIS, 'i'), flags)) return false;
    for (int k = 1; k <= ph.N_Bas; ++k) ph.Coef_Imag_Flags[k] = flags[k - 1];
    return true;
  }
  return lines.Numbers("iiii", ph.Nsym, ph.Cen, ph.Laue, ph.MagMat);
}

// The checks of the counts and the values derived from them.
bool Check_Header(Data_Model::Engine_Records& R, int phase, int max_matrices, Symmetry_Work& w) {
  Phase_Record& ph = Phase(R, phase);
  if (ph.Isy == Symmetry_Input::Shubnikov) ph.MagMat = 1;
  const bool magnetic = Is_Magnetic(ph);
  // |Jbt| 15 gives displacement and magnetic counts on its header line, not
  // representations: its matrices are read in letter form.
  w.basis_mode = ph.Isy == Symmetry_Input::Basis_Functions && magnetic &&
                 std::abs(ph.JBT) != Phase_Job::Displacement_Modes;
  if (w.basis_mode) {
    int total = 0;
    for (int j = 1; j < phase; ++j) total += std::abs(Phase(R, j).MagMat);
    total += std::abs(ph.MagMat);
    if (total > NIREPS)
      return Fault({With_Number(" Too many irreducible representations. Phase: ", phase)});
    Basis(R).Irreps_Total = total;
  }
  if (!magnetic) ph.MagMat = 0;
  if (std::abs(ph.JBT) != Phase_Job::Displacement_Modes) ph.DepMat = 0;
  const int limit = std::min(max_matrices, NMAGM);
  if (ph.MagMat > limit)
    return Fault({" Too many magnetic rotation matrices in phase " + Phase_Number(phase)});
  if (ph.DepMat > limit)
    return Fault({" Too many atomic shifts rotation matrices in phase " + Phase_Number(phase)});
  if (ph.Nsym < 0 || ph.Nsym > N_EQ)
    return Fault_At_Line(" Number of symmetry operators of phase " + Phase_Number(phase) +
                         " outside 0.." + std::to_string(N_EQ));
  w.first_entry = Data_Model::Hexagonal_Axes(ph.Laue) ? 25 : 1;
  w.last_entry = Data_Model::Hexagonal_Axes(ph.Laue) ? 36 : 24;
  return true;
}

void Set_Multiplicity(Phase_Record& ph, std::string_view symbol, bool with_centre) {
  sg::Lattice_Centring_Vectors(symbol);
  const int count = sg::Current_Lattice_Centring.Count;
  ph.Mult_Factor = static_cast<float>(with_centre ? count * ph.Cen : count);
  ph.Mult_Factor_Sq = static_cast<int>(std::lround(ph.Mult_Factor * ph.Mult_Factor));
}

// The time-reversal symbols of the operators (and of the centre), 25 on a
// line as the writer puts them, over as many lines as they take.
bool Read_Time_Reversal(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  Phase_Record& ph = Phase(R, phase);
  ph.MagMat = 1;
  const int n = ph.Cen != Centrosymmetry::Acentric ? ph.Nsym + 1 : ph.Nsym;
  const std::string fault =
      " Error Reading time reversal symbols! ...please provide +1 or -1 for "
      "the first " +
      Format_IO::Write("(i2)", n) + " symmetry operators";
  for (int from = 1; from <= std::max(n, 1); from += Values_Per_Time_Reversal_Line) {
    int values[Values_Per_Time_Reversal_Line] = {};
    if (!lines.Numbers(std::string(Values_Per_Time_Reversal_Line, 'i'), values)) return false;
    for (int k = from; k <= std::min(n, from + Values_Per_Time_Reversal_Line - 1); ++k) {
      const int t = values[k - from];
      if (t != 1 && t != -1) return Fault({fault});
      ph.Time_Reversal[k] = t;
    }
  }
  for (int k = 1; k <= ph.Nsym; ++k) {
    ph.MPhas(1, k) = 0.0f;
    // The magnetic matrix is axial: det(R) R, and det(R) < 0 exactly when
    // the index is negative.
    ph.MagOp_Index(1, k) = ph.Time_Reversal[k] * std::abs(ph.SymOp_Index[k]);
  }
  return true;
}

}  // namespace

void Read_Phase_Symmetry(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase,
                         std::string_view symbol, int max_matrices) {
  Phase_Record& ph = Phase(R, phase);
  Symmetry_Work w;
  w.phase = phase;
  sg::Lattice_Centring_Vectors("P");
  ph.Sym_Lines.clear();
  ph.Nsym_Read = 0;
  int count = 0;
  if (ph.Isy == Symmetry_Input::Symbol) {
    const sg::SpaceGroup_Record& g = ph.Phase_SpaceGroup;
    ph.Laue = sg::Laue_Class_Number(g.Laue_Class);
    ph.Cen = std::max(g.Centrosymmetry_Code, 1);
    w.first_entry = g.Hexagonal_Axes ? 25 : 1;
    w.last_entry = g.Hexagonal_Axes ? 36 : 24;
    count = g.Multiplicity;
    Set_Multiplicity(ph, symbol, true);
  } else {
    if (!Read_Header(R, lines, phase) || !Check_Header(R, phase, max_matrices, w)) return;
    Set_Multiplicity(ph, symbol, ph.MagMat == 0);
    // Without magnetic matrices no centring copies are looked for.
    if (ph.MagMat == 0) sg::Lattice_Centring_Vectors("P");
    count = ph.Nsym;
  }
  w.texts.assign(static_cast<std::size_t>(std::max(count, 0)), std::string());
  for (int z = 1; z <= count; ++z) {
    Operator_Lines op;
    if (ph.Isy != Symmetry_Input::Symbol && !w.basis_mode) {
      op.magnetic_count = std::max(ph.MagMat, 0);
      op.displacement_count = std::max(ph.DepMat, 0);
    }
    if (ph.Isy == Symmetry_Input::Symbol) {
      const sg::Symmetry_Operator& o =
          ph.Phase_SpaceGroup.Operators[static_cast<std::size_t>(z - 1)];
      op.rotation = o.Rotation;
      op.translation = o.Translation;
    } else if (ph.Isy == Symmetry_Input::Operators) {
      if (!Read_Integer_Operator(R, lines, z, op, w)) return;
    } else if (!Read_Text_Operator(R, lines, z, op, w)) {
      return;
    }
    if (!Index_Operator(R, z, op, w)) return;
  }
  if (ph.Isy != Symmetry_Input::Symbol) {
    sg::SpaceGroup_Record group;
    sg::Set_SpaceGroup(symbol, group, std::span<const std::string>(w.texts), count,
                       w.generators ? "GEN" : "FIX");
    if (sg::Symmetry_Error) {
      Fault({" Error building the space group of phase " + Phase_Number(phase) +
                 " from its operators:",
             " " + std::string(Adjusted(sg::Symmetry_Error_Message))});
      return;
    }
    ph.Phase_SpaceGroup = group;
  }
  if (ph.Isy == Symmetry_Input::Symbol || ph.Isy == Symmetry_Input::Operators) ph.Sym_Lines.clear();
  ph.Sym_Line_Count = static_cast<int>(ph.Sym_Lines.size());
  int s = 0;
  for (std::size_t k = 0; k < w.kept_index.size(); ++k) {
    if (ph.Isy == Symmetry_Input::Symbol && ph.Cen == Centrosymmetry::Centric &&
        w.kept_index[k] < 0)
      continue;
    ++s;
    ph.SymOp_Index[s] = w.kept_index[k];
    for (int i = 1; i <= 3; ++i)
      ph.SymOp_Trans[s][i] = w.kept_translation[k][static_cast<std::size_t>(i - 1)];
  }
  ph.Nsym = s;
  const int jbt = std::abs(ph.JBT);
  if ((jbt == Phase_Job::Nuclear_Magnetic || jbt == Phase_Job::Displacement_Modes) &&
      ph.Isy == Symmetry_Input::Symbol && ph.Mag_Mark == 1)
    Read_Time_Reversal(R, lines, phase);
}

}  // namespace Control_File
