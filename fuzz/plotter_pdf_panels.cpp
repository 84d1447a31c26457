// The plotter's pair-distribution job: the three panels of its dialog (the
// input's first line the cell, its second the group, the rest the atoms)
// read back into a structure, and the job file written from it.  A refusal
// says why; a structure read has an atom for each "Atom" line at most, a
// cell of positive edges, and is written whole or refused with a reason.
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "plotter/dravelin/pdf_job_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string output = (Fuzz_Support::Scratch_Directory() / "pdf_job.cfl").string();
  const std::string_view text = Fuzz_Support::As_Text(data, size);
  const std::size_t cut1 = std::min(text.find('\n'), text.size());
  const std::size_t cut2 = std::min(text.find('\n', std::min(cut1 + 1, text.size())), text.size());
  const std::string_view cell_text = text.substr(0, cut1);
  const std::string_view group_text = text.substr(std::min(cut1 + 1, text.size()), cut2 - std::min(cut1 + 1, cut2));
  const std::string_view atoms_text = text.substr(std::min(cut2 + 1, text.size()));
  Dravelin::Pdf_Job job;
  std::string message;
  if (!Dravelin::Parse_Pdf_Panels(cell_text, group_text, atoms_text, job.cell, job.group, job.atoms,
                                  message)) {
    if (message.empty()) std::abort();
    return 0;
  }
  std::size_t atom_lines = 0;
  for (std::string_view line : Fuzz_Support::Lines(atoms_text))
    if (line.find_first_not_of(" \t") != std::string_view::npos) ++atom_lines;
  if (job.atoms.natoms < 1 || static_cast<std::size_t>(job.atoms.natoms) > atom_lines ||
      !(job.cell.lengths[0] > 0 && job.cell.lengths[1] > 0 && job.cell.lengths[2] > 0))
    std::abort();
  job.output = output;
  job.job_word = "Neutrons";
  if (!Dravelin::Write_Pdf_Job_File(job, size % 2 == 0, message) && message.empty()) std::abort();
  return 0;
}
