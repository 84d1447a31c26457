// Reading and writing GQuendal's .smb files.
#include "gquendal_form.h"

#include <algorithm>
#include <cctype>

#include "pir_data.h"
#include "text_math/kit_text_bytes.h"
#include "text_math/format_io.h"

namespace GQuendal {

namespace {

std::string Trim(std::string_view t) {
  const auto b = t.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const auto e = t.find_last_not_of(" \t\r");
  return std::string(t.substr(b, e - b + 1));
}

// The text after the first word, left-adjusted.
std::string After_First_Word(const std::string& line) {
  const auto sp = line.find(' ');
  return sp == std::string::npos ? std::string() : Trim(std::string_view(line).substr(sp));
}

std::string First_Word(const std::string& t) { return t.substr(0, t.find(' ')); }

// The numbers of a text in order, as many as it holds.
std::vector<float> Numbers(const std::string& t) {
  std::vector<float> v;
  std::string w;
  auto flush = [&] {
    if (w.empty()) return;
    std::vector<float> one(1, 0.0f);
    if (Format_IO::Read_List(w, one) == 0) v.push_back(one[0]);
    w.clear();
  };
  for (char c : t) {
    if (c == ' ' || c == ',' || c == '\t')
      flush();
    else
      w += c;
  }
  flush();
  return v;
}

bool Add_Atom(Smb_Form_Data& form, const std::string& label, const std::array<float, 3>& x, std::string_view file,
              std::size_t line, std::vector<std::string>& notes) {
  if (form.Atom_Count >= Max_Form_Atoms) {
    notes.push_back("The form holds " + std::to_string(Max_Form_Atoms) + " atoms: the atom " + label + " of " +
                    std::string(file) + ", line " + std::to_string(line) + ", and those after it are left out");
    return false;
  }
  Atom_Slot& a = form.Atoms[static_cast<std::size_t>(form.Atom_Count++)];
  a.Label = label.substr(0, Atom_Label_Width);
  a.X = x;
  return true;
}

}  // namespace

void Reset_Form_Data(Smb_Form_Data& form) {
  const bool full = form.Full_Irreps;
  const int subl = form.Sublattice_Flag;
  form = Smb_Form_Data{};
  form.Full_Irreps = full;
  form.Sublattice_Flag = subl;
}

void Read_Smb_Lines(const std::vector<std::string>& lines, std::string_view file_name, Smb_Form_Data& form,
                    std::vector<std::string>& notes) {
  form.Atom_Count = 0;
  form.Full_Irreps = false;
  bool full = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trim(std::string_view(lines[i]).substr(0, std::min<std::size_t>(lines[i].size(), 80)));
    std::string key = line.substr(0, 4);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (key == "TITL") {
      form.Title = After_First_Word(line);
    } else if (key == "SPGR" || key == "GEN ") {
      form.Group_Text = After_First_Word(line);
    } else if (key == "LITT" || key == "FULL") {
      full = true;
    } else if (key == "KVEC") {
      const std::string rest = After_First_Word(line);
      const auto sp = rest.rfind(' ');
      if (sp == std::string::npos) continue;
      form.Zone_Label = Trim(rest.substr(sp + 1)).substr(0, 2);
      const std::vector<float> v = Numbers(rest.substr(0, sp));
      if (v.size() == 3) form.K = {v[0], v[1], v[2]};
    } else if (key == "BASI") {
      form.Polar_Flag = line.find("AXIAL") != std::string::npos ? 0 : 1;
      form.Cell_Flag = line.find("CEL") != std::string::npos ? 1 : 0;
    } else if (key == "ATOM") {
      form.Sublattice_Flag = 0;
      std::string rest = After_First_Word(line);
      const std::string label = First_Word(rest).substr(0, Atom_Label_Width);
      rest = After_First_Word(After_First_Word(rest));
      const std::vector<float> v = Numbers(rest);
      if (v.size() == 3 && !Add_Atom(form, label, {v[0], v[1], v[2]}, file_name, i + 1, notes)) break;
    } else if (key == "SUBL") {
      form.Sublattice_Flag = 1;
      std::string rest = After_First_Word(line);
      const std::string name = Trim(First_Word(rest).substr(0, 4));
      const std::vector<float> v = Numbers(After_First_Word(rest));
      // The count reads at most the lines there are (a count beyond an
      // integer or not a number included).
      const float remaining = static_cast<float>(lines.size() - i);
      const int n = v.empty() || !(v[0] >= 1.0f) ? 0 : static_cast<int>(std::min(v[0], remaining));
      bool room = true;
      for (int a = 1; a <= n && room && i + 1 < lines.size(); ++a) {
        ++i;
        const std::string& pl = lines[i];
        std::vector<float> x(3, 0.0f);
        const std::string pos = pl.size() > 4 ? pl.substr(4, 76) : std::string();
        if (Format_IO::Read_List(pos, x) != 0) x = {0.0f, 0.0f, 0.0f};
        room = Add_Atom(form, name + "_" + std::to_string(a), {x[0], x[1], x[2]}, file_name, i + 1, notes);
      }
      if (!room) break;
    }
  }
  form.Full_Irreps = full;
}

