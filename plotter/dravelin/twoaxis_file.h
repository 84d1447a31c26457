// The raw data files of the two-axis multi-detector diffractometers
// (".7kx" 50 detectors, ".hd2" 70, ".7kxo" 20): one line per bank angle
// with the counts of every detector; each detector becomes a profile.
#pragma once

#include <string>
#include <string_view>

namespace Dravelin {

// The detector count that the name's extension gives.
int TwoAxis_Detector_Count(std::string_view name);

// Reads the file into the `detectors` list entries after `count` and
// increases `count` by their number; the counts are divided by the
// detectors' efficiencies when the list's Correct_Efficiency is set.  error is true (count unchanged and
// message the reason, naming the line) when the file cannot be read.
void Read_TwoAxis_Raw_File(std::string_view name, int detectors, int& count, bool& error,
                           std::string& message);

}  // namespace Dravelin
