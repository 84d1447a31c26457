// The fixture builder of the calculation tests: records and arrays of a run
// set up directly (no control file), with phases from a space-group symbol,
// a cell and sites, constant-wavelength patterns, the species of every
// phase, reflection lists, refined parameters, and the listing and summary
// units captured in files.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data_model/dynamic_limits.h"
#include "engine/run_services/message_sink.h"

namespace Engine_Test {

// The base of the calculation tests: the messages recorded by the sink,
// not echoed, and cleared before each test.
template <class Base = ::testing::Test>
class Quiet_Test : public Base {
 protected:
  void SetUp() override {
    Run_Services::Message_Sink::Set_Echo(false);
    Run_Services::Message_Sink::Clear();
  }
};

struct Site {
  std::string label;
  std::string typ;
  float x = 0, y = 0, z = 0;
  float biso = 0;
  float occupancy = 1;  // chemical occupancy; the builder applies the site's multiplicity
  std::array<float, 6> beta{};
  int n_t = 0;
};

struct Phase_Setup {
  std::string symbol = "P 1";
  std::array<float, 6> cell{5, 5, 5, 90, 90, 90};
  std::vector<Site> sites;
  int jbt = 0;
  int npr = 7;   // profile number in every pattern
  int jtyp = 0;  // 0 X-rays, 1 neutrons, 4 electrons
  float scale = 1.0f;
};

struct Pattern_Setup {
  int jobtyp = 0;
  float lambda1 = 1.54056f, lambda2 = 1.54439f, ratio = 0.5f;
  float thmin = 20.0f, step = 0.02f, thmax = 120.0f;
  float wdt = 8.0f;
  float cthm = 0.0f;
};

// Fresh records and arrays (the limits given; NPAT = patterns.size()), the
// library's scattering tables filled, the phases' groups and cells, atoms,
// the symmetry counts and multipliers of the structure factor, and the
// species of every phase in every pattern (their listing goes to the
// listing unit as it stands).
void Build_Calculation(const std::vector<Phase_Setup>& phases,
                       const std::vector<Pattern_Setup>& patterns,
                       const Data_Model::Dynamic_Limits& limits);

// The reflections of every phase of pattern p whose 2theta (for each of
// the two wavelengths) lies in the pattern's range widened by `margin`
// degrees: packed code, multiplicity, position, multiplicity times the
// Lorentz-polarisation factor; in order of position.
void Generate_Reflections(int pattern, float margin = 2.0f);

// The points of pattern p at Thmin + (i - 1) Step, with Y = 0, VAR = 1.
void Set_Points(int pattern);

// Refined-parameter numbers (multiplier `m`): the next free number, or the
// given one; NREF_Count and the names follow.
int Refine_Phase(int phase, int pattern, int slot, float m = 1.0f, int number = 0);
int Refine_Global(int pattern, int slot, float m = 1.0f, int number = 0);
int Refine_Atom(int atom, int slot, float m = 1.0f, int number = 0);
// Component `component` of propagation vector `vector` of `phase`.
int Refine_Vector(int phase, int vector, int component, float m = 1.0f, int number = 0);

// The central difference (f(v + step) - f(v - step)) / (2 step) of f by
// the value v, which is given back as it was.
double Central_Difference(float& v, float step, const std::function<double()>& f);

// A file of its own on a unit while the object lives; Lines() reads what
// was written so far.
class Unit_Capture {
 public:
  explicit Unit_Capture(int unit);
  ~Unit_Capture();
  Unit_Capture(const Unit_Capture&) = delete;
  Unit_Capture& operator=(const Unit_Capture&) = delete;
  std::vector<std::string> Lines() const;

 private:
  int unit_;
  std::filesystem::path path_;
};

}  // namespace Engine_Test
