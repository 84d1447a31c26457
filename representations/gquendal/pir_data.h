// The data base of physically irreducible representations of the space
// groups: its records in memory with their compact coding (k-vector forms
// and operators as small integers over common denominators, point-operator
// matrices as indices among seventeen constants), the reader of its text
// file, the irrep matrices of arbitrary space-group operators, the checks
// and the compact copy, and the FULL_GROUP_IR block of an irreps input file.
//
// Conventions
// - Record and operator numbers are 1-based as the file numbers them.
// - Matrices handed out are row by row: element (i, j), both 1-based, of a
//   d x d matrix is m[(i - 1) d + (j - 1)].
// - Faults set Pir_Error and Pir_Error_Message (naming the file and line
//   where one is read) and the routine returns false; nothing stops the
//   program, so a front end can show the message and go on.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Pir_Data {

inline constexpr int Max_Records = 10294;
inline constexpr int Max_Ops = 48;
inline constexpr int Max_Dim = 48;
inline constexpr std::size_t Kvec_Store_Size = 350000;
inline constexpr std::size_t Op_Store_Size = 2000000;
inline constexpr std::size_t Matrix_Store_Size = 9000000;
inline constexpr std::string_view Data_Base_File = "PIR_data.txt";
// The longest line of an irreps input file that Quendal reads.
inline constexpr std::size_t Quendal_Line_Length = 2530;
inline constexpr std::string_view Compact_File = "PIR_data2.txt";

// Indices 1..17 of the point-operator matrix entries.
inline constexpr std::array<double, 17> Pir_Constants = {
    0.0,  1.0,  -1.0, 0.5, -0.5, 0.25, -0.25,
    0.8660253882408142,  -0.8660253882408142,  0.7071067690849304, -0.7071067690849304,
    0.4330126941204071,  -0.4330126941204071,  0.6830127239227295, -0.6830127239227295,
    0.1830127090215683,  -0.1830127090215683};

using Rational_Vector = std::array<int, 4>;  // (a1, a2, a3, d) = (a1/d, a2/d, a3/d)
using Operator_Matrix = std::array<std::array<int, 4>, 4>;  // [row][column], 0-based
using Kparams = std::array<double, 3>;

struct Pir_Record {
  int sgnumber = 0;
  std::string sgsymbol, irlabel;
  int irdim = 0, irtype = 0, nstar = 0, nkvec = 0, nop = 0;
  std::size_t kvec_position = 0;  // 0-based into the k-vector store
  bool kspecial = true;
  std::vector<std::size_t> op_position, matrix_position;
  std::vector<Rational_Vector> tshift;
};

struct Pir_Data_Tables {
  std::vector<Pir_Record> Records = std::vector<Pir_Record>(Max_Records + 1);  // [0] unused
  std::vector<std::int8_t> Kvec_Store, Op_Store;
  std::vector<std::uint8_t> Matrix_Store;
  std::string File_Name;
  // The first and last record of each group 1..230 (0 when none), taken
  // from the records' space-group numbers.
  std::array<std::array<int, 2>, 231> Group_Records{};
  std::array<std::string, 231> Group_Symbol{};
};

inline Pir_Data_Tables Tables;
inline bool Pir_Error = false;
inline std::string Pir_Error_Message;
void Reset_Pir_Error();

// Reads directory + "PIR_data.txt" (the file alone when no directory).
bool pir_data_read(std::optional<std::string_view> directory = std::nullopt);
// Reads the data base from lines already in memory (the same rules).
bool pir_data_read_lines(const std::vector<std::string>& lines, std::string_view file_name);

// Mode 1: x = Pir_Constants(index); otherwise index = the first constant
// within 0.0001 of x (false when none).
bool pir_data_constant(int mode, int& index, double& x);

bool pir_data_unpack_operatormatrix(int irnumber, int opnumber, Operator_Matrix& op);
bool irr_data_unpack_irmatrix_pointoperator(int irnumber, int opnumber, std::vector<double>& m);

