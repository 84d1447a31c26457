// Scene_File: the keyword file that hands a crystal structure, and
// optionally its magnetic structure, to the structure viewer (".vtl").
//
// Self-contained (the standard library only), so that the viewer reads the
// files with the same code the tests read them with.  Rules: lines of at
// most 256 characters; a line whose first non-blank character is "!" or
// "#" is a comment; keywords in any case; the numbers of a keyword follow
// it in free format; ATOM, MATOM and SKP lines end with a display text
// that may hold further items (COLOR r g b a).  A magnetic section opens
// with "{" (after an optional ARROW_DISP line) and closes with "}"; its
// SKP lines refer to its own K lines by number.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Scene_File {

using Vec3 = std::array<double, 3>;

struct Scene_Atom {
  std::string label, species;
  Vec3 x{};
  std::string text;  // the display text, as written
};
struct Scene_Moment {
  int k = 1;    // the K line of its section (1-based)
  int mag = 1;  // the atom's magnetic number
  Vec3 re{}, im{};
  double phase = 0.0;  // in units of 2 pi
  std::string text;
};
struct Scene_Site {
  std::string label, species;
  Vec3 x{};
  double scale = 1.0;
  std::string envelope;  // from ENVELOP, empty when absent
  std::vector<Scene_Moment> moments;
};
struct Symmetry_Pair {
  std::string symm, msym;  // "x,y,z" and "u,v,w,phase" forms
};
struct Magnetic_Section {
  bool arrows = false;  // ARROW_DISP: vectors drawn as displacements
  char lattice = 'P';
  std::vector<Vec3> k;
  std::vector<Symmetry_Pair> symmetry;
  std::vector<Scene_Site> sites;
};
struct Scene {
  std::string title;
  std::string space_group;          // SPACEG, empty when the group is given by GENR lines
  std::vector<std::string> generators;
  std::array<double, 6> cell{};     // a, b, c (angstrom), alpha, beta, gamma (degrees)
  std::string cell_tail;            // the text after the six numbers
  std::array<double, 6> box{};      // xmin xmax ymin ymax zmin zmax
  std::string view;                 // the VIEW, SVIEW, ROTAX or ROTXYZ line, as written
  std::string background;           // the text after BKG
  std::vector<Scene_Atom> atoms;
  std::vector<std::string> bonds, connections, polyhedra;  // the lines from their keyword on
  std::vector<Magnetic_Section> sections;
};

// Reads a whole file's text; false with `error` ("line N: ...") for a
// line it cannot take.
bool Read_Scene(std::string_view text, Scene& scene, std::string& error);
// The same from a file; the error names the file.
bool Read_Scene_File(const std::string& path, Scene& scene, std::string& error);

}  // namespace Scene_File
