// Valtren's instructions: the keyword lines of the bond-valence input file
// that follow (or stand among) the structure lines of a CFL file.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace Valtren {

// The pair-parameter lines Valtren keeps; further BVPAR lines are counted
// and reported, not used.
inline constexpr int Max_Bv_Lines = 15;
inline constexpr std::size_t Bv_Line_Width = 80;

// The most grid points a bond-valence map may have (a map of 256 points
// along each edge); a larger grid is refused before any work is done.
inline constexpr long long Max_Map_Points = 256LL * 256 * 256;

// The longest distance (DMAX, and the neighbour distance of the angles) a
// run lists: bond valences need a few angstrom, the neighbours listed grow
// with the cube of the distance (some ten thousand around each atom of a
// small cell at this one), and the listing gives it in eight columns.
inline constexpr float Max_Dmax = 30.0f;

struct Map_Instruction {
  int na = 32, nb = 32, nc = 32;
  std::string species;  // at most 4 characters, upper case
  float drmax = 4.0f;
  int Line = 0;  // the line of the file that gave it, from 1
};

struct Valtren_Options {
  float dmax = 3.2f;       // angstrom
  float dangl = 0.0f;      // angstrom; no angles unless above 0.001
  int Dmax_Line = 0;       // the line of the file of the DMAX in force, from 1
  float tolerance = 20.0f; // per cent
  std::vector<std::string> Bv_Lines;  // at most Max_Bv_Lines, upper case
  std::vector<int> Bv_Line_Numbers;   // the line of the file of each kept BVPAR line
  int Bv_Lines_Ignored = 0;           // BVPAR lines beyond Max_Bv_Lines
  // The DMAX, TOL and MAP lines whose values do not read (their defaults
  // are used): numbers of the lines in the file, from 1.
  std::vector<int> Unread_Lines;
  Map_Instruction map;
  bool Distances = false, Restraints = false, Distortion = false, Map = false, Bvpar = false;
  std::string Title;
};

// Interprets every line in order (a later DMAX, TOL or MAP overrides an
// earlier one, BVPAR lines accumulate); other lines are left alone.  The
// lines are those of the file, the first being line 1.
void Read_Valtren_Instructions(std::span<const std::string> lines, Valtren_Options& o);

}  // namespace Valtren
