// The control files of the reader's tests (tests/data/pcr), what each needs
// beside it, and their reading in a scratch directory.  The fixtures are
// whole control files in the layouts the reader knows; the blocks of each
// phase after its space-group line (symmetry, atoms, phase parameters,
// soft constraints) are read here by hooks that consume the number of
// lines each block has, until the engine's own readers of those blocks
// take their place.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/control_file/control_file.h"

namespace Pcr_Fixtures {

// Lines of data (comment and empty lines not counted) of the blocks of a
// phase after its space-group line.
struct Phase_Blocks {
  int symmetry = 0;
  int atoms = 0;
  int parameters = 0;
  int constraints = 0;
};

struct Fixture {
  std::string name;                     // the control file, "<name>.pcr"
  std::vector<std::string> companions;  // data, resolution, reflection and other files
  std::vector<Phase_Blocks> phases;
  // What the resolution-file reader gives, by pattern (none: it is not called).
  std::function<void(int pattern)> resolution;
};

const std::vector<Fixture>& All();
const Fixture& Get(const std::string& name);
std::filesystem::path Data_Dir();

// The control file's text; the text with each `from` replaced by its `to`
// (each must occur).
std::string Text(const Fixture& f);
std::string Variant(const Fixture& f,
                    const std::vector<std::pair<std::string, std::string>>& replacements);

// Hooks that read the phase blocks of the fixture by their line counts.
Control_File::Reader_Hooks Skipping_Hooks(const Fixture& f);

// Reads a control file as the run driver does, in the current directory:
// the fixture's companions copied there, the text written as
// "<name>.pcr", the control-file code set, the file opened on unit 1, the
// fixture's hooks installed for the reading (the default ones back
// afterwards).  Returns the reading's error code.
int Read(const Fixture& f, const std::string& text, std::optional<int> plot_request = std::nullopt);
inline int Read(const Fixture& f) { return Read(f, Text(f)); }

// The error list of the last reading, its lines without trailing blanks.
std::vector<std::string> Error_Lines();

}  // namespace Pcr_Fixtures
