// Build without a web view: the program runs in browser mode only.
#include "host/window/window.h"

namespace domelia::window {

bool available() { return false; }
bool display_present() { return false; }
Status run(const WindowConfig&, const WindowProbe*) {
  return Status::failure("aucune fenêtre disponible dans cette version");
}

void open_in_browser(const std::string&) {}

}  // namespace domelia::window
