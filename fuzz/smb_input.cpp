// The representation-analysis input (.smb): keyword lines and irreps
// blocks; every block read is then listed, so that its operators and
// matrices go through the listing as the program's read path takes them.
#include <cstdlib>

#include "fuzz_support.h"
#include "representations/quendal/smb_input.h"
#include "text_math/orbx_numerics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int unit = [] {
    File_Units::Open_Options o;
    o.status = File_Units::Status::Unknown;
    o.action = File_Units::Action::Write;
    File_Units::Open(77, "/dev/null", o);
    return 77;
  }();
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) lines.emplace_back(l);
  const Quendal::Smb_Input in = Quendal::Read_Smb_Lines(lines, "fuzz.smb");
  if (!in.Ok && in.Message.find("fuzz.smb") == std::string::npos) std::abort();
  for (const Quendal::Smb_Item& it : in.Items)
    if (it.Line < 0 || it.Line >= static_cast<int>(lines.size()) || it.Kvec_Label.size() > 5) std::abort();
  ORBX_Numerics::Set_Comparison_Tolerance(0.001f);
  for (const Quendal::Smb_Irreps_Block& b : in.Blocks) {
    if (b.Store.Gk_Count < 1 || b.Store.Gk_Count > Quendal::Max_Gk_Ops) std::abort();
    if (b.Line + b.Line_Count > static_cast<int>(lines.size())) std::abort();
    Quendal::Little_Group_Store st = b.Store;
    std::string message;
    Quendal::List_Gk_Irreps(unit, {0.5f, 0.25f, 1.0f / 3}, st, message);
  }
  return 0;
}
