// The editing dialogs of Zintor.  Each shows its modal dialog, works on
// the editor's document in place (Document(): its Global, Pattern
// p, Phase i, the atom table) and returns when it is closed; OK stores what
// the dialog shows, Cancel stores nothing.
//
// Refinement codes are shown in grids as a value cell and, right of it, a
// check box that says whether the value is refined; the value cell's text
// colour tells the codeword's state: "fixed" black, "refin" blue (refined,
// its parameter number its own or not yet given), "refco" red (refined, the
// number shared with another codeword).
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/setup_base/parameter_names.h"
#include "window_kit/window_kit.h"
#include "zintor/zintor_files.h"

namespace Zintor::Dialogs {

inline constexpr int General_Dialog = 103;
inline constexpr int Patterns_Dialog = 107;
inline constexpr int Phases_Dialog = 101;
inline constexpr int Refinement_Dialog = 104;
inline constexpr int Structure_Atoms_Dialog = 174;

void Dialog_General();
void Dialog_Patterns();
void Dialog_Phases();
void Dialog_Refinement();
// The atoms of a structure phase (its Jbt 0 or 2) in one grid.
void Dialog_Structure_Atoms(int phase);
// Gives a phase `nat` atoms: the atoms of the later phases move with the
// end of its atoms, new slots start blank, the last ones go.  Refused, with
// a message, when all phases together would pass the atom table's 830.
bool Set_Phase_Atom_Count(int phase, int nat);
// The atoms of a phase with moments on cones (its Jbt 5 or -5): positions,
// Biso and Occ in one grid, moment, cone angle, phase and the cone axis in
// a second one.
inline constexpr int Cone_Atoms_Dialog = 183;
void Dialog_Cone_Atoms(int phase);
// Fills the atoms grid of a structure phase (the dialog's grid when it
// opens); the species are shown when `species` is set.
void Fill_Structure_Atoms_Grid(int dialog, int grid, int phase, bool species);
// Stores what the structure atoms dialog shows (its OK).
void Store_Structure_Atoms(int dialog, int phase, bool bond_valence);
// The symmetry-mode part of the atoms dialog of a mode phase: the
// polarisation vectors and the mode amplitudes with their codes.
void Add_Mode_Fields(Window_Kit::Dialog_Layout& layout, int row);
void Fill_Mode_Grids(int phase);
// True when the change was the modes' own.
bool Mode_Field_Changed(const Window_Kit::Message& m, int phase);
// The vectors closed on a new atom count, the amplitudes too on none.
void Mode_Atom_Count_Changed(int atoms);
void Mode_Button(int button);
// False, with a message, for counts the control file cannot hold.
bool Mode_Counts_Accepted();
void Store_Modes(int phase);
// The harmonic descriptions of "SASH" atoms are numbered over all phases in
// the order of their atoms, as the control file gives them: the number of
// those of the phases before `phase`.
int Sash_Entries_Before(int phase);

// ---- the background of a pattern --------------------------------------------------

// The kind of background (NBCKGD), the origin of its polynomial and the
// Fourier window; a point count already given is kept when its kind is
// chosen again (else 10, or -10 for splines).
void Dialog_Background(int pattern);
// The excluded regions (at most 25 here).
void Dialog_Excluded_Regions(int pattern);
// The points of an interpolated background (NBCKGD >= 2, or <= -5 for
// splines): positions, heights and, for linear interpolation, the codes.
// More points than a pattern holds (277) are refused with a message.
void Dialog_Background_Points(int pattern);
// The coefficients of the analytic kinds (NBCKGD -4, -3, -1, 0, 1).
void Dialog_Background_Parameters(int pattern);
// The points of a background file (".bgr"), read without the window.
using Zintor::Background_File_Point;
using Zintor::Read_Background_File_Lines;

// The diffraction geometry, the resolution function and its file, and the
// corrections of a pattern.  A new model reads the named resolution file
// at OK and zeroes the phases' terms that it supplies; a file that cannot
// be read is said and the dialog stays open.
// The choice (from 1) that stands for a stored code in a table of codes by
// choice; 0 when the code has none.
inline int Choice_Of(std::span<const int> codes, int code) {
  for (std::size_t k = 0; k < codes.size(); ++k)
    if (codes[k] == code) return static_cast<int>(k) + 1;
  return 0;
}

inline constexpr int Geometry_Dialog = 302;
void Dialog_Geometry(int pattern);

// The profile data of a pattern: the data file and its format, the kind of
// data and the wavelengths, the scattering variable with the range and
// step, and the default peak shape.
inline constexpr int Profile_Data_Dialog = 300;
void Dialog_Profile_Data(int pattern);

// The instrumental parameters of a pattern and their codes: the zero and
// calibration terms, the wavelength (2theta) or the bank angle (time of
// flight, energy), the thermal constants of profile function 10.
inline constexpr int Instrumental_Dialog = 131;
void Dialog_Instrumental_Parameters(int pattern);

// The profile parameters of a phase in a pattern with their codes, titled
// and laid out by the pattern's unit and the phase's profile function.
inline constexpr int Profile_Dialog = 200;
void Dialog_Profile_Parameters(int phase, int pattern);

// The symmetry of phase h for the job kind jbt (the Phases dialog's, which
// may not be stored yet): the symbol, the kind of symmetry input and its
// operators, matrices or basis functions, rebuilt into the phase's
// symmetry lines at OK.  Counts that would need more lines than a phase
// holds (7680) are refused with a message.
inline constexpr int Symmetry_Dialog = 148;
void Dialog_Symmetry(int phase, int jbt);

// The contribution of phase h to each pattern, one page per pattern.
inline constexpr int Contribution_Dialog = 168;
void Dialog_Pattern_Contribution(int phase);

// The help button of every dialog, and the help page of a dialog (its
// topic file in the editor's help folder).
inline constexpr int Help_Button = 9;
std::string Help_Topic(int dialog);
void Show_Help_Topic(std::string_view topic);
// Loads a dialog with a Help button of its own on a row below its fields
// (unless it has one).
void Load_Dialog_With_Help(Window_Kit::Dialog_Layout layout);

// Grid columns of `n` values titled prefix + number (from `first`), each
// followed by its refine box; and the "Refine All" (1342), "Fix All"
// (1343), OK and Cancel buttons of a code dialog, on two rows from `row`.
std::vector<Window_Kit::Grid_Column> Value_Box_Pairs(const std::string& prefix, int n, int first = 1);
// Value columns of these titles, each followed by its refine box.
std::vector<Window_Kit::Grid_Column> Value_Box_Columns(std::initializer_list<const char*> titles,
                                                       int decimals = 5);
// The first columns of the atoms grid of a magnetic phase: label, type,
// magnetic matrix, propagation vector, then x, y, z, B and Occ with boxes.
std::vector<Window_Kit::Grid_Column> Magnetic_Atom_Columns();
void Add_Code_Buttons(Window_Kit::Dialog_Layout& layout, int row);
// OK and Cancel on row `row`, OK the default button.
void Add_OK_Cancel(Window_Kit::Dialog_Layout& layout, int row);
// Grids of a single row: the title of that row, by grid.
void Title_Single_Rows(int dialog, std::initializer_list<std::pair<int, const char*>> titles);
// An integer spinner from 0 to `maximum` (a count that sizes a grid).
Window_Kit::Field Count_Spinner(int id, int row, int column, int maximum);
// A grid field on row `row`, `span` layout columns wide, `lines` rows high.
Window_Kit::Field Grid_Field(int id, int row, int span, int lines,
                             std::vector<Window_Kit::Grid_Column> columns);
// The buttons of an atoms dialog on row `row`: "Refine Positions",
// "Refine B_iso", "Refine B_aniso" (when `betas`) and "Fix All", then OK and
// Cancel on the row below.
void Add_Atom_Buttons(Window_Kit::Dialog_Layout& layout, int row, bool betas);

// Runs a dialog until OK, Cancel or its close box, and returns that button:
// the field changes (and the page changes of a dialog that sends them) go
// to `field_changed`; any other button ends the
// dialog's showing, goes to `button_pressed` and the dialog is shown again
// as it was.  The Help button shows the dialog's help page, or calls `help`
// where the page depends on what the dialog shows.
int Run_Dialog_Steps(int dialog, const std::function<void(const Window_Kit::Message&)>& field_changed,
                     const std::function<void(int button)>& button_pressed,
                     const std::function<void()>& help = {});

// The navigation buttons of the Patterns and Phases dialogs.
inline constexpr int First_Button = 1136, Previous_Button = 1137, Add_Button = 1138,
                     Delete_Button = 1139, Next_Button = 1140, Last_Button = 1141;
// The item a navigation button goes to from `current` of `count` items;
// nullopt for any other button.
std::optional<int> Navigated_Item(int button, int current, int count);
// The six navigation buttons on row `row` from column 0, named for the
// `item` they step through ("First Pattern", ...), with their short
// captions on the row below; once the dialog is loaded,
// Show_Navigation_Pictures puts the buttons' pictures on them and the
// captions in navy.
void Add_Navigation_Buttons(Window_Kit::Dialog_Layout& layout, int row, const std::string& item);
void Show_Navigation_Pictures(int dialog);

// ---- refinement-code cells --------------------------------------------------------

// The state word of a codeword: "fixed", "refin" or "refco".
std::string Code_Cell_State(float code);
// The box of a code cell turned into its codeword: cleared 0; ticked keeps
// a codeword that is one, else 1.0 (refined, not yet numbered).
float Refine_Box_To_Code(bool ticked, float code);

// How many codewords of the records carry each parameter number (atoms of
// the phases in use, propagation vectors, the phases' parameters in every
// pattern in use, the patterns' global parameters): one scan serves a
// whole grid.
class Code_Number_Counts {
 public:
  Code_Number_Counts();
  // The state word of a codeword from the counts.
  std::string State(float code) const;
  // The codewords whose number (|c| / 10, the fraction dropped) is n.
  int Users(int n) const;

