// The rules that the named codes carry: which size models read selective
// conditions or harmonics, which strain laws read further terms, which
// point outputs take the decomposition clusters and which Rpa values write
// the parameter file.
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/data_model/engine_codes.h"

namespace {

using namespace Data_Model;

struct Case {
  int code;
  bool expected;
};

void Expect(bool (*rule)(int), std::initializer_list<Case> cases, const char* name) {
  for (const Case& c : cases) EXPECT_EQ(rule(c.code), c.expected) << name << " " << c.code;
}

TEST(Engine_Codes, Size_Models_With_Conditions_Are_Minus_Two_To_Minus_Nine) {
  Expect(Size_Conditions,
         {{-2, true},
          {-5, true},
          {-9, true},
          {-1, false},
          {-10, false},
          {-14, false},
          {0, false},
          {2, false},
          {9, false}},
         "Size_Conditions");
}

TEST(Engine_Codes, Harmonic_Size_Models_Are_Fifteen_To_Twenty_Two) {
  Expect(Size_Harmonics,
         {{15, true},
          {17, true},
          {22, true},
          {14, false},
          {23, false},
          {30, false},
          {-15, false},
          {0, false}},
         "Size_Harmonics");
}

TEST(Engine_Codes, Strain_Laws_Above_Eight_Read_Further_Terms) {
  Expect(Strain_Further_Terms,
         {{9, true}, {10, true}, {11, true}, {8, false}, {7, false}, {0, false}, {-2, false}},
         "Strain_Further_Terms");
}

TEST(Engine_Codes, Decomposition_Outputs_Give_The_Clusters) {
  Expect(Decomposition_Clusters,
         {{-1, true}, {-2, true}, {0, false}, {1, false}, {2, false}, {3, false}, {-3, false}},
         "Decomposition_Clusters");
}

TEST(Engine_Codes, Rpa_One_Or_More_Writes_The_Parameter_File) {
  Expect(Rpa_File, {{1, true}, {2, true}, {0, false}, {-1, false}, {-2, false}, {-3, false}},
         "Rpa_File");
}

}  // namespace
