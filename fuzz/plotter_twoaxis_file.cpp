// The raw two-axis data files: the input read as a file of each detector
// count (one per input by its size; every count in the replay); a reading
// either fills its profiles with points inside their ranges or refuses the
// file with a message and leaves the count.
#include <cstdlib>

#include "fuzz_support.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/twoaxis_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fuzz_Support::Temp_File file(data, size, ".7kx");
  static constexpr int Counts[] = {20, 50, 70};
  Fuzz_Support::For_Ways(size, Counts, [&](int n) {
    Dravelin::Profile_List& l = Dravelin::List();
    l.Correct_Efficiency = size % 2 == 0;
    int count = 0;
    bool error = false;
    std::string message;
    Dravelin::Read_TwoAxis_Raw_File(file.Path(), n, count, error, message);
    if (error ? message.empty() || count != 0 : count != n) std::abort();
    if (error) return;
    for (int k = 1; k <= n; ++k) {
      const Dravelin::Diffraction_Pattern& p = l.Profiles[k];
      if (p.X.size() != static_cast<std::size_t>(p.Npts) || p.Y.size() != p.X.size()) std::abort();
      for (int i = 0; i < p.Npts; ++i)
        if (!(p.X[i] >= p.Xmin && p.X[i] <= p.Xmax)) std::abort();
    }
  });
  return 0;
}