// The k vector of arm `arm` (1-based) of a record at the parameters; with
// `all_terms` every parameter term is added (a zero denominator as 1),
// otherwise only those of a record that is not kspecial, with a non-zero
// denominator.
std::array<double, 3> Decode_Kvector(int irnumber, int arm, const Kparams& p, bool all_terms);

// Whether record i's first k-vector form, at the parameters p solved for
// k, equals k modulo the reciprocal lattice of the record's centring.
bool Record_At_K(int i, const std::array<double, 3>& k, Kparams& p);
// The number of free parameters of record i's first k-vector form.
int Free_Parameters(int i);

// Rational arithmetic.
void pir_data_reduce_vector(int n, int* v);
Rational_Vector pir_data_add_vectors(const Rational_Vector& a, const Rational_Vector& b);
Rational_Vector pir_data_subtract_vectors(const Rational_Vector& a, const Rational_Vector& b);
Rational_Vector pir_data_rotate_vector(const std::array<std::array<int, 3>, 3>& r, const Rational_Vector& v);
Operator_Matrix pir_data_multiply_operators(const Operator_Matrix& a, const Operator_Matrix& b);

// The matrix (irdim x irdim, row by row) of the pure translation t and of
// an operator in the irrep of a record at the parameters.
bool pir_data_get_irmatrix_translation(int irnumber, const Kparams& p, const Rational_Vector& t,
                                       std::vector<double>& m);
bool pir_data_get_irmatrix(int irnumber, const Kparams& p, const Operator_Matrix& op, std::vector<double>& m);

// The matrices of the record's operators and three lattice translations
// multiply as the operators do.
bool pir_data_test_multiplication_table(int irnumber);
// The unitary U (irdim x irdim, row by row) that brings the real form of a
// record to its complex blocks, and its conjugate transpose: the identity
// for a real record whose arms are all stored; otherwise, arm by arm, the
// pairs of cosine and sine rows (i, i + h) to (c - i s, c + i s)/sqrt 2,
// and for a record joined with its conjugate the first halves of all arms
// brought before the second halves.
bool pir_data_get_complex_transformation(int irnumber, std::vector<std::complex<double>>& u,
                                         std::vector<std::complex<double>>& uadj);

// C (n x cols) = A (n x inner) B (inner x cols), row by row; the product is
// formed apart, so C may be A or B.
template <class T>
void pir_data_multiply_matrices(const std::vector<T>& a, const std::vector<T>& b, std::vector<T>& c, int n,
                                int inner, int cols) {
  std::vector<T> w(static_cast<std::size_t>(n * cols), T(0));
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < inner; ++k) {
      const T x = a[static_cast<std::size_t>(i * inner + k)];
      for (int j = 0; j < cols; ++j) w[static_cast<std::size_t>(i * cols + j)] += x * b[static_cast<std::size_t>(k * cols + j)];
    }
  c = std::move(w);
}
inline void pir_data_multiply_real_matrices(const std::vector<double>& a, const std::vector<double>& b,
                                            std::vector<double>& c, int n, int inner, int cols) {
  pir_data_multiply_matrices(a, b, c, n, inner, cols);
}
inline void pir_data_multiply_complex_matrices(const std::vector<std::complex<double>>& a,
                                               const std::vector<std::complex<double>>& b,
                                               std::vector<std::complex<double>>& c, int n, int inner, int cols) {
  pir_data_multiply_matrices(a, b, c, n, inner, cols);
}

// Writes every record to `file_name` (by default "PIR_data2.txt") in the
// layout the reader takes.
bool pir_data_write_compact(std::string_view file_name = Compact_File);

// The FULL_GROUP_IR block of the irreps at k of the group that
// `group_text` names (a number or a symbol), its lines appended to
// `lines`; false (nothing appended) when the group or k has no irreps in
// the data base.  The data base is read from `directory` first when
// `loaded` is false.
bool Write_Pir_Irreps(std::vector<std::string>& lines, std::optional<std::string_view> directory,
                      std::string_view group_text, const std::array<float, 3>& k, bool& loaded);

}  // namespace Pir_Data
