// The sequential mode's argument text and argument vector.
#include "sequential_run.h"

#include "preferences.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Dravelin {

namespace {

std::string I6(long long n) {
  if (n > 999999 || n < -99999) return "******";
  return Format_IO::Write("(i6)", static_cast<int>(n));
}

std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }

std::array<bool, 5> Switches(const Sequential_Run& r) {
  return {r.save_prf, r.save_hkl, r.save_mic, r.save_dis, r.calc_files};
}

}  // namespace

std::string Sequential_Arguments(const Sequential_Run& r) {
  std::string t = "cyc";
  t = Trimmed(t + " " + r.pcr_code);
  t = Trimmed(t + " " + r.data_code);
  t = Trimmed(t + " " + I6(r.first));
  t = Trimmed(t + " " + I6(r.last));
  for (bool on : Switches(r)) t += on ? " Y" : " N";
  if (!ORBX_Kit::Is_Blank(r.temperature_file)) t = Trimmed(t + " -temp " + r.temperature_file);
  return t;
}

Program_Start Sequential_Start(const Sequential_Run& r) {
  std::vector<std::string> argv = {Program_Path(Preferences().Kestrano_Exe), "cyc"};
  for (const std::string& word : {r.pcr_code, r.data_code}) {
    const std::string w(ORBX_Kit::Trim(word));
    if (!w.empty()) argv.push_back(w);
  }
  argv.push_back(std::to_string(r.first));
  argv.push_back(std::to_string(r.last));
  for (bool on : Switches(r)) argv.push_back(on ? "Y" : "N");
  // The console build asks for Enter at the end of a series unless a sixth
  // switch says no: started from the plotter it has no terminal to ask.
  const std::string exe(ORBX_Kit::Trim(Preferences().Kestrano_Exe));
  const std::size_t slash = exe.find_last_of('/');
  const std::string base = slash == std::string::npos ? exe : exe.substr(slash + 1);
  if (!(base == "KestranoW" || (!base.empty() && base[0] == 'w'))) argv.push_back("N");
  if (!ORBX_Kit::Is_Blank(r.temperature_file)) {
    argv.push_back("-temp");
    argv.push_back(std::string(ORBX_Kit::Trim(r.temperature_file)));
  }
  return {argv, true, {}, 0};
}

}  // namespace Dravelin
