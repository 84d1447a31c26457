// The command-line argument, the keyword file and the CIF items.
#include <gtest/gtest.h>

#include <fstream>

#include "calculators/test_support/calculator_test_support.h"
#include "calculators/veskor/veskor.h"

using namespace Veskor;

// The argument is cut after its last slash, and the code ends at the first dot of the name:
// sub/job.v2.cfl gives the directory sub/, the file job.v2.cfl and the code job. A bare job gets
// .cfl added, and an empty argument leaves all three empty.
TEST(VeskorInput, CommandArgument) {
  struct Case {
    const char* arg;
    const char* file;
    const char* code;
    const char* dir;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"job", "job.cfl", "job", ""},
      {"/data/run/job", "job.cfl", "job", "/data/run/"},
      {"sub/job.v2.cfl", "job.v2.cfl", "job", "sub/"},
  };
  for (const auto& c : cases) {
    const Command_Line l = Parse_Command_Argument(c.arg);
    EXPECT_EQ(l.keyword_file, c.file) << c.arg;
    EXPECT_EQ(l.code, c.code) << c.arg;
    EXPECT_EQ(l.directory, c.dir) << c.arg;
  }
}

TEST(VeskorInput, KeywordFileSetsEverySetting) {
  const std::vector<std::string> lines = {
      "titl  A title with  blanks",
      "FILE  /some/where/data.hkl",
      "SYST O",
      "SYST   t",  // the last one counts, in any case
      "CENT n",
      "THRE 2.5",
      "NSIG 4",
      "HKL_ 1",
      "WAVE 0.71",
      "CELL 5.1 6.2 7.3 90 91.5 90",
      "POWD",
      "ANGM 80",
      "DFWH 2",
      "! a comment line",
  };
  Veskor_Settings s = Default_Settings();
  const Outcome o = Apply_Veskor_Cfl(lines, s);
  ASSERT_TRUE(o.ok) << o.message;
  EXPECT_EQ(s.title, "A title with  blanks");
  // The directory of the FILE line is dropped and the bare name kept.
  EXPECT_EQ(s.reflections_file, "data.hkl");
  EXPECT_EQ(s.crystal_system, 'T');
  // One CENT line sets two fields: the answer as a capital letter, and the flag that the answer n
  // switches off.
  EXPECT_EQ(s.centred_answer, 'N');
  EXPECT_FALSE(s.check_centred);
  EXPECT_FLOAT_EQ(s.threshold, 2.5f);
  EXPECT_FLOAT_EQ(s.sigma_factor, 4.0f);
  EXPECT_EQ(s.format_code, 1);
  EXPECT_FLOAT_EQ(s.wavelength, 0.71f);
  // Index 4 is the fifth CELL number, the one angle that is not 90, so a swap of the angles would
  // show.
  EXPECT_FLOAT_EQ(s.cell[4], 91.5f);
  EXPECT_TRUE(s.powder);
  EXPECT_FLOAT_EQ(s.maximum_angle, 80.0f);
  EXPECT_FLOAT_EQ(s.fwhm_factor, 2.0f);
}

// A missing or unknown system ends with a Stop box, an unreadable number with an Error box that
// counts lines from 1. An unknown CENT answer is no refusal: q falls back to Y.
TEST(VeskorInput, KeywordFileRefusals) {
  struct Case {
    std::vector<std::string> lines;
    bool ok;
    Box_Kind box;
    const char* message;
    char centred;
  };
  const Case cases[] = {
      {{"SYST"}, false, Box_Kind::Stop, "Crystallographic system was undefined!", 'y'},
      {{"SYST X"}, false, Box_Kind::Stop, "Illegal crystal system: X", 'y'},
      {{"SYST c", "CENT q"}, true, Box_Kind::None, "", 'Y'},
      {{"SYST c"}, true, Box_Kind::None, "", 'Y'},
      {{"SYST c", "THRE many"},
       false,
       Box_Kind::Error,
       "The value of THRE on line 2 cannot be read",
       'Y'},
  };
  for (const auto& c : cases) {
    Veskor_Settings s = Default_Settings();
    const Outcome o = Apply_Veskor_Cfl(c.lines, s);
    EXPECT_EQ(o.ok, c.ok) << c.lines.back();
    EXPECT_EQ(o.box, c.box) << c.lines.back();
    EXPECT_EQ(o.message, c.message);
    // After a refusal the settings are not looked at, so the last column of a refused row has no
    // effect.
    if (o.ok) {
      EXPECT_EQ(s.centred_answer, c.centred);
      EXPECT_TRUE(s.check_centred);
      // No accepted row holds a THRE line, so this is still the default.
      EXPECT_FLOAT_EQ(s.threshold, 3.0f);
    }
  }
  Veskor_Settings s = Default_Settings();
  const Outcome o = Read_Veskor_Cfl("/nonexistent/job.cfl", s);
  EXPECT_EQ(o.message, "Error opening the file: /nonexistent/job.cfl");
}

