// The library's kit: the error state of a module.
//
// Every module keeps a flag and a message of at most Error_Message_Length
// characters, set by a failing routine and cleared by the module's reset
// routine.  A module names its pair once,
//
//   using Error = ORBX_Kit::Module_Error<Cell_Error, Cell_Error_Message>;
//
// and its routines call Error::Set(" Bad cell parameters ").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "text_math/kit_text.h"

namespace ORBX_Kit {

// The longest message a module keeps; a longer one is cut.
inline constexpr std::size_t Error_Message_Length = 150;

// The message of a failure, cut to Error_Message_Length (for a module whose
// error state is a message alone).
inline void Set_Error_Message(std::string& message, std::string_view text) {
  message.assign(Cut_To_Width(text, Error_Message_Length));
}

// The message "<before><name><after>" of a failure that names a file or
// directory: the text around the name is held to Error_Message_Length,
// the name is kept whole, so that a long path still says which file it is.
inline void Set_Error_Message(std::string& message, std::string_view before, std::string_view name,
                              std::string_view after) {
  const std::string_view head = Cut_To_Width(before, Error_Message_Length);
  const std::string_view tail = Cut_To_Width(after, Error_Message_Length - head.size());
  std::string text(head);
  text += name;
  text += tail;
  message = std::move(text);
}

template <bool& Flag, std::string& Message>
struct Module_Error {
  static void Set(std::string_view text) {
    Flag = true;
    Set_Error_Message(Message, text);
  }
  static void Clear() {
    Flag = false;
    Message.clear();
  }
};

}  // namespace ORBX_Kit
