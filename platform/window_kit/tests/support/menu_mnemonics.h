// The menu bar of a window as the keyboard reaches it: every entry of the
// bar has its letter ("&" before it in the text), which Alt and that letter
// open, and no two entries share one; without it Alt+F types an "f" into
// the field that has the focus.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "window_kit/window_kit.h"

namespace Menu_Mnemonics {

// The mnemonic letter of a menu text, in lower case; 0 when it has none
// ("&&" is a written ampersand).
inline char Letter_Of(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

// Called with the menu a window shows (Test_Seam::Window_Menu).
inline void Expect_Alt_Letters(const Window_Kit::Menu& bar) {
  ASSERT_FALSE(bar.empty());
  std::set<char> taken;
  for (const Window_Kit::Menu_Item& entry : bar) {
    if (entry.text.empty()) continue;  // a separator
    const char letter = Letter_Of(entry.text);
    EXPECT_NE(letter, 0) << "\"" << entry.text << "\" has no Alt letter";
    if (letter != 0)
      EXPECT_TRUE(taken.insert(letter).second) << "\"" << entry.text << "\" shares its Alt letter";
  }
}

}  // namespace Menu_Mnemonics
