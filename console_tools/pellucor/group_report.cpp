// The full report of one magnetic group, on the console or in the log.
#include <cstdio>
#include <string_view>

#include "console_tools/pellucor/magnetic_database.h"
#include "pellucor_internal.h"
#include "text_math/kit_text.h"

namespace Pellucor {
namespace {

using namespace Internal;

using ORBX_Space_Groups::Real_Vector3;

// The text without trailing blanks, right-aligned in W columns, cut on the right.
std::string Field(std::string_view s, std::size_t w) {
  // Trailing blanks go first, or they would count towards the width and shift the text left: "x,y
  // " in 5 columns becomes two blanks and "x,y".
  std::string t = Trimmed(s);
  if (t.size() >= w) return t.substr(0, w);
  return std::string(w - t.size(), ' ') + t;
}
// Divides in double and rounds to float once per component. The denominator must not be 0; the
// database reader refuses a record with one that is not above 0.
Real_Vector3 Fraction(const std::array<int, 3>& n, int d) {
  return {static_cast<float>(static_cast<double>(n[0]) / d), static_cast<float>(static_cast<double>(n[1]) / d),
          static_cast<float>(static_cast<double>(n[2]) / d)};
}

// Four operators share a row, in both copies of the report. The closing line break is
// unconditional: 6 operators end their second row with it, while after 8 the row is already closed
// and it adds an empty line.
void Operators(const std::vector<Magnetic_Operator>& ops, std::ostream& out) {
  for (std::size_t i = 0; i < ops.size(); ++i) {
    std::string t;
    ORBX_Space_Groups::Operator_Symbol_Short(ops[i].Point, ops[i].Time_Reversal,
                                             Fraction(ops[i].Numerators, ops[i].Denominator), t);
    out << "   #" << I(static_cast<int>(i + 1), 3) << ": " << Field(t, 25);
    if ((i + 1) % 4 == 0) out << "  \n";
  }
  out << "  \n";
}

void Lattice(const std::vector<Lattice_Translation>& lat, bool file, std::ostream& out) {
  for (std::size_t j = 0; j < lat.size(); ++j) {
    const Real_Vector3 v = Fraction(lat[j].Numerators, lat[j].Denominator);
    std::string t;
    ORBX_Space_Groups::Fraction_Vector_Text(v, t);
    out << "   #" << I(static_cast<int>(j + 1), 3) << ": " << Field(t, 20);
    // The log gives a translation its own line with decimals behind the fraction text; the console
    // packs four to a row, so its breaks depend on j.
    if (file)
      out << "    " << F84(v[0]) << F84(v[1]) << F84(v[2]) << "\n";
    else if ((j + 1) % 4 == 0)
      out << "  \n";
  }
  out << "  \n";
}

// True when a console line of positions is left open.
bool Sites(const std::vector<Wyckoff_Site>& sites, bool og, bool file, bool moment, std::ostream& out) {
  bool open = false;
  for (std::size_t j = 0; j < sites.size(); ++j) {
    // Only the position list differs between the settings; multiplicity and label are stored once
    // per site and serve both.
    const std::vector<Wyckoff_Position>& pos = og ? sites[j].Og_Positions : sites[j].Positions;
    // The leading line break closes a row the previous site may have left open, which is why just
    // the last site's state matters to the caller.
    out << "  \n"
        << "   Wyckoff site #" << I(static_cast<int>(j + 1), 3) << ": " << I(static_cast<int>(pos.size()), 4)
        << I(sites[j].Multiplicity, 4) << sites[j].Label << "\n";
    for (std::size_t k = 0; k < pos.size(); ++k) {
      const Wyckoff_Position& p = pos[k];
      const Real_Vector3 tr = Fraction(p.Numerators, p.Denominator);
      std::string t;
      ORBX_Space_Groups::Operator_Symbol_UVW(p.Position, p.Moment, tr, t, moment);
      out << "   #" << I(static_cast<int>(k + 1), 3) << ": " << Field(t, 35);
      if (file) {
        out << "   Cryst:";
        // The column index runs outside, so the nine entries come out column by column, the same
        // order in which the database lists them.
        for (int c = 0; c < 3; ++c)
          for (int r = 0; r < 3; ++r) out << I(p.Position[r][c], 3);
        out << "  Mag:";
        for (int c = 0; c < 3; ++c)
          for (int r = 0; r < 3; ++r) out << I(p.Moment[r][c], 3);
        out << "  Tr:" << F84(tr[0]) << F84(tr[1]) << F84(tr[2]) << "\n";
      } else if ((k + 1) % 3 == 0) {
        out << "  \n";
      }
    }
    // Rows hold three positions: 4 positions leave one in an open row (4 % 3 = 1), 6 leave none.
    // Log lines are closed one by one, and an empty site list returns false.
    open = !file && pos.size() % 3 != 0;
  }
  return open;
}

}  // namespace

// Meant for type 4 records, the ones whose matrix and origin shift the reader fills.
std::string Og_Bns_Transformation_Text(const Magnetic_Group_Record& Group) {
  // The operator text writes the rows of its matrix; the basis vectors are
  // the columns.
  Int_Matrix3 basis{};
  // The reader puts the first three numbers of the file into column 0; this transposition turns
  // them into row 0, so the text's first part describes the first basis vector.
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c) basis[r][c] = Group.Og_Bns_Matrix[c][r];
  std::string t;
  ORBX_Space_Groups::Operator_Symbol_ABC(basis, Fraction(Group.Origin_Shift, Group.Origin_Denominator), t);
  return Trimmed(t);
}

