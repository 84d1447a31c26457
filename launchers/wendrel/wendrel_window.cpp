// Wendrel's main window, menu, tool bar, status bar and message loop.
#include <ctime>

#include "launchers/wendrel/wendrel.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"

namespace Wendrel {

namespace {

namespace wk = Window_Kit;
using wk::Item;
using wk::Popup;
using wk::Separator;

// Gives the local date as day/month/year. Create_Wendrel_Window calls it once, so the date shown
// is that of the start.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  // A date with a four-digit year takes ten characters and the closing null, which fits in 16.
  char text[16];
  std::strftime(text, sizeof text, "%d/%m/%Y", std::localtime(&now));
  return text;
}

// Builds the whole menu tree as a value for Open_Root_Window. Inner popups are made first because
// each is copied into the popup that holds it. The numbers are the commands that come back in
// Menu_Command messages and go to Wendrel_Command.
wk::Menu Main_Menu() {
  std::vector<wk::Menu_Item> file = {
      Item(Command::Working_Directory, "Select Working Directory...", "Select Working Directory"),
      Item(Command::Remove_File, "Remove current selected file from TB"), Separator()};
  // These items carry the same commands that Refresh_File_Menu enables and disables, so both must
  // go on using the one table.
  for (const File_Kind& k : File_Kinds()) file.push_back(Item(k.command, k.text));
  file.push_back(Separator());
  file.push_back(Item(Command::Exit, "&Exit", "Quit from Kestrano Program"));
  std::vector<wk::Menu_Item> tools;
  // One placeholder per command in Command::Tools, so that the items exist before
  // Wendrel_Event_Loop calls Set_Tool_Items.
  for (const int t : Command::Tools) tools.push_back(Item(t, "---- Not Defined ----"));
  const wk::Menu_Item programs = Popup(
      "&Programs", {Item(Command::Editor, "Editor", "Run Editor Program"), Separator(),
                    Item(40006, "Stovalen", "Run Stovalen"), Item(40007, "Veskor", "Run Veskor"),
                    Item(40008, "Dicvol", "Run Dicvol"), Item(40109, "Treor-90", "Run TREOR-90"),
                    Item(40118, "Lumbrest"), Separator(), Item(40103, "Zintor", "Run Zintor"),
                    Item(Command::Refinement, "Kestrano", "Run Kestrano"),
                    Item(40108, "Dravelin", "Run Dravelin Program"),
                    Item(40107, "Vistrelle", "Run Vistrelle Program"), Separator(),
                    Item(40105, "GHarmesk", "Run GHarmesk"), Item(40101, "Valtren", "Run Valtren"),
                    Item(40110, "Quendal", "Run Quendal"), Item(40113, "Tarvessa", "Run Tarvessa"),
                    Separator(), Popup("External Programs", tools, Command::Tools_Popup)});
  // Turns pairs of command and label into plain items without a hint text, which keeps the manual
  // lists below short.
  const auto documents = [](std::vector<std::pair<int, const char*>> items) {
    std::vector<wk::Menu_Item> m;
    for (const auto& [c, t] : items) m.push_back(Item(c, t));
    return m;
  };
  const wk::Menu_Item manuals = Popup(
      "Manuals",
      {Popup("Help Files", documents({{40074, "Quendal"}, {40046, "Valtren"}, {40047, "Stovalen"},
                                      {40083, "Veskor"}, {40086, "Dicvol06"}, {40092, "Zintor"},
                                      {40062, "Fourier"}, {40090, "Vistrelle"}})),
       Popup("PDF Files",
             documents({{40077, "Quendal"}, {40080, "Valtren"}, {40075, "Stovalen"},
                        {40084, "Veskor"}, {40087, "Dicvol06"}, {40093, "Zintor"},
                        {40089, "Fourier"}, {40098, "Kestrano"},
                        {40049, "Kestrano Flipping Ratios"}, {40099, "Kestrano TOF"},
                        {40091, "Vistrelle"}, {40095, "Dravelin"}})),
       Popup("Text Files",
             documents({{40079, "Quendal"}, {40081, "Valtren"}, {40082, "Stovalen"},
                        {40085, "Veskor"}, {40088, "Dicvol06"}, {40054, "Ito15"},
                        {40094, "Lumbrest"}, {40058, "Oculane"}, {40015, "Merivant"},
                        {40073, "Treor90"}, {40096, "Dravelin"}})),
       Popup("News...", documents({{40061, "Kestrano"}, {40097, "Dravelin"}})),
       Item(40050, "Zintor Manual (HTML)"), Item(40060, "Local Kestrano News (HTML)"),
       Item(40068, "Local Dravelin News (HTML)")},
      0, "User's Guides");
  // The order here is the order of the top-level entries. The manuals popup goes inside Help.
  return {
      Popup("&File", file, 0, "File"),
      programs,
      Item(Command::Settings, "&Settings", "Settings of Toolbar Program"),
      Item(Command::Dimensions, "&ZK Dimensions"),
      Item(Command::Run_Script, "&Run a Script"),
      Popup(
          "&Help",
          {manuals, Item(Command::News_Web, "Kestrano News (Web)", "Last news from Kestrano Suite"),
           Item(Command::Updates, "Check for Updates", "Connect to the Web Page of Kestrano Suite"),
           Item(Command::About, "About", "About")},
          0, "Help")};
}

// The tool bar's buttons, their tips and their pictures: a square of the
// button's group colour with the letters of its program.  The user tools
// have no tip of their own (their labels are in the menu).
struct Tool_Entry {
  int command;  // 0: a gap between groups
  // Empty for gaps and for the user tools. Main_Tool_Bar relies on that to tell which buttons need
  // a substitute when the pictures fail.
  const char* tip;
  // Drawn on the button's square, and used as its tip when there are no pictures and the tip is
  // empty.
  const char* letters;
  wk::Colour colour;
};

constexpr wk::Colour Files_Blue{40, 90, 170}, Indexing_Green{40, 130, 60},
    Refinement_Red{170, 60, 40}, Other_Purple{120, 60, 150}, Tool_Grey{90, 90, 90},
    Web_Amber{200, 140, 0};
// In pixels. 24 buttons take 24 * 32 = 768 of the window's 985, which leaves 217 for gaps and
// borders; a larger picture or more buttons must still fit in that.
constexpr int Tool_Picture_Size = 32;

// The order is that of the buttons from left to right. Main_Tool_Bar makes one button per row,
// gaps included, and later looks rows up by button index, so rows must not be skipped on one side
// only.
const std::vector<Tool_Entry>& Tool_Entries() {
  static const std::vector<Tool_Entry> entries = {
      {Command::Search_Files, "Search Input Files", "Fi", Files_Blue},
      {Command::Editor, "Run Editor", "Ed", Files_Blue},
      {0, "", "", {}},
      {40006, "Run Stovalen", "St", Indexing_Green},
      {40007, "Run Veskor", "Ve", Indexing_Green},
      {40102, "Run DICVOL", "Di", Indexing_Green},
      {40109, "Run TREOR-90", "Tr", Indexing_Green},
      {40118, "Run  lumbrest", "Lu", Indexing_Green},
      {0, "", "", {}},
      {40103, "Run Zintor", "Zi", Refinement_Red},
      {40119, "Zintor 2.0", "Z2", Refinement_Red},
      {Command::Refinement, "Run Kestrano", "K", Refinement_Red},
      {40108, "Run  Dravelin", "Dr", Refinement_Red},
      {40111, "Run Dravelin-2006", "D06", Refinement_Red},
      {40107, "Run Vistrelle", "Vi", Refinement_Red},
      {0, "", "", {}},
      {40105, "Run GHarmesk", "GH", Other_Purple},
      {40101, "Run Valtren", "Va", Other_Purple},
      {40110, "Run Quendal", "Q", Other_Purple},
      {40113, "Run Crystallographic Calculator", "Ta", Other_Purple},
      {Command::Xlens, "Info about  XLENS", "XL", Other_Purple},
      {0, "", "", {}},
      {40117, "", "1", Tool_Grey},
      {40112, "", "2", Tool_Grey},
      {40114, "", "3", Tool_Grey},
      {40115, "", "4", Tool_Grey},
      {0, "", "", {}},
      {Command::Help, "Help", "?", Files_Blue},
      {0, "", "", {}},
      {Command::Updates, "Connect to the Kestrano Web", "W", Web_Amber}};
  return entries;
}

wk::Tool_Bar Main_Tool_Bar() {
  // 24 buttons of 32 pixels share the 985 pixels of the window with their gaps.
  wk::Tool_Bar bar{.image_size = Tool_Picture_Size, .tight = true};
  std::vector<wk::Lettered_Square> squares;
  // Buttons and squares are filled side by side but differ in length: the 30 rows give 30 buttons,
  // of which 6 are gaps, and 24 squares. Squares therefore match the buttons that have a command,
  // in order, and not the button index.
  for (const Tool_Entry& e : Tool_Entries()) {
    bar.buttons.push_back({.command = e.command, .tip = e.tip});
    if (e.command != 0) squares.push_back({e.letters, e.colour});
  }
  if (!wk::Set_Lettered_Pictures(bar, squares)) {
    // Without pictures a user tool's button shows its number.
    for (std::size_t i = 0; i < bar.buttons.size(); ++i)
      if (bar.buttons[i].tip.empty()) bar.buttons[i].tip = Tool_Entries()[i].letters;
  }
  return bar;
}

// Needs the settings and the state to be filled already: the behaviour decides whether the window
// stays on top, which happens only for exactly "onTop", and the first status display reads the
// directory and file.
void Create_Wendrel_Window() {
  wk::Open_Root_Window({.title = "Kestrano Suite ToolBar",
                        .width = 985,
                        .height = 140,
                        .menu = Main_Menu(),
                        .tool_bars = {Main_Tool_Bar()},
                        .status_parts = {1200, 4350, 650, 1400, 410, 560, 425},
                        .stays_on_top = Settings().behaviour == "onTop",
                        .left = 10,
                        .top = 10});
  // Odd slots hold captions and even slots their values. Slots 2, 4 and 6 are left to
  // Show_File_Status, which runs again whenever a file is chosen; the date in 8 is written only
  // here.
  wk::Set_Status_Text(1, "Working Directory:");
  wk::Set_Status_Text(3, "Code File:");
  wk::Set_Status_Text(5, "Type:");
  wk::Set_Status_Text(7, "Date:");
  wk::Set_Status_Text(8, Today());
  Show_File_Status();
}

// Runs until a command sets the exit flag or the user confirms closing the main window. Returning
// ends only the loop: saving the settings and closing the window are left to Wendrel_Main.
void Wendrel_Event_Loop() {
  Wendrel_State& st = State();
  // Cleared first, because a flag left set would end the loop after the first command.
  st.exit = false;
  // Both calls change menu items, so they come after the window and its menu have been made.
  Refresh_File_Menu();
  Set_Tool_Items();
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    if (m.kind == wk::Message_Kind::Menu_Command) {
      Wendrel_Command(m.value);
      // Tested straight after the command that may have set it, before another message is waited
      // for.
      if (st.exit) return;
    } else if (m.kind == wk::Message_Kind::Close_Request) {
      // Window 0 is the main window, but editor_window is also 0 when no editor is open. Without
      // the first test, closing the main window would be taken for closing the editor and the
      // question would not appear.
      if (m.window != 0 && m.window == st.editor_window) {
        // The window may already be gone when the request is handled, so it is closed only if it
        // still exists. The state is reset in both cases.
        if (wk::Window_Exists(m.window)) wk::Close_Window(m.window);
        st.editor_window = 0;
      } else if (m.window == 0) {
        wk::Message_Box(wk::Box_Buttons::Yes_No, wk::Box_Icon::Question,
                        "Do you really want to quit the Kestrano Suite toolbar ?", "Exit");
        // The answer is read separately from the box. Anything but Yes goes back to waiting.
        if (wk::Last_Box_Button() == wk::Pressed_Yes) return;
      }
    }
  }
}

}  // namespace

// The order matters: the settings give the separator and the last directory that
// Reset_Wendrel_State uses, and the window shows what both have set.
int Wendrel_Main(const std::vector<std::string>& arguments) {
  Read_Wendrel_Settings();
  Reset_Wendrel_State(arguments);
  Create_Wendrel_Window();
  // Told only once the window is up. The fault stays recorded after the box, which is what holds
  // back unasked saves.
  if (const std::string& fault = Settings().file_fault; !fault.empty())
    ORBX_Messages::Show_Warning_Box(
        fault +
        "; the settings are the defaults, and the file is kept as it is until "
        "the settings are set or saved (Settings)");
  Wendrel_Event_Loop();
  // Saves the working directory of this session as the last one, so that the next start returns to
  // it.
  Write_Wendrel_Settings();
  wk::Close_Root_Window();
  return 0;
}

}  // namespace Wendrel
