// The CIF document: data blocks with their items and loops, built from the
// tokens of the syntax layer.  Tags are kept in lower case: CIF tags are
// compared without regard to case.
#include "orbx_structure_input_internal.h"

namespace ORBX_Structure_Input::Internal {

// The comparison is exact and the stored tags are in lower case, so the caller must pass the tag
// in lower case. A tag listed twice gives its first column.
int Cif_Loop::Column(std::string_view tag) const {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i] == tag) return static_cast<int>(i);
  }
  return -1;
}

// The pointer refers into items, so it holds only until that vector grows or the block goes away.
// When a tag is repeated, the first entry wins.
const Cif_Value* Cif_Block::Item(std::string_view tag) const {
  for (const auto& [t, v] : items) {
    if (t == tag) return &v;
  }
  return nullptr;
}

// column may be null, and it is written only when a loop is found.
const Cif_Loop* Cif_Block::Loop_Of(std::string_view tag, int* column) const {
  for (const Cif_Loop& l : loops) {
    const int c = l.Column(tag);
    if (c >= 0) {
      if (column) *column = c;
      return &l;
    }
  }
  return nullptr;
}

// A single item takes precedence: loops are searched only when no item has the tag. An absent tag
// gives an empty vector.
std::vector<const Cif_Value*> Cif_Block::Values(std::string_view tag) const {
  std::vector<const Cif_Value*> v;
  if (const Cif_Value* item = Item(tag)) {
    v.push_back(item);
    return v;
  }
  int c = 0;
  if (const Cif_Loop* l = Loop_Of(tag, &c)) {
    for (int r = 0; r < l->Rows(); ++r) v.push_back(&l->At(r, c));
  }
  return v;
}

Cif_Document Parse_Cif(Lines lines, int first, int last) {
  Cif_Document doc;
  std::string error;
  int error_line = 0;
  // Only the first message is kept; later ones often follow from it.
  auto note = [&](std::string message, int line) {
    if (doc.error.empty()) {
      doc.error = std::move(message);
      doc.error_line = line;
    }
  };
  // Content ahead of any block header goes into an unnamed block that starts at first.
  auto block = [&]() -> Cif_Block& {
    if (doc.blocks.empty()) doc.blocks.push_back({std::string(), first, last, {}, {}});
    return doc.blocks.back();
  };
  enum class Loop_State { None, Tags, Values } loop = Loop_State::None;
  std::optional<Cif_Token> pending;  // a tag waiting for its value
  // Values are stored only once a loop has tags, so testing for no values first also keeps the
  // remainder from dividing by zero. With 3 tags, 7 values leave a remainder of 1 and are
  // reported.
  auto close_loop = [&] {
    if (loop != Loop_State::None) {
      const Cif_Loop& l = block().loops.back();
      if (l.values.empty()) {
        note("Loop without values", l.line);
      } else if (l.values.size() % l.tags.size() != 0) {
        note("Loop of " + std::to_string(l.tags.size()) + " tags holds " +
                 std::to_string(l.values.size()) + " values, not whole rows",
             l.line);
      }
    }
    loop = Loop_State::None;
  };
  auto close_item = [&] {
    if (pending) note("Tag " + std::string(pending->text) + " without a value", pending->line);
    pending.reset();
  };
  auto take = [&](Cif_Token& t) {
    switch (t.kind) {
      case Cif_Token_Kind::Data:
      case Cif_Token_Kind::Global:
        // The open loop must be closed before the new block is added, because block() returns the
        // last block.
        close_loop();
        close_item();
        if (!doc.blocks.empty()) doc.blocks.back().last_line = t.line - 1;
        doc.blocks.push_back(
            {t.kind == Cif_Token_Kind::Global ? std::string("global_") : std::string(t.text),
             t.line,
             last,
             {},
             {}});
        break;
      case Cif_Token_Kind::Loop:
        close_loop();
        close_item();
        block().loops.push_back({{}, {}, t.line});
        loop = Loop_State::Tags;
        break;
      // Neither token opens a block, so items after a save frame's header join the current block.
      case Cif_Token_Kind::Save:
      case Cif_Token_Kind::Stop:
        close_loop();
        close_item();
        break;
      case Cif_Token_Kind::Tag:
        if (loop == Loop_State::Tags) {
          block().loops.back().tags.push_back(Lower(t.text));
          break;
        }
        // A tag after loop values ends the loop and starts a single item.
        close_loop();
        close_item();
        pending = t;
        break;
      case Cif_Token_Kind::Value:
        if (loop != Loop_State::None) {
          Cif_Loop& l = block().loops.back();
          if (l.tags.empty()) {
            note("Loop without tags", l.line);
            // Leaving the loop state here drops this value and spares close_loop a second report
            // on the same loop.
            loop = Loop_State::None;
            break;
          }
          if (loop == Loop_State::Tags) {
            // Rows usually take a line each: room for the rest of the text
            // spares the copies of a growing array of a large loop.
            const std::size_t rows = static_cast<std::size_t>(std::max(last - t.line + 1, 1));
            // With 8 tags and 100 lines left, room is made for 800 values; the cap is 4194304.
            l.values.reserve(std::min<std::size_t>(rows * l.tags.size(), 1u << 22));
          }
          loop = Loop_State::Values;
          l.values.push_back({t.text, t.quoted, t.line, 0, t.quote});
        } else if (pending) {
          block().items.push_back(
              {Lower(pending->text), {t.text, t.quoted, t.line, pending->line, t.quote}});
          pending.reset();
        } else {
          note("Value " + std::string(t.text) + " without a tag", t.line);
        }
        break;
    }
  };
  Cif_Tokens(lines, first, last, doc.text_fields, error, error_line, take);
  // No token marks the end of the text, so a last loop or waiting tag is checked here.
  close_loop();
  close_item();
  if (!error.empty()) {  // a syntax error comes before any later structure error
    doc.error = error;
    doc.error_line = error_line;
  }
  return doc;
}

}  // namespace ORBX_Structure_Input::Internal
