// The line rule and the value lines that every build writes.
#include <gtest/gtest.h>

#include <string>

#include "engine/run/run_messages.h"

namespace {

using namespace Run_Services;

TEST(Message_Lines_Test, TheLineRule) {
  struct Case {
    const char* text;
    const char* pane;     // prefix " =>"
    const char* console;  // prefix " => "
  };
  // An "=" among the first two characters marks a text that has its own arrow, and no prefix is
  // added: "x=1" stays, while "x = 1", with its "=" third, gets one. Trailing blanks go, and a
  // blank text gives an empty line without a prefix.
  const Case cases[] = {
      {" The program proceeds with final calculations",
       " => The program proceeds with final calculations",
       " =>  The program proceeds with final calculations"},
      {" => The code of the starting *.pcr file is: ",
       " => The code of the starting *.pcr file is:",
       " => The code of the starting *.pcr file is:"},
      {"=> warning", "=> warning", "=> warning"},
      {"Letters first", " =>Letters first", " => Letters first"},
      {"x=1", "x=1", "x=1"},  // "=" as the second character
      {"x = 1", " =>x = 1", " => x = 1"},
      {"      ", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Message_Line(c.text, " =>"), c.pane) << c.text;
    EXPECT_EQ(Message_Line(c.text, " => "), c.console) << c.text;
  }
}

TEST(Message_Lines_Test, ValueLinesByKind) {
  struct Case {
    const char* text;
    int ival;
    float rval;
    // 1 appends the integer, 2 the real, 3 both joined by "and"; another value, such as 9, appends
    // nothing.
    int kind;
    const char* format;
    const char* line;
  };
  // The integer takes 8 columns, so nine digits become eight asterisks. Under g12.4, 12.5 prints
  // in fixed form, but 0.05 and 54321 fall outside 0.1 to 10000 and take an exponent; f16.4 stays
  // fixed, right-aligned in 16 columns. A text with its own arrow gets three blanks in place of "
  // =>", which keeps the columns aligned.
  const Case cases[] = {
      {" Termination forced by user at cycle", 7, 0.0f, 1, "(g12.4)",
       " => Termination forced by user at cycle       7"},
      {" Cycle ", 7, 0.25f, 3, "(g12.4)", " => Cycle       7and   0.2500"},
      {" Value:", 0, 12.5f, 2, "(g12.4)", " => Value:   12.50"},
      {" Value:", 0, 0.05f, 2, "(g12.4)", " => Value:  0.5000E-01"},
      {" Value:", 0, 54321.0f, 2, "(g12.4)", " => Value:  0.5432E+05"},
      {" Too wide", 123456789, 0.0f, 1, "(g12.4)", " => Too wide********"},
      {" => own prefix", 3, 0.0f, 1, "(g12.4)", "    => own prefix       3"},
      {" Nothing added   ", 3, 1.0f, 9, "(g12.4)", " => Nothing added"},
      {" Console:", 0, 12345.678f, 2, "(f16.4)", " => Console:      12345.6777"},
      {" Console:", 0, 0.25f, 2, "(f16.4)", " => Console:          0.2500"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Value_Line(c.text, c.ival, c.rval, c.kind, c.format), c.line) << c.text;
}

}  // namespace
