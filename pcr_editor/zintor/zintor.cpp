// Zintor, the editor of refinement control files.
#include "window_kit/window_kit.h"
#include "zintor/zintor.h"

int main(int argc, char** argv) {
  Window_Kit::Start(argc, argv);
  Zintor::Zintor_Main(Window_Kit::Arguments());
  return 0;
}