 private:
  std::vector<int> users_;
};

// Fills a value cell and its box (the column right of it) by the state.
void Put_Code_Cell(int dialog, int grid, int column, int row, double value,
                   std::string_view state);


// A change inside a grid of code cells (a Field_Changed message naming the
// cell): when the cell is the box right of a value cell (an even column),
// the value is shown again in the state the box now gives to the cell's
// stored codeword `stored_code(row, value column)`: cleared "fixed", else
// that of the codeword the box makes of it at OK.  A value cell that cannot
// be read keeps its colour.
void Refine_Box_Toggled(int dialog, const Window_Kit::Message& changed,
                        const std::function<float(int row, int column)>& stored_code);
// The same for the value cell of a row whose box is the cell right of it,
// wherever it stands.
void Show_Box_State(int dialog, int grid, int row, int value_column,
                    const std::function<float()>& stored_code);

// `values` atom parameters from `first_value` of atom slot `atom` into
// the value cells of a grid row from `first_column` (each with its box to
// its right), and back: false when a value cell cannot be read.
void Fill_Code_Columns(int dialog, int grid, int row, int first_column, int atom, int first_value,
                       int values, const Code_Number_Counts& counts);
bool Store_Code_Columns(int dialog, int grid, int row, int first_column, int atom,
                        int first_value, int values);
// The same for the atom parameters of the slots listed, in that order.
void Fill_Slot_Columns(int dialog, int grid, int row, int first_column, int atom,
                       std::span<const int> slots, const Code_Number_Counts& counts);
bool Store_Slot_Columns(int dialog, int grid, int row, int first_column, int atom,
                        std::span<const int> slots);
// The value cells of the columns in rows 1 to `rows` that can be read,
// shown again in the state ("Refine All", "Fix All" and the like).
void Show_Code_Columns(int dialog, int grid, int rows, std::initializer_list<int> columns,
                       std::string_view state);
// "Atom #" and the number in three characters.
std::string Atom_Row_Label(int n);

// ---- parameter trees ----------------------------------------------------------------

// A codeword is sign(factor) (10 number + |factor|): its number is |c|
// rounded, over 10; its factor the rest, with the codeword's sign.
struct Code_Split {
  int number = 0;
  float factor = 0.0f;
};
Code_Split Split_Code(float code);
float Make_Code(int number, float factor);
// The other codewords of the records that carry the number of `code`; -1
// when its number is 0.
int Count_Code_Sharers(float code);

// The four families of codewords, each visited in its own order: the
// patterns' global parameters (pattern, slot), the atoms' (phase, atom,
// slot), the phases' parameters in each pattern (pattern, phase, slot), the
// propagation vectors' components (phase, vector, component).
enum class Code_Family { Global, Atomic, Profile, Kvector };
// "glb"/"gl", "xl", "par"/"pa", "nvk"/"nv" in any case.
std::optional<Code_Family> Family_Of_Key(std::string_view key);
void Visit_Family(Code_Family family,
                  const std::function<void(const Control_File::Parameter_Reference&, float&)>& visit);
// The codeword a reference or a printable name designates; nullptr when none.
float* Code_At(const Control_File::Parameter_Reference& reference);
float* Named_Code(std::string_view name);
// The printable name of a codeword, 20 characters.
std::string Reference_Name(const Control_File::Parameter_Reference& reference);
// The names of the family's refined codewords (number not 0), in order.
std::vector<std::string> Build_Name_List(Code_Family family);
// A name (columns 1 to 20) and "Factor:" (with a blank after it when
// `blank`) from `column`, the factor fixed 12.4 with its trailing blanks
// removed; at most 60 characters.
std::string Factor_Text(std::string_view name, float factor, int column, bool blank);

// A parameter number that several codewords carry: its name and factor in
// the label, the other codewords as members (id relation * 1000 + place).
inline constexpr int Max_Relation_Members = 50;
struct Constraint_Relation {
  int id = 0;
  std::string label;
  std::vector<int> member_ids;
  std::vector<std::string> member_labels;
};
// One relation for each number that a codeword of the family shares with
// 1 to 50 others, labelled with the number's name in NAMPAR (filled by the
// engine's Write_Parameter_Names) and the factor of the family's first
// codeword that carries it.
std::vector<Constraint_Relation> Build_Relation_Tree(Code_Family family);
// The members of a relation: every codeword of number `number` whose name
// is not `parent_name`, per pattern the phases' parameters and its own, then
// per phase its atoms and vectors.
void Fill_Relation_Members(Constraint_Relation& relation, int number, std::string_view parent_name);
// Member ids from the relation's id and the places of its labels.
void Number_Members(Constraint_Relation& relation);

// The Constraints dialog: the relations of each family as trees, and New,
// Modify, Delete and Add, which change the codewords at once; OK numbers
// the codewords afresh when something changed.
inline constexpr int Constraints_Dialog = 129, Parameter_Choice_Dialog = 246;
void Dialog_Constraints();

// The Output dialog: the control file's update and layout, the run's extra
// files, and per pattern and phase their output flags.
inline constexpr int Output_Dialog = 326;
void Dialog_Output();
// The classical single-pattern layout on or off; the title takes or loses
// its leading "COMM " (a later "COMM" is the title's own).
void Set_Classical_Layout(bool classical);

// The Restraints dialog: range limits and their steps, linear restraints,
// and the distance, angle and moment restraints of the phase its Phase
// spinner chooses.  A variable left blank or naming no refined parameter,
// and counts beyond the grids (50 rows) or the records (30 linear
// restraints), are refused with a message.
inline constexpr int Restraints_Dialog = 139;
void Dialog_Restraints();
// The rotation parts of the distance and angle grids (39 entries: a
// blank, the 24 operators of the non-hexagonal frames, the 12 of the
// hexagonal ones, each group after its heading), and an operator's entry
// (its centre of symmetry in the "C" box) and back; nullopt for the blank
// entry and the headings.
const std::vector<std::string>& Rotation_Part_List();
struct Rotation_Entry {
  int entry = 1;
  bool centre = false;
};
Rotation_Entry Operator_Entry(int op);
std::optional<int> Entry_Operator(int entry, bool centre);

// The size and strain broadening of phase h in pattern p: the size-strain
// formulation, the strain and size models and their parameters with codes.
inline constexpr int Microstructure_Dialog = 198;
void Dialog_Microstructure(int phase, int pattern);
// The Laue classes of the quartic strain form by Strain-Model, in the
// order of the class box.
struct Laue_Model {
  int model;
  const char* text;
};
const std::vector<Laue_Model>& Strain_Classes();
// The coefficient names of a strain model's quartic terms and of a size
// model's harmonics: the words the control file's comment lines give them.
std::vector<std::string> Strain_Names(int model);
std::vector<std::string> Harmonic_Names(int model);

// The cell, scale factors (Sc1 to Sc5 in slots 1 to 5, Sc6 in 12) and
// extinction parameters (slots 13 to 19) of phase h refined against the
// integrated intensities of pattern p.
inline constexpr int Intensities_Dialog = 194;
void Dialog_Integrated_Intensities(int phase, int pattern);

// The hkl-dependent shifts of phase h in pattern p: Shift1 to Shift3 and
// an axis vector, rules on the indices, or the terms of a Laue class.
inline constexpr int Shifts_Dialog = 199;
void Dialog_Shift_Parameters(int phase, int pattern);
// The shift terms of a Laue-class ModS with the slots that hold them, as
// the control file names them.
struct Named_Slot {
  std::string name;
  int slot = 0;
};
std::vector<Named_Slot> Shift_Coefficients(int mods);

// The micro-absorption coefficients P0, Cp and Tau of a pattern and the
// micro-absorption bit of its MORE (the background-profile bit is kept).
inline constexpr int Micro_Absorption_Dialog = 132;
void Dialog_Micro_Absorption(int pattern);
// The propagation vectors of a phase; with "-k is added" the list holds
// the vectors followed by their opposites and Nvk counts both.
inline constexpr int Propagation_Vectors_Dialog = 170;
void Dialog_Propagation_Vectors(int phase);
// The further parameters of a phase in a pattern: names and values in
// its parameter slots 98 on.
inline constexpr int Further_Parameters_Dialog = 172;
void Dialog_Further_Parameters(int phase, int pattern);

// The options of a simulated-annealing run: algorithm, schedule, cycles,
// solutions kept, seed, atom interchange and the real/imaginary switch of
// basis-function coefficients.
inline constexpr int SA_Options_Dialog = 146;
void Dialog_SA_Options();

// The user's scattering sets of a pattern: analytic (by the cells a row
// fills: b alone, the anomalous terms, a magnetic form factor of seven
// coefficients, an X-ray one of nine) or tabulated against sin(theta)/lambda;
// one kind at a time, at most 16 sets and 60 points each.
inline constexpr int Scattering_Sets_Dialog = 122;
void Dialog_Scattering_Sets(int pattern);
// The kind of an analytic row from the number of its leading filled cells
// (2 neutron length, 3 anomalous terms, 10 magnetic, 12 X-ray); nullopt
// for a row of no such layout.
std::optional<int> Scattering_Kind_Of_Cells(int filled);

// The atoms dialogs of the magnetic phases (Jbt 1, -1; moments as
// components, spherical components or basis-function coefficients), of
// rigid-body phases (Jbt 4, -4), of symmetry-mode phases (Jbt 6, -6), of
// magnetic phases with form factors (Jbt 10, -10) and with displacement
// vectors (Jbt 15, -15).
inline constexpr int Magnetic_Atoms_Dialog = 178, Rigid_Atoms_Dialog = 167, Mode_Atoms_Dialog = 115,
                     Form_Factor_Atoms_Dialog = 185, Displacement_Atoms_Dialog = 189;
void Dialog_Magnetic_Atoms(int phase);
void Dialog_Rigid_Atoms(int phase);
void Dialog_Mode_Atoms(int phase);
void Dialog_Form_Factor_Atoms(int phase);
void Dialog_Displacement_Atoms(int phase);
// The headings of the six moment columns of a magnetic phase: "Re[x]" ...
// along the axes (Jbt positive), "C1" ... of basis functions (Isy -2,
// when `basis` applies), else the spherical "Re[m]" ....
std::vector<std::string> Moment_Headings(int jbt, int isy, bool basis);
// The rigid-body label rule: the number of a label (0 a free atom, 1 the
// header of a block, more a further atom of it), from characters 2 to 4
// when the second is a digit, else 3 to 4 when the third is; nullopt
// (free) otherwise or when they do not read as a number.
std::optional<int> Rigid_Label_Number(std::string_view label);

}  // namespace Zintor::Dialogs
