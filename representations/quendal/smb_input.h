// The irreps input file (.smb): its lines, left-adjusted, and the keyword
// items they hold in file order.  The reader only reads; the driver acts on
// the items in order and writes the listing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "little_group.h"

namespace Quendal {

// An irreps block (LITTLE_GROUP or FULL_GROUP_IR) as read: its operators
// and the matrices of its irreps in the store's layout.
struct Smb_Irreps_Block {
  bool Full_Group = false;
  int Line = 0;  // 0-based index of the keyword line
  int Line_Count = 0;  // lines of the block, keyword line included
  Little_Group_Store Store;
};

struct Smb_Atom {
  std::string Name;
  std::vector<Real_Vector3> Positions;  // one for ATOM, n for SUBL
  bool Unreadable_Position = false;     // a SUBL position line failed
};

enum class Smb_Keyword { Title, Spgr, Gen, Irreps_Block, Kvec, Basir, Atom, Subl };

struct Smb_Item {
  Smb_Keyword Keyword = Smb_Keyword::Title;
  int Line = 0;       // 0-based
  std::string Text;   // title, symbol, generator list
  Real_Vector3 Kvec{};
  std::string Kvec_Label;  // the last two characters of the line
  bool Axial = false, Keep_In_Cell = false;
  int Block = -1;  // index into Smb_Input::Blocks
  Smb_Atom Atom;
};

struct Smb_Input {
  std::string File_Name;
  std::vector<std::string> Lines;  // left-adjusted
  std::vector<Smb_Item> Items;
  std::vector<Smb_Irreps_Block> Blocks;
  bool Ok = true;
  std::string Message;  // names the file and the line when not Ok
};

// Longest line kept.
inline constexpr std::size_t Smb_Line_Length = 2530;

// Reads the keyword items of the lines.  Stops at the first line it cannot
// read, with Ok false and a message naming the file and line.
Smb_Input Read_Smb_Lines(const std::vector<std::string>& raw_lines, std::string_view file_name);

// Snaps each component within 0.001 of 1/2, 1/3, 2/3, 1/4, 3/4, 1/6, 5/6,
// 1/8, 3/8, 5/8 or 7/8 in magnitude to that fraction, keeping its sign.
Real_Vector3 Snap_Kvector(const Real_Vector3& k);

}  // namespace Quendal
