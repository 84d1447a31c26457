// The two CIF templates: the skeleton of a powder-profile block and the
// empty submission form of a molecular structure report.  Every value is
// the placeholder "?", every text field "?" between ";" lines.
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "orbx_structure_input_internal.h"
#include "text_math/format_io.h"

namespace ORBX_Structure_Input {

using namespace Internal;

namespace {

// Builds the output in memory, one line per call, so the order of the calls is the order of the
// lines in the file. The Block_ functions add their lines to the caller's Form, and the two
// writers hand over the finished string in one piece at the end.
class Form {
 public:
  // Copies the line and ends it with a newline. The view is read at once, so a temporary string
  // may be passed. Since each line is closed here, the next call starts in column one, which the
  // ";" lines of a text field need.
  void text(std::string_view s) {
    text_ += s;
    text_ += '\n';
  }
  const std::string& Text() const { return text_; }
  // Writes a line holding a single space, not an empty line. The CIF scanner skips it as white
  // space.
  void blank() { text(" "); }
  void rule() { text("#" + std::string(77, '=')); }
  // One line per name with "?" in the given column.
  void items(int column, std::initializer_list<std::string_view> names) {
    // Padding to column - 1 puts the "?" in the 1-based column: "_cell_length_a" has 14
    // characters, so for column 38 it takes 23 blanks and the "?" is character 38. A name may have
    // at most column - 2 characters. With 37 in column 38 no blank would be left, and as an
    // unquoted word ends only at white space, tag and "?" would read as one word.
    for (std::string_view n : names) text(Padded(n, static_cast<std::size_t>(column - 1)) + "?");
  }
  void item38(std::initializer_list<std::string_view> names) { items(38, names); }
  void item35(std::initializer_list<std::string_view> names) { items(35, names); }
  // Writes a tag whose value is a text field. The scanner takes what follows the opening ";" up to
  // the next line that begins with ";", so the value reads back as " ?", its blank included. Both
  // ";" must stand in column one; an indented one would neither open nor close the field.
  void field(std::string_view name) {
    text(name);
    text("; ?");
    text(";");
  }
  // Loop tags, each indented and padded to a width (0: no padding).
  void tags(std::string_view indent, std::size_t width,
            std::initializer_list<std::string_view> names) {
    // These lines get no "?", because the values of a loop follow after its last tag; the caller
    // writes that row itself. The width counts the indent too: with four blanks and width 36, 32
    // characters are left for the name.
    for (std::string_view n : names) {
      const std::string t = std::string(indent) + std::string(n);
      text(width ? Padded(t, width) : t);
    }
  }
  // The character-set test lines that close a CIF file.
  void character_set_test() {
    // Each of these lines begins with "#", so the scanner drops it whole. That matters for the
    // last one, whose lone quote characters would otherwise open quoted values.
    text(Padded("# The following lines are used to test the character set of files sent by", 78));
    text(Padded("# network email or other means. They are not part of the CIF data set.", 78));
    text(Padded("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 78));
    text("# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
  }

 private:
  // The whole file so far: empty, or ending in a newline.
  std::string text_;
};

// The form read back as a CIF document: its grammar, and the values the
// writer gave (a block number too wide for its I3 field reads as "***", an
// unquoted value the grammar takes).
std::optional<Read_Back_Guard::Refusal> Cif_Read_Back(
    std::string_view text, std::span<const std::pair<std::string_view, std::string>> wanted) {
  // The scanner works on single lines without their line ends, so the text is split first. The
  // vector is a named local that lives as long as the parsed document is used.
  const std::vector<std::string> lines = Read_Back_Guard::Lines_Of(text);
  // Line numbers are 1-based and the last one is included, hence 1 to size().
  const Cif_Document doc = Parse_Cif(lines, 1, static_cast<int>(lines.size()));
  // Grammar comes first: a document that did not parse is refused at the parser's own line, before
  // its values are looked at.
  if (!doc.error.empty()) return Read_Back_Guard::Refusal{doc.error_line, doc.error};
  for (const auto& [tag, value] : wanted) {
    // Every block is searched, as the tag may stand in any of them. A block without the tag is
    // passed over, so only a value that is present and differs leads to a refusal.
    for (const Cif_Block& b : doc.blocks) {
      const Cif_Value* v = b.Item(tag);
      // The comparison is of text, not of numbers. The refusal carries the line of the value, from
      // which Cif_Tag_At can find the tag.
      if (v && v->text != value)
        return Read_Back_Guard::Refusal{v->Item_Line(), "a value reads back otherwise"};
    }
  }
  // An empty result means the text is accepted.
  return std::nullopt;
}

// The tag that begins the refused line.
std::string Cif_Tag_At(std::span<const std::string> lines, const Read_Back_Guard::Field_Place& at) {
  // The items give the places of the words on the line, as 1-based columns with the last one
  // included.
  const auto items = Read_Back_Guard::Items_Of(lines, at.line);
  // A line without items has no tag to name; this test must come before front() is used.
  if (items.empty()) return {};
  const std::string& l = lines[static_cast<std::size_t>(at.line - 1)];
  // Turns the columns into an offset and a length: first 1 and last 12 give 12 characters from
  // offset 0, such as "_pd_block_id".
  return l.substr(static_cast<std::size_t>(items.front().first - 1),
                  static_cast<std::size_t>(items.front().last - items.front().first + 1));
}

// The part of section 6 for data_kind 0, the counterpart of Block_6P. It begins without a blank
// line, so its first items follow directly on the text field for special cell details.
void Block_6S(Form& f) {
  f.item38({"_cell_measurement_reflns_used", "_cell_measurement_theta_min",
            "_cell_measurement_theta_max"});
  f.blank();
  f.item38({"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
            "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
            "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas",
            "_exptl_crystal_density_method", "_exptl_crystal_F_000"});
}

// The part of section 6 for data_kind 1. Lines with a remark after the "?" are written out in
// full, since items() ends its lines at the "?"; their "?" is set by hand in column 35 to match
// item35.
void Block_6P(Form& f) {
  f.text("# The next three fields give the specimen dimensions in mm.  The equatorial");
  f.text("# plane contains the incident and diffracted beam.");
  f.blank();
  f.text("_pd_spec_size_axial               ?       # perpendicular to ");
  f.text("                                          # equatorial plane");
  f.text("_pd_spec_size_equat               ?       # parallel to ");
  f.text("                                          # scattering vector");
  f.text("                                          # in transmission");
  f.text("_pd_spec_size_thick               ?       # parallel to ");
  f.text("                                          # scattering vector");
  f.text("                                          # in reflection");
  f.blank();
  f.text("# The next five fields are character fields that describe the specimen.");
  f.blank();
  // field() does not fit here, because remarks stand between the tag and its value. The scanner
  // drops them, so the text field below is still the next value after the tag. Each "#" needs
  // white space before it: joined to a word it would be read as part of that word.
  f.text("_pd_spec_mounting                         # This field should be");
  f.text("                                          # used to give details of the ");
  f.text("                                          # container.");
  f.text("; ?");
  f.text(";");
  f.text("_pd_spec_mount_mode               ?       # options are 'reflection'");
  f.text("                                          # or 'transmission'");
  f.text("_pd_spec_shape                    ?       # options are 'cylinder' ");
  f.text("                                          # 'flat_sheet' or 'irregular'");
  f.item35({"_pd_char_particle_morphology"});
  f.text("_pd_char_colour                   ?       # use ICDD colour descriptions");
  f.blank();
  f.text("# The following three fields describe the preparation of the specimen.");
  f.text("# The cooling rate is in K/min.  The pressure at which the sample was ");
  f.text("# prepared is in kPa.  The temperature of preparation is in K.        ");
  f.blank();
  f.item35({"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"});
}

// The first powder part of section 7, placed before the radiation and source items that both kinds
// share. Block_7P2 and Block_7P3 follow after those items.
void Block_7P1(Form& f) {
  f.blank();
  f.text("# The following item is used to identify the equipment used to record ");
  f.text("# the powder pattern when the diffractogram was measured at a laboratory ");
  f.text("# other than the authors' home institution, e.g. when neutron or synchrotron");
  f.text("# radiation is used.");
  f.blank();
  f.field("_pd_instr_location");
  // The remark runs over two lines before the text field opens, so this is written by hand like
  // the mounting field in Block_6P.
  f.text("_pd_calibration_special_details           # description of the method used");
  f.text("                                          # to calibrate the instrument");
  f.text("; ?");
  f.text(";");
}

// The part of section 7 for data_kind 0, written after the shared detector items.
void Block_7S(Form& f) {
  f.blank();
  f.item38({"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents",
            "_diffrn_reflns_av_sigmaI/netI", "_diffrn_reflns_theta_min",
            "_diffrn_reflns_theta_max"});
  f.text("_diffrn_reflns_theta_full            ?   # Not in version 2.0.1");
  f.text("_diffrn_measured_fraction_theta_max  ?   # Not in version 2.0.1");
  // The longest name that column 38 allows: 36 characters, one blank, then the "?".
  f.text("_diffrn_measured_fraction_theta_full ?   # Not in version 2.0.1");
  f.item38({"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max",
            "_diffrn_reflns_limit_k_min", "_diffrn_reflns_limit_k_max",
            "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
            "_diffrn_reflns_reduction_process"});
  f.blank();
  f.item38({"_diffrn_standards_number", "_diffrn_standards_interval_count",
            "_diffrn_standards_interval_time", "_diffrn_standards_decay_%"});
  f.text("loop_");
  f.text("    _diffrn_standard_refln_index_h");
  f.text("    _diffrn_standard_refln_index_k");
  f.text("    _diffrn_standard_refln_index_l");
  // One placeholder for each of the three tags above. The values of a loop must fill whole rows,
  // so a tag added to the list needs another "?" here.
  f.text("?   ?   ?");
}

// The second powder part of section 7. It opens without a blank line, so the scan method follows
// directly on the detector type.
void Block_7P2(Form& f) {
  f.text("_pd_meas_scan_method                 ?   # options are 'step', 'cont',");
  f.text("                                         # 'tof', 'fixed' or");
  f.text("                                         # 'disp' (= dispersive)");
  f.text("_pd_meas_special_details");
  // Two blanks after the ";" become part of the value, which reads back as "  ?" where field()
  // gives " ?".
  f.text(";  ?");
  f.text(";");
}

// The last powder part of section 7: the measured range, then the time-of-flight distances.
void Block_7P3(Form& f) {
  f.blank();
  f.text("#  The following four items give details of the measured (not processed)");
  f.text("#  powder pattern.  Angles are in degrees.");
  f.blank();
  f.item35({"_pd_meas_number_of_points", "_pd_meas_2theta_range_min", "_pd_meas_2theta_range_max",
            "_pd_meas_2theta_range_inc"});
  f.blank();
  f.text("# The following three items are used for time-of-flight measurements only.");
  f.blank();
  // The "/" in a tag needs no care, as the scanner splits words at white space only.
  f.item35({"_pd_instr_dist_src/spec", "_pd_instr_dist_spec/detc", "_pd_meas_2theta_fixed"});
}

// The part of section 8 for data_kind 0; the powder form has Block_8P1 and Block_8P2 in its place.
void Block_8S(Form& f) {
  f.blank();
  f.item38({"_reflns_number_total"});
  f.text("_reflns_number_gt                    ?  # Not in version 2.0.1");
  f.text("_reflns_threshold_expression         ?  # Not in version 2.0.1");
}

// The first powder part of section 8, on the profile fit. Block_8P2 must follow it to complete the
// section.
void Block_8P1(Form& f) {
  f.blank();
  f.text("# Use the next field to give any special details about the fitting of the");
  f.text("# powder pattern.");
  f.blank();
  f.field("_pd_proc_ls_special_details");
  f.blank();
  f.text("# The next three items are given as text.");
  f.blank();
  // Two of the three text items get a plain "?" on the tag's line; the third, below, gets a text
  // field.
  f.item35({"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"});
  f.field("_pd_proc_ls_pref_orient_corr");
}

// The second powder part of section 8: the profile R factors, the range used in the refinement and
// the link to the profile block.
void Block_8P2(Form& f) {
  f.blank();
  f.item35(
      {"_pd_proc_ls_prof_R_factor", "_pd_proc_ls_prof_wR_factor", "_pd_proc_ls_prof_wR_expected"});
  f.blank();
  f.text("# The following four items apply to angular dispersive measurements.");
  f.text("# 2theta minimum, maximum and increment (in degrees) are for the ");
  f.text("# intensities used in the refinement.");
  f.blank();
  f.item35({"_pd_proc_2theta_range_min", "_pd_proc_2theta_range_max", "_pd_proc_2theta_range_inc",
            "_pd_proc_wavelength"});
  f.blank();
  // The value to fill in here is the _pd_block_id of the profile block, which
  // Write_Cif_Powder_Profile writes as a separate file.
  f.text("_pd_block_diffractogram_id        ?  # The id used for the block containing");
  f.text("                                     # the powder pattern profile (section 11).");
  f.blank();
  f.text("# Give appropriate details in the next two text fields.");
  f.blank();
  f.item35({"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"});
}

}  // namespace

// Writes a data block with an identifier and one loop of placeholders, then has the text read back
// as CIF. A block_number of 0 means that no number is known, and the identifier stays "?".
void Write_Cif_Powder_Profile(std::string_view file_name, int block_number) {
  Form f;
  f.text("data_profile");
  f.blank();
  // The number is set right-aligned in three columns, and the scanner skips the blanks before it:
  // 12 is written as " 12" and reads back as "12". From 1000 on, or from -100 down, it does not
  // fit and comes out as "***".
  f.text(block_number == 0 ? std::string("_pd_block_id      ?")
                           : Format_IO::Write("(a,i3)", "_pd_block_id       ", block_number));
  f.blank();
  f.text("loop_");
  f.text("_pd_proc_point_id");
  // The remarks on these three lines form one sentence: the user keeps one of the three tags. With
  // two tags removed, each row of the loop takes five values, not seven.
  f.text("_pd_proc_2theta_corrected             # one of ");
  f.text("_pd_proc_energy_incident              # these ");
  f.text("_pd_proc_d_spacing                    # three");
  f.text("_pd_proc_intensity_net");
  f.text("_pd_calc_intensity_net ");
  f.text("_pd_proc_ls_weight      ");
  // Seven placeholders for the seven tags; the two counts must change together, or the loop no
  // longer has whole rows.
  f.text("?     ?     ?     ?     ?     ?     ?");
  f.blank();
  f.character_set_test();
  // The value expected on reading back is made from the number itself, without the I3 field. A
  // number cut to "***" therefore differs from it, for example from "1000", and is refused.
  const std::pair<std::string_view, std::string> wanted[] = {
      {"_pd_block_id", block_number == 0 ? std::string("?") : std::to_string(block_number)}};
  // The check refers to wanted by reference, so that array has to outlive this call. Cif_Tag_At
  // supplies the name of the tag on a refused line.
  Write_Read_Back_Checked(
      file_name, f.Text(), [&](std::string_view t) { return Cif_Read_Back(t, wanted); },
      Cif_Tag_At);
}

// Writes the whole form in order: a global block for the journal and the text, then one block for
// the structure. data_kind 0 selects the Block_ parts ending in S, and 1 those with a P. For any
// other value the shared items alone are written, and section 6 has no heading.
void Write_Cif_Submission_Form(std::string_view file_name, int data_kind,
                               std::string_view block_code) {
  Form f;
  const std::string hashes(78, '#');
  f.text(hashes);
  f.text("###    CIF submission form for molecular structure report (Acta Cryst. C)  ###");
  f.text(hashes);
  f.blank();
  f.rule();
  // Begins an ordinary data block named "global". The scanner tests for the "data_" prefix first,
  // so this is not taken for the reserved word global_.
  f.text("data_global");
  f.rule();
  f.blank();
  f.text("# PROCESSING SUMMARY (IUCr Office Use Only)");
  f.blank();
  f.item38({"_journal_data_validation_number"});
  f.blank();
  f.item38({"_journal_date_recd_electronic", "_journal_date_to_coeditor",
            "_journal_date_from_coeditor", "_journal_date_accepted", "_journal_date_printers_first",
            "_journal_date_printers_final", "_journal_date_proofs_out", "_journal_date_proofs_in",
            "_journal_coeditor_name", "_journal_coeditor_code"});
  f.field("_journal_coeditor_notes");
  f.item38({"_journal_techeditor_code"});
  f.field("_journal_techeditor_notes");
  f.item38({"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume",
            "_journal_issue", "_journal_page_first", "_journal_page_last",
            "_journal_paper_category", "_journal_suppl_publ_number", "_journal_suppl_publ_pages"});
  f.blank();
  f.rule();
  f.blank();
  f.text("# 1. SUBMISSION DETAILS");
  f.blank();
  // Written out because of the remarks; the "?" is kept in column 38 to line up with item38.
  f.text("_publ_contact_author_name            ?   # Name of author for correspondence");
  f.text("_publ_contact_author_address             # Address of author for correspondence");
  f.text("; ?");
  f.text(";");
  f.item38(
      {"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
  f.blank();
  f.field("_publ_contact_letter");
  f.blank();
  f.item38({"_publ_requested_journal", "_publ_requested_coeditor_name"});
  f.text("_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO");
  // One character wider than rule(): "#" and 78 "=".
  f.text("#" + std::string(78, '='));
  f.blank();
  f.text("# 3. TITLE AND AUTHOR LIST");
  f.blank();
  f.field("_publ_section_title");
  // The opening ";" is followed directly by the closing one, so this value reads as empty text,
  // not as " ?".
  f.text("_publ_section_title_footnote");
  f.text(";");
  f.text(";");
  f.blank();
  f.text("# The loop structure below should contain the names and addresses of all ");
  f.text("# authors, in the required order of publication. Repeat as necessary.");
  f.blank();
  f.text("loop_");
  // Three tags, so a row is three values: the "?" for the name and the two text fields below for
  // footnote and address. To add an author, all five lines of the row are repeated.
  f.tags("    ", 0, {"_publ_author_name", "_publ_author_footnote", "_publ_author_address"});
  f.text("?                                   #<--'Last name, first name' ");
  f.text("; ?");
  f.text(";");
  f.text("; ?");
  f.text(";");
  f.blank();
  f.rule();
  f.blank();
  f.text("# 4. TEXT");
  f.blank();
  f.text("_publ_section_synopsis");
  f.text(";  ?");
  f.text(";");
  f.text("_publ_section_abstract");
  f.text("; ?");
  // The scanner goes on reading a closing line after its ";". The ten blanks there yield no
  // further value.
  f.text(";" + std::string(10, ' '));
  f.field("_publ_section_comment");
  f.text("_publ_section_exptl_prep      # Details of the preparation of the sample(s)");
  f.text("                              # should be given here. ");
  f.text("; ?");
  f.text(";");
  f.field("_publ_section_exptl_refinement");
  f.field("_publ_section_references");
  f.field("_publ_section_figure_captions");
  f.field("_publ_section_acknowledgements");
  f.blank();
  f.rule();
  f.blank();
  f.rule();
  f.text("# If more than one structure is reported, the remaining sections should be ");
  f.text("# completed per structure. For each data set, replace the '?' in the");
  f.text("# data_? line below by a unique identifier.");
  f.blank();
  // Blanks at the end of the code are cut off, so "abc  " gives "data_abc". A code of blanks only
  // counts as none and leaves "data_?" for the user to complete.
  const std::string_view code = Trim_Right(block_code);
  f.text(code.empty() ? std::string("data_?") : "data_" + std::string(code));
  f.blank();
  f.blank();
  f.rule();
  f.blank();
  f.text("# 5. CHEMICAL DATA");
  f.blank();
  f.field("_chemical_name_systematic");
  f.item35({"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
            "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
            "_chemical_formula_weight", "_chemical_melting_point"});
  f.text("_chemical_compound_source         ?       # for minerals and ");
  f.text("                                          # natural products");
  f.blank();
  f.text("loop_");
  // Five tags here and a sixth below, which is written by hand for its remark. The row after them
  // has six placeholders.
  f.tags("    ", 36,
         {"_atom_type_symbol", "_atom_type_description", "_atom_type_scat_dispersion_real",
          "_atom_type_scat_dispersion_imag", "_atom_type_scat_source"});
  f.text("    _atom_type_scat_length_neutron       # include if applicable");
  f.text("    ?    ?    ?    ?    ?      ?    ");
  f.blank();
  f.rule();
  f.blank();
  // Only the heading depends on the kind here; the symmetry and cell items that follow are shared,
  // and the kind's own items come after them.
  if (data_kind == 0) f.text("# 6. CRYSTAL DATA");
  if (data_kind == 1) f.text("# 6. POWDER SPECIMEN AND CRYSTAL DATA");
  f.blank();
  f.item38({"_symmetry_cell_setting", "_symmetry_space_group_name_H-M",
            "_symmetry_space_group_name_Hall"});
  f.blank();
  f.text("loop_");
  f.text("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  f.text(" ?");
  f.blank();
  f.item38({"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
            "_cell_angle_beta", "_cell_angle_gamma", "_cell_volume", "_cell_formula_units_Z",
            "_cell_measurement_temperature"});
  f.field("_cell_special_details");
  if (data_kind == 0) Block_6S(f);
  if (data_kind == 1) Block_6P(f);
  f.blank();
  f.text("# The next four fields are normally only needed for transmission experiments.");
  f.blank();
  f.item38({"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type",
            "_exptl_absorpt_process_details", "_exptl_absorpt_correction_T_min",
            "_exptl_absorpt_correction_T_max"});
  f.blank();
  f.rule();
  f.blank();
  f.text("# 7. EXPERIMENTAL DATA");
  f.blank();
  f.field("_exptl_special_details");
  // The powder form is split around the shared items: the instrument's location and calibration
  // come before them, the scan and its range after.
  if (data_kind == 1) Block_7P1(f);
  f.blank();
  f.item38({"_diffrn_ambient_temperature", "_diffrn_radiation_type", "_diffrn_radiation_wavelength",
            "_diffrn_radiation_source", "_diffrn_source", "_diffrn_source_target",
            "_diffrn_source_type"});
  f.blank();
  f.item38({"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type",
            "_diffrn_measurement_method"});
  f.text("_diffrn_detector_area_resol_mean     ?   # Not in version 2.0.1");
  f.item38({"_diffrn_detector"});
  f.text("_diffrn_detector_type                ?   # make or model of detector");
  if (data_kind == 0) Block_7S(f);
  if (data_kind == 1) {
    Block_7P2(f);
    Block_7P3(f);
  }
  f.blank();
  f.rule();
  f.blank();
  f.text("# 8. REFINEMENT DATA");
  f.blank();
  f.field("_refine_special_details");
  // The kind's own results go between the special details and the least-squares items shared by
  // both kinds.
  if (data_kind == 0) Block_8S(f);
  if (data_kind == 1) {
    Block_8P1(f);
    Block_8P2(f);
  }
  f.blank();
  f.item38({"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
            "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all"});
  f.text("_refine_ls_R_factor_gt               ?   # Not in version 2.0.1");
  f.item38({"_refine_ls_wR_factor_all"});
  f.text("_refine_ls_wR_factor_ref             ?   # Not in version 2.0.1");
  f.item38({"_refine_ls_goodness_of_fit_all"});
  f.text("_refine_ls_goodness_of_fit_ref       ?   # Not in version 2.0.1");
  f.item38({"_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs",
            "_refine_ls_number_reflns", "_refine_ls_number_parameters",
            "_refine_ls_number_restraints", "_refine_ls_number_constraints",
            "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme",
            "_refine_ls_weighting_details"});
  f.text("_refine_ls_shift/su_max              ?   # Not in version 2.0.1");
  f.text("_refine_ls_shift/su_mean             ?   # Not in version 2.0.1");
  f.item38({"_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
            "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details",
            "_refine_ls_abs_structure_Flack", "_refine_ls_abs_structure_Rogers"});
  f.blank();
  f.text("# The following items are used to identify the programs used.");
  f.blank();
  f.item38({"_computing_data_collection", "_computing_cell_refinement", "_computing_data_reduction",
            "_computing_structure_solution", "_computing_structure_refinement",
            "_computing_molecular_graphics", "_computing_publication_material"});
  f.blank();
  f.rule();
  f.blank();
  f.text("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  f.blank();
  f.text("loop_");
  // The tags of this loop come from three calls, because the sixth has a remark: 5 + 1 + 7 = 13,
  // the number of placeholders in the row below.
  f.tags("    ", 0,
         {"_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
          "_atom_site_U_iso_or_equiv"});
  f.text("    _atom_site_adp_type              # Not in version 2.0.1");
  f.tags("    ", 0,
         {"_atom_site_calc_flag", "_atom_site_calc_attached_atom", "_atom_site_refinement_flags",
          "_atom_site_occupancy", "_atom_site_disorder_assembly", "_atom_site_disorder_group",
          "_atom_site_type_symbol"});
  f.text("    ?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?");
  f.blank();
  f.text("loop_");
  // Seven padded tags and the type symbol after them make eight, matched by eight placeholders.
  f.tags("    ", 27,
         {"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
          "_atom_site_aniso_U_33", "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
          "_atom_site_aniso_U_23"});
  f.text("    _atom_site_aniso_type_symbol");
  f.text("    ?   ?   ?   ?   ?   ?   ?   ?");
  f.blank();
  f.text("# Note: if the displacement parameters were refined anisotropically");
  f.text("# the U matrices should be given as for single-crystal studies.");
  f.blank();
  f.rule();
  f.blank();
  f.text("# 10. MOLECULAR GEOMETRY");
  f.blank();
  f.item38({"_geom_special_details"});
  f.blank();
  f.text("loop_");
  // From here to the hydrogen bonds, each geometry loop has as many placeholders in its row as it
  // has tags: 6 for bonds, 6 for contacts, 8 for angles, 10 for torsions and 11 for hydrogen
  // bonds. A change to a list must be made in its row too.
  f.tags(
      "    ", 34,
      {"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_site_symmetry_1",
       "_geom_bond_site_symmetry_2", "_geom_bond_distance", "_geom_bond_publ_flag"});
  f.text("    ?   ?   ?   ?   ?   ?");
  f.blank();
  f.text("loop_");
  f.tags("    ", 36,
         {"_geom_contact_atom_site_label_1", "_geom_contact_atom_site_label_2",
          "_geom_contact_distance", "_geom_contact_site_symmetry_1",
          "_geom_contact_site_symmetry_2", "_geom_contact_publ_flag"});
  f.text("    ?   ?   ?   ?   ?   ?");
  f.blank();
  f.text("loop_");
  // This loop and the two after it are written without an indent. The scanner skips leading white
  // space, so this changes the look of the form and not its meaning.
  f.tags("", 30,
         {"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
          "_geom_angle_atom_site_label_3", "_geom_angle_site_symmetry_1",
          "_geom_angle_site_symmetry_2", "_geom_angle_site_symmetry_3", "_geom_angle",
          "_geom_angle_publ_flag"});
  f.text("?   ?   ?   ?   ?   ?   ?   ?");
  f.blank();
  f.text("loop_");
  f.tags("", 32,
         {"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2",
          "_geom_torsion_atom_site_label_3", "_geom_torsion_atom_site_label_4",
          "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2",
          "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4", "_geom_torsion",
          "_geom_torsion_publ_flag"});
  f.text("?   ?   ?   ?   ?   ?   ?   ?   ?   ?");
  f.blank();
  f.text("loop_");
  f.tags("", 30,
         {"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H",
          "_geom_hbond_atom_site_label_A", "_geom_hbond_site_symmetry_D",
          "_geom_hbond_site_symmetry_H", "_geom_hbond_site_symmetry_A", "_geom_hbond_distance_DH",
          "_geom_hbond_distance_HA", "_geom_hbond_distance_DA", "_geom_hbond_angle_DHA",
          "_geom_hbond_publ_flag"});
  f.text("?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?");
  f.blank();
  f.rule();
  f.blank();
  f.rule();
  // The "data_?" in this line stands inside a comment and so begins no block.
  f.text("# Additional structures (last six sections and associated data_? identifiers) ");
  f.text(Padded("# may be added at this point.", 78));
  f.rule();
  f.blank();
  f.character_set_test();
  // A form for a person to complete: the block code goes in as given (a
  // blank after "data_" included), so no reader passes on it.
  Write_Read_Back_Checked(file_name, f.Text(), {}, {});
}

}  // namespace ORBX_Structure_Input