// Types 1 to 3 get one description common to both settings and return early; type 4 gets the BNS
// blocks followed by the OG blocks. File_Copy selects the log layout, and Moment_Form is passed
// through to the position texts.
void Write_Group_Report(const Magnetic_Group_Table& Table, int Group, std::ostream& Out, bool File_Copy,
                        bool Moment_Form) {
  // Group is the 1-based serial number; one outside the table writes nothing.
  if (Group < 1 || Group > static_cast<int>(Table.Groups.size())) return;
  const Magnetic_Group_Record& g = Table.Groups[static_cast<std::size_t>(Group - 1)];
  const bool type4 = g.Type == 4;
  // Both halves are held to 34 columns to line up from group to group. Prefix, label and blank
  // take 4 + 12 + 1 = 17, which leaves 17 for the symbol.
  const std::string bns = Fixed("BNS:" + Fixed(g.Bns_Label, 12) + " " + Trimmed(g.Bns_Symbol), 34);
  const std::string og = Fixed(" OG:" + Fixed(g.Og_Label, 12) + " " + Trimmed(g.Og_Symbol), 34);
  Out << " \n\n"
      << " Group Ordering Number (BNS): " << I(Group, 4) << "\n"
      << "         Magnetic Group type: " << I(g.Type, 4) << "\n"
      << "      Magnetic Group Symbols: " << bns << og << "\n";
  if (type4) {
    Out << "       OG-BNS transformation: " << Og_Bns_Transformation_Text(g) << "\n\n"
        << "   ----------------------------------- \n"
        << "   Belov-Neronova-Smirnova Description \n"
        << "   ----------------------------------- \n\n"
        << "   Number of BNS operators: " << I(static_cast<int>(g.Bns_Operators.size()), 3) << "\n";
  } else {
    Out << "\n   ------------------------- \n"
        << "   Common BNS-OG Description \n"
        << "   ------------------------- \n\n"
        << "   Number of operators: " << I(static_cast<int>(g.Bns_Operators.size()), 3) << "\n";
  }
  Operators(g.Bns_Operators, Out);
  Out << (type4 ? "  Number of BNS lattice translations: " : "  Number of lattice translations: ")
      << I(static_cast<int>(g.Bns_Lattice.size()), 3) << "\n";
  Lattice(g.Bns_Lattice, File_Copy, Out);
  Out << (type4 ? "  Number of BNS Wyckoff positions: " : "  Number of Wyckoff positions: ")
      << I(static_cast<int>(g.Sites.size()), 3) << "\n";
  const bool open = Sites(g.Sites, false, File_Copy, Moment_Form, Out);
  if (!type4) {
    // A common description ends here, so a console row left open has to be closed before the next
    // output.
    if (open) Out << "\n";
    return;
  }
  // The OG heading starts with its own line breaks, so for type 4 the open flag need not be
  // consulted.
  Out << "  \n\n"
      << "   ------------------------------- \n"
      << "   Opechowski-Guccione Description \n"
      << "   ------------------------------- \n\n"
      << "   Number of OG operators: " << I(static_cast<int>(g.Og_Operators.size()), 3) << "\n";
  Operators(g.Og_Operators, Out);
  Out << "  Number of OG lattice translations: " << I(static_cast<int>(g.Og_Lattice.size()), 3) << "\n";
  Lattice(g.Og_Lattice, File_Copy, Out);
  Out << "  Number of OG Wyckoff positions: " << I(static_cast<int>(g.Sites.size()), 3) << "\n";
  Sites(g.Sites, true, File_Copy, Moment_Form, Out);
  // Ends the report whether or not the last row was full, so the result of Sites is not needed
  // here.
  Out << "  \n";
}

}  // namespace Pellucor
