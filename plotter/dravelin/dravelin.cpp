// Dravelin, the suite's pattern plotter.
#include "root_window.h"
#include "window_kit/window_kit.h"

int main(int argc, char** argv) {
  Window_Kit::Start(argc, argv);
  Dravelin::Dravelin_Main(Window_Kit::Arguments());
  return 0;
}
