#pragma once
// The one application window. Linux: GTK 3 + WebKitGTK 4.1 (window_gtk.cpp); Windows: the installed
// Edge as an application window (window_edge.cpp); neither: browser mode only (window_none.cpp).
#include <functional>
#include <optional>
#include <string>

namespace domelia::window {

struct WindowConfig {
  std::string label = "main";
  std::string title;  // the application name, from its identity
  std::string url;  // the loopback address with the launch token in its fragment
  int width = 1200;
  int height = 800;
  int min_width = 360;
  int min_height = 560;
  std::string data_directory;  // where the web engine keeps its storage; empty: nothing kept
};

// Looks into the loaded page once: after the page has loaded and `delay_ms` more, runs `script`
// in it, hands the result text to `on_result` and closes the window (automated checks only).
struct WindowProbe {
  std::string script;
  int delay_ms = 500;
  std::function<void(const std::string&)> on_result;
};

// True when this build has a window implementation.
bool available();
// True when a display can be opened.
bool display_present();
// Shows the window and runs until it is closed; an error description when the shell cannot start.
std::optional<std::string> run(const WindowConfig& config, const WindowProbe* probe = nullptr);

// Browser mode that was not asked for (no window here): hands the page to the default browser where
// this platform's desktop has one (Windows); elsewhere the printed line is the way in.
void open_in_browser(const std::string& url);

}  // namespace domelia::window
