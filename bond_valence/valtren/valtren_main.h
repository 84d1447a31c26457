// Valtren, the bond-valence program: distances, angles, bond distributions,
// polyhedron distortions and bond-valence sums of a structure given as a
// CFL or CIF file, with the listing "<code>.bvs".
#pragma once

namespace Valtren {

// The whole run; argv[1], when given, is the file code.  0 at a normal end
// (also when the charges are missing), 1 when the run stops on an error.
int Valtren_Main(int argc, char** argv);

}  // namespace Valtren