std::string Smb_Text_Fault(const std::vector<std::string>& lines, std::string_view file_name) {
  const std::string file(file_name);
  if (const auto fault = ORBX_Kit::Text_Fault_Of(lines, "a Quendal input file"))
    return fault->Named(file);
  std::size_t first_text = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i]);
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    if (first_text == lines.size()) first_text = i;
    std::string key = line.substr(0, 4);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The lines the form reads (and the irreps blocks it passes over).
    for (const char* k : {"TITL", "SPGR", "GEN ", "LITT", "FULL", "KVEC", "BASI", "ATOM", "SUBL"})
      if (key == k) return {};
  }
  if (first_text == lines.size()) return {};
  return file + ", line " + std::to_string(first_text + 1) + ": \"" + Trim(lines[first_text]).substr(0, 40) +
         "\" is not a line of a Quendal input file, and no line of the file is (TITLE, SPGR, GEN, KVEC, "
         "BASIR, ATOM or SUBL)";
}

std::vector<std::string> Smb_Lines(const Smb_Form_Data& form, std::optional<std::string_view> db_directory,
                                   bool& db_loaded, std::string& db_message) {
  std::vector<std::string> out;
  db_message.clear();
  out.push_back("TITLE " + Trim(form.Title));
  const std::string group = Trim(form.Group_Text);
  out.push_back((group.find(',') != std::string::npos ? "GEN  " : "SPGR  ") + group);
  if (form.Full_Irreps) {
    if (!Pir_Data::Write_Pir_Irreps(out, db_directory, group, form.K, db_loaded)) {
      db_message = Pir_Data::Pir_Error_Message;
      out.push_back("! Warning! The writing of the Irreps from the database PIR_data failed! ");
    }
  }
  out.push_back("KVEC " + Format_IO::Write("(3f8.4)", form.K[0], form.K[1], form.K[2]) + " " + form.Zone_Label);
  out.push_back(std::string("BASIR") + (form.Polar_Flag == 0 ? " AXIAL" : "") + (form.Cell_Flag == 1 ? " CEL" : ""));
  auto pad = [](const std::string& t, std::size_t w) { return t.size() >= w ? t : t + std::string(w - t.size(), ' '); };
  if (form.Atom_Count >= 1 && form.Sublattice_Flag == 1) {
    int a = 0;
    while (a < form.Atom_Count) {
      const std::string& label = form.Atoms[static_cast<std::size_t>(a)].Label;
      const auto us = label.find('_');
      const std::string site = us == std::string::npos ? std::string() : label.substr(0, us);
      int b = a;
      auto site_of = [&](int q) {
        const std::string& l = form.Atoms[static_cast<std::size_t>(q)].Label;
        const auto u = l.find('_');
        return u == std::string::npos ? std::string() : l.substr(0, u);
      };
      while (b < form.Atom_Count && site_of(b) == site) ++b;
      out.push_back("SUBL " + pad(site, 4) + Format_IO::Write("(i6)", b - a));
      for (int q = a; q < b; ++q) {
        const auto& x = form.Atoms[static_cast<std::size_t>(q)].X;
        out.push_back("At   " + Format_IO::Write("(3f9.5)", x[0], x[1], x[2]));
      }
      a = b;
    }
  } else if (form.Atom_Count >= 1) {
    for (int q = 0; q < form.Atom_Count; ++q) {
      const Atom_Slot& s = form.Atoms[static_cast<std::size_t>(q)];
      out.push_back("ATOM " + pad(s.Label, 4) + " " + pad(s.Label, 4) + Format_IO::Write("(3f9.5)", s.X[0], s.X[1], s.X[2]));
    }
  }
  return out;
}

}  // namespace GQuendal
