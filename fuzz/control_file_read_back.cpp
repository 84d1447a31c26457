// The control file read as the engine reads it (fuzz/control_file_fuzz.h),
// then the same text read back as the writer reads the file it is about to
// write, which must leave the run's records alone: the slots in use are
// compared after every read-back, the whole records at every 1024th (the
// rest of them is at its defaults), and there the reset of the next reading
// is checked against a reset of every slot.  A share of the inputs is read
// back, chosen by their bytes so that an input always meets the same code:
// one in two of the texts the reader takes whole (as the writer's are),
// one in eight of those it refuses, whose refusal must leave the records
// alone as well; the rest costs a reading, which the reader's own target
// (control_file) fuzzes.  The corpus replay reads back every input.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "control_file_fuzz.h"
#include "engine/data_model/engine_records.h"
#include "engine/run/reading_errors.h"
#include "engine/setup_base/init_globals.h"

namespace {

// The slots in use of the records, kept before the read-back and compared
// with the records after it.  The copy is taken into the storage of the
// copy before (the records are large: new storage for each input cost more
// than the reading).
struct Used_Slots {
  Data_Model::Global_Control global;
  std::vector<Data_Model::Pattern_Record> patterns;
  std::vector<Data_Model::Phase_Record> phases;
  std::vector<Data_Model::Phase_Pattern_Record> pairs;
  std::vector<Data_Model::Atom_Param_Record> atoms;
  std::size_t np = 0, nh = 0;

  // The slots as the records hold them: k counts from 0.
  static const Data_Model::Phase_Pattern_Record& Pair(std::size_t k, std::size_t nh) {
    return Data_Model::Records().Phase_Patterns[static_cast<int>(k / std::max<std::size_t>(nh, 1)) + 1]
                                               [static_cast<int>(k % std::max<std::size_t>(nh, 1)) + 1];
  }
  void Take() {
    const Data_Model::Engine_Records& r = Data_Model::Records();
    const Run_Setup::Records_In_Use used = Run_Setup::Records_Used();
    global = r.Global;
    np = static_cast<std::size_t>(used.patterns);
    nh = static_cast<std::size_t>(used.phases);
    const auto take = [](auto& to, std::size_t n, const auto& from) {
      to.resize(n);
      for (std::size_t k = 0; k < n; ++k) to[k] = from(k);
    };
    take(patterns, np, [&](std::size_t k) -> const auto& { return r.Patterns[static_cast<int>(k) + 1]; });
    take(phases, nh, [&](std::size_t k) -> const auto& { return r.Phases[static_cast<int>(k) + 1]; });
    take(pairs, np * nh, [&](std::size_t k) -> const auto& { return Pair(k, nh); });
    take(atoms, static_cast<std::size_t>(used.atoms),
         [&](std::size_t k) -> const auto& { return r.Atoms[static_cast<int>(k) + 1]; });
  }
  // Whether the records still hold the slots taken, and as many in use.
  bool Same_As_Records() const {
    const Data_Model::Engine_Records& r = Data_Model::Records();
    const Run_Setup::Records_In_Use used = Run_Setup::Records_Used();
    if (static_cast<std::size_t>(used.patterns) != np || static_cast<std::size_t>(used.phases) != nh ||
        static_cast<std::size_t>(used.atoms) != atoms.size() || !(global == r.Global))
      return false;
    for (std::size_t k = 0; k < np; ++k)
      if (!(patterns[k] == r.Patterns[static_cast<int>(k) + 1])) return false;
    for (std::size_t k = 0; k < nh; ++k)
      if (!(phases[k] == r.Phases[static_cast<int>(k) + 1])) return false;
    for (std::size_t k = 0; k < pairs.size(); ++k)
      if (!(pairs[k] == Pair(k, nh))) return false;
    for (std::size_t k = 0; k < atoms.size(); ++k)
      if (!(atoms[k] == r.Atoms[static_cast<int>(k) + 1])) return false;
    return true;
  }
  bool operator==(const Used_Slots&) const = default;
};

// The records as a reset of every slot leaves them.
const Data_Model::Engine_Records& Fresh_Records() {
  static const std::unique_ptr<Data_Model::Engine_Records> fresh = [] {
    auto r = std::make_unique<Data_Model::Engine_Records>();
    Run_Setup::Init_Record_Defaults(*r);
    return r;
  }();
  return *fresh;
}

// Whether the text is read back: one in two taken whole (`taken`), one in
// eight refused, by a hash of its size and of its first and last 64 bytes.
bool Read_Back_Share(const std::uint8_t* data, std::size_t size, bool taken) {
  if (&Orbx_Fuzz_Replay_Every_Way != nullptr) return true;
  std::uint32_t h = 2166136261u ^ static_cast<std::uint32_t>(size);
  const auto mix = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) h = (h ^ data[k]) * 16777619u;
  };
  mix(0, std::min<std::size_t>(size, 64));
  mix(size > 128 ? size - 64 : std::min<std::size_t>(size, 64), size);
  return h % (taken ? 2 : 8) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Control_File_Fuzz::Read_Input(data, size);
  if (!Read_Back_Share(data, size, Run_Services::Error_Code() == 0)) {
    Data_Model::Deallocate_Arrays();
    return 0;
  }
  static unsigned long inputs = 0;
  const bool whole = inputs++ % 1024 == 0;
  {
    // The whole records, copied into the storage of the copy before (new
    // storage of some tens of megabytes faulted its pages in each time).
    static const std::unique_ptr<Data_Model::Engine_Records> kept =
        std::make_unique<Data_Model::Engine_Records>();
    Data_Model::Engine_Records* const records = whole ? kept.get() : nullptr;
    if (records) *records = Data_Model::Records();
    static Used_Slots used;
    used.Take();
    const int code = Run_Services::Error_Code();
    Control_File::Read_Back_Pcr_Text(std::string_view(reinterpret_cast<const char*>(data), size));
    // The reader refuses every number of the text that is not finite, and a
    // cell with an edge of 0 builds no metrics: no record holds a NaN,
    // which would be unequal to itself.
    if (!used.Same_As_Records()) std::abort();
    if (code != Run_Services::Error_Code()) std::abort();
    if (records && !(*records == Data_Model::Records())) std::abort();
  }
  // A fresh reset, of the slots in use, leaves what a reset of every slot
  // leaves.  (The reset before a reading keeps what the reader sets itself.)
  if (whole) {
    Run_Setup::Init_Fresh_Records();
    if (!(Data_Model::Records() == Fresh_Records())) std::abort();
  }
  Data_Model::Deallocate_Arrays();
  return 0;
}
