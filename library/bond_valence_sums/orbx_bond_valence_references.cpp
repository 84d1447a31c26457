// The reference texts of the internal parameter table and its set-up from
// the constant cells.
#include "orbx_bond_valence_internal.h"

namespace ORBX_Bond_Valence {

// Each citation names its authors as the accumulated published table of
// bond-valence parameters lists them (shared/data/bond_valence); the last
// text is a private communication whose author that table does not name.
const std::array<std::string_view, Bvs_Reference_Count> Bvs_References = {
    "Unknown",
    "I.D.Brown and D.Altermatt, Acta Cryst. B41, 244-247 (1985) (empirical)",
    "N.E.Brese and M.O'Keeffe, Acta Cryst. B47, 192-197 (1991) (extrapolated)",
    "S.Adams, Acta Cryst. B57, 278-287 (2001) (includes second neighbours)",
    "Hu et al., Inorg. Chim. Acta, 232, 161-165 (1995)",
    "I.D.Brown Private communication",
    "Brown et al., Inorg. Chem. 23, 4506-4508 (1984)",
    "Palenik, Inorg. Chem. 36 4888-4890 (1997)",
    "Kanowitz and Palenik, Inorg. Chem. 37 2086-2088 (1998)",
    "Wood and Palenik, Inorg. Chem. 37 4149-4151 (1998)",
    "W.Liu and H.H.Thorp, Inorg. Chem. 32 4102-4105 (1993)",
    "Palenik, Inorg. Chem. 36 3394-3397 (1997)",
    "Shields, Raithby, Allen and Motherwell, Acta Cryst.B56, 455-465 (1999)",
    "Chen, Zhou and Hu, Chinese Sci. Bul. 47, 978-980 (2002)",
    "Kihlbourg, Ark. Kemi 21 471 (1963); Schroeder, Acta Cryst. B31, 2294 (1975)",
    "Allmann, Monatshefte Chem. 106, 779 (1975)",
    "W.H.Zachariasen, J.Less Common Metals 62, 1 (1978)",
    "S.V.Krivovichev and I.D.Brown, Z. Krist. 216, 245 (2001)",
    "P.C.Burns, R.C.Ewing and F.C.Hawthorne, Can. Miner. 35,1551-1570 (1997)",
    "Garcia-Rodriguez et al., Acta Cryst. B56, 565-569 (2000)",
    "Mahapatra et al., J. Amer.Chem. Soc. 118, 11555 (1996)",
    "Wood and Palenik, Inorg. Chem. 38, 1031-1034 (1999)",
    "Wood and Palenik, Inorg. Chem. 38, 3926-3930 (1999)",
    "Wood, Abboud, Palenik and Palenik, Inorg. Chem. 39, 2065-2068 (2000)",
    "Tytko, Mehnike and Kurad, Structure and Bonding 93, 1-66 (1999)",
    "Gruendemann et al., J. Phys. Chem. A 103, 4752-4754 (1999)",
    "Zocchi, Solid State Sci. 2 383-387 (2000)",
    "Jensen, Palenik and Tiekiak, Polyhedron 20, 2137 (2001)",
    "Roulhac and Palenik, Inorg. Chem. 42, 118-121 (2002)",
    "Holsa et al., J.Solid State Chem 165, 48-55 (2002)",
    "Trzesowska, Kruszynski and Bartczak, Acta Cryst. B60, 174-178 (2004)",
    "Locock and Burns, Z.Krist. 219, 267-271 (2004)",
    "Private communication",
};

// Fills the table in two passes: each row is first reset to empty cells, then the constant cells
// are laid over it. The reset lets a repeated call work on a table that is already filled, since
// resize leaves existing rows as they are.
void Set_Bvs_Parameter_Table() {
  Bvs_Parameter_Table.resize(Bvs_Table_Rows);
  for (int r = 0; r < Bvs_Table_Rows; ++r) {
    auto& row = Bvs_Parameter_Table[static_cast<std::size_t>(r)];
    row.Cation = std::string(Internal::Bvs_Row_Cations[static_cast<std::size_t>(r)]);
    // An empty cell has d0 = 0, the usual B0 of 0.37 and reference 0, whose text is "Unknown".
    // Reference 0 is what tells an empty cell from a filled one.
    row.d0.fill(0.0f);
    row.B0.fill(0.37f);
    row.Ref.fill(0);
  }
  for (const auto& c : Internal::Bvs_Cells) {
    // Rows and columns in the constant cells count from 1. The AG+1 row, for example, gets d0 =
    // 1.842, B0 = 0.37 and reference 1 for O-2 in its first column.
    auto& row = Bvs_Parameter_Table[static_cast<std::size_t>(c.row - 1)];
    const std::size_t col = static_cast<std::size_t>(c.column - 1);
    row.d0[col] = c.d0;
    row.B0[col] = c.B0;
    row.Ref[col] = c.ref;
  }
}

void Deallocate_Bvs_Parameter_Table() {
  // clear destroys the rows but keeps the capacity, so shrink_to_fit asks for the memory to be
  // returned as well. On an empty table there is nothing to destroy. Pointers and references to
  // rows are invalid afterwards.
  Bvs_Parameter_Table.clear();
  Bvs_Parameter_Table.shrink_to_fit();
}

}  // namespace ORBX_Bond_Valence