TEST(VeskorInput, CifItems) {
  const std::vector<std::string> lines = {
      "data_x",
      "  _symmetry_cell_setting   'monoclinic'",
      "_diffrn_radiation_wavelength_id 1",
      "_refln_index_h",
  };
  std::string v = "kept";
  // The item is chosen by a word in either case, and the value comes back without its quotes.
  Read_Cif_Cell_Wave(lines, "SYMMETRY", v);
  EXPECT_EQ(v, "monoclinic");
  // An unknown word leaves v as it was, while a known item without a value empties it, as the
  // wavelength below shows.
  Read_Cif_Cell_Wave(lines, "other", v);
  EXPECT_EQ(v, "monoclinic");
  // The identifier item begins as the wavelength item does, but is
  // another item: no wavelength.
  Read_Cif_Cell_Wave(lines, "wave", v);
  EXPECT_EQ(v, "");

  const std::vector<std::string> looped = {
      "_symmetry_cell_setting ?",        "loop_",      "_diffrn_radiation_wavelength",
      "_diffrn_radiation_wavelength_id", " 0.71073 a", "_other 1"};
  // A lone question mark, the CIF sign for an unknown value, reads as empty.
  Read_Cif_Cell_Wave(looped, "symmetry", v);
  EXPECT_EQ(v, "");
  // In a loop the value is taken from the column of its name: the wavelength is the first of two
  // names, so the first word of the row, 0.71073, is returned and not the a.
  Read_Cif_Cell_Wave(looped, "wave", v);
  EXPECT_EQ(v, "0.71073");
  // Starts as true so that the false below must come from the call.
  bool found = true;
  EXPECT_EQ(Read_Cif_Line_Item(looped, "_missing", found), "");
  EXPECT_FALSE(found);
}

TEST(VeskorInput, CifReflectionLoops) {
  // One-line form, ended by 0 0 0.
  const std::vector<std::string> one = {"loop_",
                                        "_refln_index_h",
                                        "_refln_F_squared_sigma",
                                        "   1    0    0   100.00     2.00",
                                        "   2    0    0   200.50     3.00",
                                        "   0    0    0     0.00     0.00",
                                        "   3    0    0   1.0  1.0"};
  Observed_Reflection_Set set;
  Read_Cif_Reflection_Data(one, set);
  // The row 0 0 0 ends the list and is not stored itself, so 3 0 0 after it is left out and two
  // reflections remain.
  ASSERT_EQ(set.refl.size(), 2u);
  EXPECT_FLOAT_EQ(set.refl[1].intensity, 200.5f);
  EXPECT_FLOAT_EQ(set.maximum_intensity, 200.5f);

  // Indented item names (as CIF writers lay loops out) are found too.
  std::vector<std::string> indented = one;
  indented[1] = "  _refln_index_h";
  indented[2] = "  _refln_F_squared_sigma";
  bool cosines = true;
  // The result 3 is the index of the first data row, after loop_ and two names. The flag goes in
  // as true, so the reader itself must clear it when there is no cosine item.
  EXPECT_EQ(Read_Cif_Reflections(indented, cosines), 3u);
  EXPECT_FALSE(cosines);

  // Two-line form: every second line is skipped, whatever it holds.
  const std::vector<std::string> two = {
      "_refln_F_squared_sigma",           "_refln_nonius_diffracted_cos_cstar   ",
      "   1    2    3 10.50000  1.00000", "   9    9    9 99.00000 99.00000",
      "  -1    2    3 20.00000  2.00000", "anything"};
  // Emptied first, so that the count below is that of the second list alone.
  set = {};
  Read_Cif_Reflection_Data(two, set);
  // Rows 1 2 3 and -1 2 3 are kept. The 9 9 9 row would pass for a reflection, so a reader that
  // failed to skip it would give three.
  ASSERT_EQ(set.refl.size(), 2u);
  EXPECT_EQ(set.refl[1].hkl[0], -1);
  EXPECT_FLOAT_EQ(set.refl[1].intensity, 20.0f);
}

TEST(VeskorInput, CifWrittenByPyCifRW) {
  std::vector<std::string> lines;
  std::ifstream in(Calculator_Test::Data("c2c_pycifrw.cif"));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::string v;
  Read_Cif_Cell_Wave(lines, "symmetry", v);
  EXPECT_EQ(v, "monoclinic");
  Read_Cif_Cell_Wave(lines, "wave", v);
  EXPECT_EQ(v, "1.54056");
  Observed_Reflection_Set set;
  Read_Cif_Reflection_Data(lines, set);
  std::ifstream free_format(Calculator_Test::Data("c2c.hkl"));
  // The free-format file holds the same crystal's data with one reflection a line, so its line
  // count is the number the CIF must give. A blank or closing line added to c2c.hkl would upset
  // this.
  std::size_t n = 0;
  for (std::string l; std::getline(free_format, l);) ++n;
  EXPECT_EQ(set.refl.size(), n);
}

TEST(VeskorInput, ShelxAndFreeFormatReaders) {
  Observed_Reflection_Set set;
  Read_Shelx_Reflections(std::vector<std::string>{"   1   2   3  100.50    2.25",
                                                  "   0   0   0    0.00    0.00", "  -1 bad"},
                         set);
  // 0 0 0 is a reflection like any other in SHELX files.
  ASSERT_EQ(set.refl.size(), 2u);
  // The row 0 0 0 is the second of the two; the unreadable -1 bad adds nothing.
  EXPECT_FLOAT_EQ(set.refl[0].sigma, 2.25f);
  set = {};
  // Commas part the numbers as blanks do, and exponents are read: 7e2 is the maximum of 700
  // checked below. The word end gives no reflection.
  Read_Free_Reflections(std::vector<std::string>{"1, 2, 3, 10.5, 1", "  -4 5 6 7e2 3", "end"}, set);
  ASSERT_EQ(set.refl.size(), 2u);
  EXPECT_EQ(set.refl[1].hkl[0], -4);
  EXPECT_FLOAT_EQ(set.maximum_intensity, 700.0f);
}
