// The control files of the reader's tests (tests/data/pcr), what each needs
// beside it, and their reading in a scratch directory.  The fixtures are
// whole control files in the layouts the reader knows, read end to end by
// the engine's readers; only the resolution files, whose reader is not
// part of the control-file module, are stood in for by what each fixture
// says their reading gives.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/control_file/control_file.h"

namespace Pcr_Fixtures {

struct Fixture {
  std::string name;                     // the control file, "<name>.pcr"
  std::vector<std::string> companions;  // data, resolution, reflection and other files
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

// The engine's readers, with the fixture's stand-in for the resolution files.
Control_File::Reader_Hooks Fixture_Hooks(const Fixture& f);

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
